#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/recording.h"
#include "support/track_fixture.h"
#include "track/car_marker.h"

namespace {

// A straight along +x from (0, 0) to (20000, 0), a left quarter of radius 10000 up to
// (30000, 10000), and a straight back down the left side: bounds 0..30000 by 0..10000.
std::unique_ptr<Track> loopTrack() { return viewLoopTrack(); }

Driver carAt(uint32_t trackPos) {
  Driver d;
  d.trackPos = trackPos;
  d.seen = 1;
  std::strncpy(d.displayName, "A.Vell", sizeof d.displayName - 1);
  return d;
}

std::vector<std::vector<int>> rows(const RecordingSurface& s) {
  std::vector<std::vector<int>> out;
  for (const SurfaceCall& c : s.calls) {
    std::vector<int> row{static_cast<int>(c.kind)};
    row.insert(row.end(), c.v, c.v + 8);
    out.push_back(row);
  }
  return out;
}

// The outline, the start cross and two markers, as one list of calls.
std::vector<std::vector<int>> picture(const Track& track) {
  RecordingSurface surface;
  track.draw(surface);
  drawCarMarker(carAt(500), surface, track);
  drawCarMarker(carAt(2500), surface, track);
  drawFollowRing(carAt(2500), surface, track);
  return rows(surface);
}

struct ZoomCase {
  const char* name;
  double px, py;                 // the pixel zoomed about
  std::vector<double> factors;   // applied one after the other
  double zoom;                   // the zoom reached
};

const ZoomCase kZoomCases[] = {
    {"InAtTheMiddle", 150, 100, {1.25}, 1.25},
    {"InAtACorner", 20, 30, {1.25, 1.25}, 1.5625},
    {"InTwiceOutOnce", 250, 60, {2, 2, 0.5}, 2},
    {"UpToTheLimit", 100, 150, {8, 4, 4}, 64},
    {"BelowFittedIsFitted", 40, 40, {2, 0.25}, 1},
};

class ZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTest, KeepsThePointUnderThePixel) {
  const ZoomCase& c = GetParam();
  auto track = loopTrack();
  for (double factor : c.factors) {
    ViewTransform& v = track->view;
    const double x = v.zoomed() ? v.trackX(c.px) : (c.px - track->originX) * double(track->scaleX);
    const double y = v.zoomed() ? v.trackY(c.py) : (track->originY - c.py) * double(track->scaleY);
    EXPECT_TRUE(v.zoomAbout(c.px, c.py, factor));
    if (v.zoomed()) {
      EXPECT_NEAR(v.trackX(c.px), x, 1e-6 * std::abs(x) + 1e-6);
      EXPECT_NEAR(v.trackY(c.py), y, 1e-6 * std::abs(y) + 1e-6);
      EXPECT_NEAR(track->mapX(x), c.px, 1e-6);
      EXPECT_NEAR(track->mapY(y), c.py, 1e-6);
    }
  }
  EXPECT_DOUBLE_EQ(track->view.zoom, c.zoom);
  EXPECT_EQ(track->view.zoomed(), c.zoom > 1);
}

INSTANTIATE_TEST_SUITE_P(TrackView, ZoomTest, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackView, FitAfterAnyZoomGivesTheFittedPicture) {
  auto track = loopTrack();
  const auto fitted = picture(*track);
  const int32_t scale = track->scaleX, originX = track->originX, originY = track->originY;
  struct Move {
    double px, py, factor, dx, dy;
  } moves[] = {{150, 100, 1.25, 0, 0}, {10, 190, 8, 30, -12}, {299, 0, 64, -500, 400}, {70, 20, 1.5, 3, 3}};
  for (const Move& m : moves) {
    track->view.zoomAbout(m.px, m.py, m.factor);
    track->view.panBy(m.dx, m.dy);
    EXPECT_NE(picture(*track), fitted) << m.factor;
    track->view.fit();
    EXPECT_FALSE(track->view.zoomed());
    EXPECT_EQ(picture(*track), fitted);
    EXPECT_EQ((std::vector<int32_t>{track->scaleX, track->originX, track->originY}),
              (std::vector<int32_t>{scale, originX, originY}));
    // Zoomed again and back down step by step: the fitted view, not a near copy of it.
    track->view.zoomAbout(m.px, m.py, 1.25);
    track->view.zoomAbout(m.px, m.py, 1 / 1.25);
    EXPECT_EQ(picture(*track), fitted);
  }
}

TEST(TrackView, LimitsFromFittedTo64) {
  auto track = loopTrack();
  ViewTransform& v = track->view;
  EXPECT_FALSE(v.zoomAbout(150, 100, 1 / 1.25));  // already fitted
  int steps = 0;
  while (v.zoomAbout(150, 100, ViewTransform::kZoomStep)) ++steps;
  EXPECT_EQ(steps, 19);  // 1.25^18 < 64 <= 1.25^19
  EXPECT_DOUBLE_EQ(v.zoom, 64);
  steps = 0;
  while (v.zoomAbout(150, 100, 1 / ViewTransform::kZoomStep)) ++steps;
  EXPECT_EQ(steps, 19);
  EXPECT_FALSE(v.zoomed());
  EXPECT_FALSE(v.zoomAbout(150, 100, 0));
  EXPECT_FALSE(v.zoomAbout(NAN, 100, 2));
}

TEST(TrackView, PanMovesThePictureAndStaysOnTheTrack) {
  auto track = loopTrack();
  ViewTransform& v = track->view;
  const auto fitted = picture(*track);
  EXPECT_FALSE(v.panBy(40, 40));  // the fitted view shows everything: nothing to pan
  EXPECT_EQ(picture(*track), fitted);
  ASSERT_TRUE(v.zoomAbout(150, 100, 4));
  const double x = 15000, y = 5000;
  const double px = track->mapX(x), py = track->mapY(y);
  EXPECT_TRUE(v.panBy(25, -10));
  EXPECT_NEAR(track->mapX(x), px + 25, 1e-6);
  EXPECT_NEAR(track->mapY(y), py - 10, 1e-6);
  // Far beyond the track: the middle of the view stops at the corner of what the fitted view shows.
  EXPECT_TRUE(v.panBy(-1e7, -1e7));
  EXPECT_DOUBLE_EQ(v.centreX, v.fitCentreX + 150.0 * track->scaleX);
  EXPECT_DOUBLE_EQ(v.centreY, v.fitCentreY - 100.0 * track->scaleY);
  EXPECT_NEAR(v.fitCentreX, 15000, track->scaleX);
  EXPECT_NEAR(v.fitCentreY, 5000, track->scaleY);
  EXPECT_FALSE(v.panBy(-10, -10));
}

TEST(TrackView, ResizeKeepsTheCentreAndTheZoom) {
  auto track = loopTrack();
  ASSERT_TRUE(track->view.zoomAbout(60, 50, 4));
  const double cx = track->view.centreX, cy = track->view.centreY;
  track->fitToWindow(600, 300);
  EXPECT_DOUBLE_EQ(track->view.zoom, 4);
  EXPECT_DOUBLE_EQ(track->view.centreX, cx);
  EXPECT_DOUBLE_EQ(track->view.centreY, cy);
  EXPECT_NEAR(track->mapX(cx), 300, 1e-6);
  EXPECT_NEAR(track->mapY(cy), 150, 1e-6);
  EXPECT_DOUBLE_EQ(track->view.unitsPerPixel(), track->scaleX / 4.0);
  // A fitted view stays fitted to the new size.
  auto fitted = loopTrack();
  fitted->fitToWindow(600, 300);
  track->view.fit();
  EXPECT_EQ(picture(*track), picture(*fitted));
}

TEST(TrackView, CentreOnFollowsAPointOnlyWhileZoomed) {
  auto track = loopTrack();
  EXPECT_FALSE(track->view.centreOn(1000, 1000));
  ASSERT_TRUE(track->view.zoomAbout(150, 100, 2));
  EXPECT_TRUE(track->view.centreOn(1000, 1000));
  EXPECT_NEAR(track->mapX(1000), 150, 1e-6);
  EXPECT_NEAR(track->mapY(1000), 100, 1e-6);
  EXPECT_FALSE(track->view.centreOn(1000, 1000));  // already there
}

// At 8x the outline is still drawn from the sections: every end point is the zoomed pixel of the
// section's exact point, the curve an arc on its circle; markers, tick and label keep their size.
TEST(TrackView, At8xTheOutlineMeetsTheSectionsExactPoints) {
  auto track = loopTrack();
  ASSERT_TRUE(track->view.zoomAbout(150, 100, 8));
  const ViewTransform& v = track->view;
  auto px = [&](double x) { return int(std::floor(v.mapX(x))); };
  auto py = [&](double y) { return int(std::floor(v.mapY(y))); };
  RecordingSurface surface;
  track->first->drawOutline(surface);
  std::vector<std::vector<int>> expected;
  const int M = SurfaceCall::MoveTo, L = SurfaceCall::LineTo, A = SurfaceCall::Arc;
  expected.push_back({M, px(0), py(0), 0, 0, 0, 0, 0, 0});
  expected.push_back({L, px(20000), py(0), 0, 0, 0, 0, 0, 0});
  expected.push_back({A, px(10000), py(20000), px(30000), py(0), px(20000), py(0), px(30000), py(10000)});
  expected.push_back({M, px(30000), py(10000), 0, 0, 0, 0, 0, 0});
  const TrackSection* last = track->first->next->next.get();
  expected.push_back({L, px(last->endX), py(last->endY), 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(rows(surface), expected);

  RecordingSurface marker;
  drawCarMarker(carAt(1016), marker, *track);  // 10000 track units along the first straight
  const int x = int(v.mapX(10000)), y = int(v.mapY(0));
  ASSERT_EQ(marker.calls[3].kind, SurfaceCall::Ellipse);
  EXPECT_EQ((std::vector<int>(marker.calls[3].v, marker.calls[3].v + 4)),
            (std::vector<int>{x - 3, y - 3, x + 3, y + 3}));
  EXPECT_EQ(marker.calls[6].kind, SurfaceCall::Text);
  EXPECT_EQ(marker.calls[6].v[0], x + 10);
}

// A curve too short to show as an arc at the fitted view becomes an arc once zoomed far enough.
TEST(TrackView, ShortCurveBecomesAnArcWhenZoomed) {
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  plan.sections = {straightPlan(0, 20000, 0, 0, 0), curvePlan(20000, 200, 0, 100, 20000, 100, 1 << 30)};
  auto track = readPlan(plan);
  track->fitToWindow(300, 200);  // scale 73: the 200-unit chord is 2 pixels
  RecordingSurface fitted;
  track->first->next->drawOutline(fitted);
  ASSERT_EQ(fitted.calls.size(), 2u);
  EXPECT_EQ(fitted.calls[0].kind, SurfaceCall::MoveTo);
  ASSERT_TRUE(track->view.zoomAbout(150, 100, 4));
  RecordingSurface zoomed;
  track->first->next->drawOutline(zoomed);
  ASSERT_EQ(zoomed.calls.size(), 1u);
  EXPECT_EQ(zoomed.calls[0].kind, SurfaceCall::Arc);
}

}  // namespace
