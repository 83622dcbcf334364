#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/recording.h"
#include "support/track_fixture.h"

namespace {

constexpr uint32_t kQuarterHeading = 1u << 30;
constexpr int32_t kQuarterTurn = 1 << 29;
constexpr int32_t kHalfTurn = 1 << 30;

// Straights with lateral reference 0, so that X0/Y0 are the start points themselves.
zem::TrackPlan boxTrack(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  uint32_t w = static_cast<uint32_t>(maxX - minX), h = static_cast<uint32_t>(maxY - minY);
  plan.sections = {straightPlan(0, w, 0, minX, minY), straightPlan(w, h, kQuarterHeading, maxX, minY)};
  return plan;
}

struct FitCase {
  const char* name;
  int32_t minX, minY, maxX, maxY;
  int32_t width, height;
  int32_t scale, originX, originY;
};

const FitCase kFitCases[] = {
    {"CentredWideArea", -1000, -500, 1000, 500, 200, 100, 11, 100, 50},
    {"OffCentreBounds", 0, 0, 2000, 1000, 200, 100, 11, 10, 95},
    {"WideTrackInSquareTakesWidthScale", -1000, -500, 1000, 500, 400, 400, 5, 200, 200},
    {"TallTrackTakesHeightScale", -100, -1000, 100, 1000, 400, 100, 22, 200, 50},
    {"ZeroWidthIsHundredSquare", -1000, -500, 1000, 500, 0, 300, 22, 50, 50},
    {"ZeroHeightIsHundredSquare", -1000, -500, 1000, 500, 300, 0, 22, 50, 50},
    {"TinyTrackGetsScaleOne", 0, 0, 10, 4, 200, 100, 1, 95, 52},
    {"NegativeCentreTruncatesTowardZero", -3000, -2000, -1000, -1000, 200, 100, 11, 281, -86},
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, ComputesScaleAndOrigin) {
  const FitCase& c = GetParam();
  auto track = readPlan(boxTrack(c.minX, c.minY, c.maxX, c.maxY));
  ASSERT_TRUE(track->available());
  track->fitToWindow(c.width, c.height);
  EXPECT_EQ(track->scaleX, c.scale);
  EXPECT_EQ(track->scaleY, c.scale);
  EXPECT_EQ(track->originX, c.originX);
  EXPECT_EQ(track->originY, c.originY);
}

INSTANTIATE_TEST_SUITE_P(Track, FitTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackFit, PixelsOfTheExampleArea) {
  auto track = readPlan(boxTrack(-1000, -500, 1000, 500));
  track->fitToWindow(200, 100);
  struct {
    int32_t x, y, px, py;
  } points[] = {{1000, 500, 190, 5}, {-5, 0, 100, 50}, {-1000, -500, 10, 95}, {-16, 16, 99, 49}};
  for (const auto& p : points) {
    EXPECT_EQ(track->pixelX(p.x), p.px) << p.x;
    EXPECT_EQ(track->pixelY(p.y), p.py) << p.y;
  }
}

TEST(TrackFit, BoundsSkipNothingOfAnUnknownSection) {
  // A section of another type has the end points (0, 0), which widen the bounds to the origin.
  zem::TrackPlan plan = boxTrack(1000, 1000, 3000, 2000);
  auto without = readPlan(plan);
  plan.sections.push_back(zem::SectionPlan{3, 3000, 10, 0, 0, 0, 0, 0, 0});
  auto with = readPlan(plan);
  MapBounds a, b;
  without->first->extendBounds(a);
  with->first->extendBounds(b);
  EXPECT_EQ((std::vector<int32_t>{a.minX, a.maxY, a.maxX, a.minY}), (std::vector<int32_t>{1000, 2000, 3000, 1000}));
  EXPECT_EQ((std::vector<int32_t>{b.minX, b.maxY, b.maxX, b.minY}), (std::vector<int32_t>{0, 2000, 3000, 0}));
}

// Flattens recorded calls into comparable rows: kind and the coordinates it carries.
std::vector<std::vector<int>> rows(const RecordingSurface& s) {
  std::vector<std::vector<int>> out;
  for (const SurfaceCall& c : s.calls) {
    int n = c.kind == SurfaceCall::Arc ? 8 : c.kind == SurfaceCall::Ellipse ? 4 : 2;
    std::vector<int> row{static_cast<int>(c.kind)};
    row.insert(row.end(), c.v, c.v + n);
    out.push_back(row);
  }
  return out;
}

constexpr int M = SurfaceCall::MoveTo, L = SurfaceCall::LineTo, A = SurfaceCall::Arc;

TEST(TrackDraw, LinesArcsRightCurveReversedAndStartCross) {
  zem::TrackPlan plan;
  plan.lateralReference = 100;
  plan.sections = {
      // (0, 0) -> (1000, 0) along +x.
      straightPlan(0, 1000, 0, 0, 100),
      // Left quarter of radius 1000 about (1000, 1000): (1000, 0) -> (2000, 1000).
      curvePlan(1000, 1571, 0, 900, 1000, 1000, kQuarterTurn),
      // Right quarter of radius 1000 about (3000, 1000): (2000, 1000) -> (3000, 2000).
      curvePlan(2571, 1571, kQuarterHeading, -1100, 3000, 1000, -kQuarterTurn),
      // Another type: drawn as nothing.
      zem::SectionPlan{3, 4142, 100, 0, 0, 0, 0, 0, 0},
  };
  auto track = readPlan(plan);
  ASSERT_EQ(sectionCount(*track), 4u);
  track->scaleX = track->scaleY = 10;
  track->originX = track->originY = 100;
  RecordingSurface surface;
  track->draw(surface);
  std::vector<std::vector<int>> expected{
      {M, 100, 100}, {L, 200, 100},                          // the straight
      {A, 100, -100, 300, 100, 200, 100, 300, 0},            // left: start radial, then end radial
      {A, 300, -100, 500, 100, 400, -100, 300, 0},           // right: end radial first
      {M, 96, 100}, {L, 104, 100}, {M, 100, 96}, {L, 100, 104},  // start cross
  };
  EXPECT_EQ(rows(surface), expected);
}

struct ChordCase {
  int32_t radius;  // a half turn: the chord is twice the radius
  bool arc;
};

class ChordTest : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordTest, ShortCurvesAreLines) {
  const ChordCase& c = GetParam();
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  plan.sections = {curvePlan(0, 100, 0, c.radius, 0, c.radius, kHalfTurn)};
  auto track = readPlan(plan);
  ASSERT_TRUE(track->available());
  ASSERT_EQ(track->first->endY, 2 * c.radius);
  track->scaleX = track->scaleY = 10;
  track->originX = 50;
  track->originY = 60;
  RecordingSurface surface;
  track->first->drawOutline(surface);
  const int endRow = 60 - 2 * c.radius / 10;
  if (c.arc) {
    const int top = 60 - 2 * c.radius / 10;
    EXPECT_EQ(rows(surface), (std::vector<std::vector<int>>{{A, 50 - c.radius / 10, top, 50 + c.radius / 10, 60, 50,
                                                              60, 50, endRow}}));
  } else {
    EXPECT_EQ(rows(surface), (std::vector<std::vector<int>>{{M, 50, 60}, {L, 50, endRow}}));
  }
}

// Chords 38 and 39 units are 3 pixels at scale 10; 40 and more are 4.
INSTANTIATE_TEST_SUITE_P(Track, ChordTest,
                         ::testing::Values(ChordCase{19, false}, ChordCase{20, true}, ChordCase{2, false},
                                           ChordCase{200, true}));

TEST(TrackDraw, EmptyTrackDrawsNothing) {
  Track track;
  RecordingSurface surface;
  track.draw(surface);
  track.fitToWindow(200, 100);
  EXPECT_TRUE(surface.calls.empty());
  EXPECT_EQ(track.scaleX, 1);
}

// The built-in tracks of the demo and the tests, fitted to every map area width from 300 to 2560
// pixels at a few heights: every point of the outline (each section sampled along its length)
// stays inside the area with at least 2 % of it to spare on each side, as the fit's 10 % promises.
TEST(TrackFit, BuiltInTracksKeepTheirMarginAtEveryWidth) {
  const int32_t heights[] = {200, 400, 685, 1000, 1440};
  for (const std::string& name : zem::presetNames()) {
    SCOPED_TRACE(name);
    zem::TrackPlan plan;
    plan.lateralReference = zem::kPresetLateralReference;
    std::string error;
    ASSERT_TRUE(zem::buildTrack(zem::presetLayout(name), plan, error)) << error;
    auto track = readPlan(plan);
    ASSERT_TRUE(track->available());
    // Points along the reference line, 16 per section and its end.
    std::vector<MapPoint> outline;
    for (const TrackSection* s = track->first.get(); s; s = s->next.get())
      for (uint32_t i = 0; i <= 16; ++i)
        outline.push_back(s->mapLocal(s->record.start + static_cast<uint32_t>(uint64_t{s->record.length} * i / 16), 0));
    for (int32_t height : heights) {
      for (int32_t width = 300; width <= 2560; ++width) {
        track->fitToWindow(width, height);
        const int32_t marginX = width / 50, marginY = height / 50;
        int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        for (const MapPoint& p : outline) {
          const int32_t x = track->pixelX(static_cast<int32_t>(p.x)), y = track->pixelY(static_cast<int32_t>(p.y));
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
        ASSERT_TRUE(left >= marginX && right < width - marginX && top >= marginY && bottom < height - marginY)
            << width << " x " << height << ": outline from (" << left << ", " << top << ") to (" << right << ", "
            << bottom << "), scale " << track->scaleX;
      }
    }
  }
}

}  // namespace
