#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/recording.h"
#include "support/track_fixture.h"
#include "track/overview_inset.h"

namespace {

// The loop of the view tests: bounds 0..30000 by 0..10000, fitted to 300 x 200 at scale 110. Its
// inset is 60 x 40 at (234, 154), the fitted view shrunk by 0.19 about the inset's middle (264, 174).
std::unique_ptr<Track> loopTrack() { return viewLoopTrack(); }
constexpr double kShrink = 0.19;
constexpr double kMiddleX = 264, kMiddleY = 174;

struct FrameCase {
  const char* name;
  int width, height, dpi;
  double zoom;
  bool shown;
  PixelBox frame;
};

const FrameCase kFrameCases[] = {
    {"ZoomedAt96Dpi", 300, 200, 96, 2, true, {234, 154, 294, 194}},
    {"FittedHasNone", 300, 200, 96, 1, false, {}},
    {"TooNarrow", 239, 200, 96, 2, false, {}},
    {"TooLow", 300, 179, 96, 2, false, {}},
    {"JustLargeEnough", 240, 180, 96, 8, true, {186, 138, 234, 174}},
    {"LargeAreaAt192Dpi", 600, 400, 192, 2, true, {468, 308, 588, 388}},
    {"SmallForItsDpi", 300, 200, 192, 2, false, {}},
    {"EmptyArea", 0, 0, 96, 2, false, {}},
};

class InsetFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(InsetFrameTest, SizedFromTheAreaInTheBottomRightCorner) {
  const FrameCase& c = GetParam();
  ViewTransform view;
  view.fitted(110, 10, 190, c.width, c.height);
  view.zoom = c.zoom;
  OverviewInset inset;
  ASSERT_EQ(overviewInset(view, c.dpi, inset), c.shown);
  if (!c.shown) return;
  EXPECT_EQ(inset.frame, c.frame);
  // Far from the clock line at the top left.
  EXPECT_GT(inset.frame.top, c.height / 2);
  EXPECT_GT(inset.frame.left, c.width / 2);
}

INSTANTIATE_TEST_SUITE_P(OverviewInset, InsetFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct VisibleCase {
  const char* name;
  double zoom;
  double atX, atY;  // the fitted pixel put in the middle (negative: stays about the middle)
  bool shown;
  double centreX, centreY, width, height;  // expected, in inset pixels, before the cut
};

const VisibleCase kVisibleCases[] = {
    {"Zoom2AtTheMiddle", 2, -1, -1, true, kMiddleX, kMiddleY, 300 * kShrink / 2, 200 * kShrink / 2},
    {"Zoom8AtTheMiddle", 8, -1, -1, true, kMiddleX, kMiddleY, 300 * kShrink / 8, 200 * kShrink / 8},
    {"Zoom64IsThreePixels", 64, -1, -1, true, kMiddleX, kMiddleY, 3, 3},
    {"Zoom4Elsewhere", 4, 60, 40, true, kMiddleX - 90 * kShrink, kMiddleY - 60 * kShrink, 300 * kShrink / 4,
     200 * kShrink / 4},
    {"CutAtTheTopLeft", 2, 0, 0, true, kMiddleX - 150 * kShrink, kMiddleY - 100 * kShrink, 300 * kShrink / 2,
     200 * kShrink / 2},
    {"FarOffTheTrack", 8, 5000, 5000, false, 0, 0, 0, 0},
};

class InsetVisibleTest : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(InsetVisibleTest, OutlinesWhatTheMapShows) {
  const VisibleCase& c = GetParam();
  auto track = loopTrack();
  ViewTransform& v = track->view;
  // The track point under a fitted pixel, through the fit's integer transform.
  const double x = (c.atX - track->originX) * double(track->scaleX);
  const double y = (track->originY - c.atY) * double(track->scaleY);
  ASSERT_TRUE(v.zoomAbout(150, 100, c.zoom));
  if (c.atX >= 0) {
    ASSERT_TRUE(v.centreOn(x, y));
  }
  OverviewInset inset;
  ASSERT_TRUE(overviewInset(v, 96, inset));
  PixelBox box;
  ASSERT_EQ(visiblePart(v, inset, box), c.shown);
  if (!c.shown) return;
  const PixelBox inside{inset.frame.left + 1, inset.frame.top + 1, inset.frame.right - 1, inset.frame.bottom - 1};
  EXPECT_NEAR(box.left, std::max(c.centreX - c.width / 2, double(inside.left)), 1);
  EXPECT_NEAR(box.right, std::min(c.centreX + c.width / 2, double(inside.right)), 1);
  EXPECT_NEAR(box.top, std::max(c.centreY - c.height / 2, double(inside.top)), 1);
  EXPECT_NEAR(box.bottom, std::min(c.centreY + c.height / 2, double(inside.bottom)), 1);
  EXPECT_GE(box.right - box.left, 3);
  EXPECT_GE(box.bottom - box.top, 3);
  EXPECT_GE(box.left, inside.left);
  EXPECT_GE(box.top, inside.top);
  EXPECT_LE(box.right, inside.right);
  EXPECT_LE(box.bottom, inside.bottom);
}

INSTANTIATE_TEST_SUITE_P(OverviewInset, InsetVisibleTest, ::testing::ValuesIn(kVisibleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClickCase {
  int px, py;
  bool inside;
};

// A click in the inset puts the track point under it in the middle of the map: the fitted view
// shows that point at the fitted pixel the inset shrinks to the clicked one, and the outlined part
// is then centred on the click.
TEST(OverviewInset, ClickMovesTheViewThere) {
  const ClickCase clicks[] = {{264, 174, true},  {235, 155, true},  {234, 154, true},  {293, 193, true},
                              {250, 180, true},  {233, 174, false}, {294, 174, false}, {264, 194, false},
                              {264, 153, false}, {-5, -5, false}};
  for (const ClickCase& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
    auto track = loopTrack();
    auto fitted = loopTrack();
    ViewTransform& v = track->view;
    ASSERT_TRUE(v.zoomAbout(40, 30, 8));
    OverviewInset inset;
    ASSERT_TRUE(overviewInset(v, 96, inset));
    double x = 0, y = 0;
    ASSERT_EQ(insetClickCentre(inset, c.px, c.py, x, y), c.inside);
    if (!c.inside) continue;
    EXPECT_NEAR(fitted->mapX(x), 150 + (c.px + 0.5 - kMiddleX) / kShrink, 1e-6);
    EXPECT_NEAR(fitted->mapY(y), 100 + (c.py + 0.5 - kMiddleY) / kShrink, 1e-6);
    v.centreOn(x, y);
    PixelBox box;
    ASSERT_TRUE(visiblePart(v, inset, box));
    // Away from the frame, where the box is not cut, it is centred on the click.
    if (c.px > 245 && c.px < 283 && c.py > 160 && c.py < 188) {
      EXPECT_NEAR((box.left + box.right) / 2.0, c.px + 0.5, 1);
      EXPECT_NEAR((box.top + box.bottom) / 2.0, c.py + 0.5, 1);
    }
  }
}

std::vector<std::vector<int>> rows(const std::vector<SurfaceCall>& calls) {
  std::vector<std::vector<int>> out;
  for (const SurfaceCall& c : calls) {
    std::vector<int> row{static_cast<int>(c.kind)};
    row.insert(row.end(), c.v, c.v + 8);
    if (c.kind == SurfaceCall::Pen) row.insert(row.end(), {c.colour.r, c.colour.g, c.colour.b});
    out.push_back(row);
  }
  return out;
}

// The frame, the whole outline inside it (the same at every zoom and centre), the visible part in
// its own colour, and the pen put back.
TEST(OverviewInset, DrawsFrameOutlineAndVisiblePart) {
  const int M = SurfaceCall::MoveTo, L = SurfaceCall::LineTo, A = SurfaceCall::Arc, P = SurfaceCall::Pen;
  std::vector<std::vector<int>> outline;
  const struct {
    double zoom, px, py;
  } views[] = {{2, 150, 100}, {8, 30, 170}, {64, 290, 10}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.zoom);
    auto track = loopTrack();
    ASSERT_TRUE(track->view.zoomAbout(view.px, view.py, view.zoom));
    OverviewInset inset;
    ASSERT_TRUE(overviewInset(track->view, 96, inset));
    RecordingSurface surface;
    surface.setPen(Rgb{1, 2, 3});
    surface.calls.clear();
    drawOverviewInset(*track, track->view, inset, surface);
    const auto r = rows(surface.calls);
    ASSERT_EQ(r.size(), 19u);
    const std::vector<std::vector<int>> frame = {{P, 0, 0, 0, 0, 0, 0, 0, 0, 160, 160, 160},
                                                 {M, 234, 154, 0, 0, 0, 0, 0, 0},
                                                 {L, 293, 154, 0, 0, 0, 0, 0, 0},
                                                 {L, 293, 193, 0, 0, 0, 0, 0, 0},
                                                 {L, 234, 193, 0, 0, 0, 0, 0, 0},
                                                 {L, 234, 154, 0, 0, 0, 0, 0, 0},
                                                 {P, 0, 0, 0, 0, 0, 0, 0, 0, 96, 96, 96}};
    EXPECT_EQ(std::vector<std::vector<int>>(r.begin(), r.begin() + 7), frame);
    const std::vector<std::vector<int>> lines(r.begin() + 7, r.begin() + 12);
    EXPECT_EQ((std::vector<int>{lines[0][0], lines[1][0], lines[2][0], lines[3][0], lines[4][0]}),
              (std::vector<int>{M, L, A, M, L}));
    if (outline.empty()) outline = lines;
    EXPECT_EQ(lines, outline);
    // The section ends lie inside the frame, and the track's 30000 units span 30000 / 110 * 0.19
    // = 51.8 inset pixels about the middle.
    int left = 1000, right = -1000;
    for (const auto& line : lines) {
      const int n = line[0] == A ? 4 : 1;
      for (int i = 0; i < n; ++i) {
        const int x = line[line[0] == A ? 5 + 2 * (i % 2) : 1], y = line[line[0] == A ? 6 + 2 * (i % 2) : 2];
        EXPECT_GT(x, 234);
        EXPECT_LT(x, 293);
        EXPECT_GT(y, 154);
        EXPECT_LT(y, 193);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_NEAR(right - left, 51.8, 1);
    EXPECT_NEAR((left + right) / 2.0, kMiddleX, 1);
    PixelBox box;
    ASSERT_TRUE(visiblePart(track->view, inset, box));
    const std::vector<std::vector<int>> visible = {{P, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
                                                   {M, box.left, box.top, 0, 0, 0, 0, 0, 0},
                                                   {L, box.right - 1, box.top, 0, 0, 0, 0, 0, 0},
                                                   {L, box.right - 1, box.bottom - 1, 0, 0, 0, 0, 0, 0},
                                                   {L, box.left, box.bottom - 1, 0, 0, 0, 0, 0, 0},
                                                   {L, box.left, box.top, 0, 0, 0, 0, 0, 0},
                                                   {P, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}};
    EXPECT_EQ(std::vector<std::vector<int>>(r.begin() + 12, r.end()), visible);
  }
}

// A camera riding along the loop at 8x: the inset's picture is called the same exactly when its
// drawing calls are the same, and most small steps leave it as it was.
TEST(OverviewInset, TheSamePictureIsTheSameDrawing) {
  auto track = loopTrack();
  ViewTransform& v = track->view;
  ASSERT_TRUE(v.zoomAbout(150, 100, 8));
  auto drawing = [&](const ViewTransform& at) {
    OverviewInset inset;
    RecordingSurface surface;
    if (overviewInset(at, 96, inset)) drawOverviewInset(*track, at, inset, surface);
    return rows(surface.calls);
  };
  int same = 0, changed = 0;
  ViewTransform before = v;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    // 3 screen pixels a step to the right and 1 up: 330 and 110 track units.
    v.centreNear(before.centreX + 330, before.centreY + 110);
    const bool said = sameInsetPicture(before, v, 96);
    EXPECT_EQ(said, drawing(before) == drawing(v));
    (said ? same : changed) += 1;
    before = v;
  }
  EXPECT_GT(same, changed);
  EXPECT_GT(changed, 0);
  // No inset at the fitted view: never the same as a zoomed one.
  ViewTransform fitted = v;
  fitted.fit();
  EXPECT_FALSE(sameInsetPicture(fitted, v, 96));
  EXPECT_FALSE(sameInsetPicture(fitted, fitted, 96));
  EXPECT_TRUE(sameInsetPicture(v, v, 96));
}

}  // namespace
