#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/recording.h"
#include "support/track_fixture.h"
#include "track/car_marker.h"

namespace {

// Straight, left quarter of radius 10000, straight back: bounds 0..30000 by 0..10000 at 300 x 200.
std::unique_ptr<Track> loopTrack() { return viewLoopTrack(); }

// The outline's calls (outline and start cross), points only.
std::vector<std::vector<int>> outline(const Track& track) {
  RecordingSurface surface;
  track.draw(surface);
  std::vector<std::vector<int>> out;
  for (const SurfaceCall& c : surface.calls) {
    std::vector<int> row{static_cast<int>(c.kind)};
    const int points = c.kind == SurfaceCall::Arc ? 4 : 1;
    for (int i = 0; i < 2 * points; ++i) row.push_back(c.v[i]);
    out.push_back(row);
  }
  return out;
}

struct RideCase {
  const char* name;
  double zoom;
  std::vector<std::pair<double, double>> points;  // track points the camera rides to, one by one
};

const RideCase kRides[] = {
    {"Zoom2SmallSteps", 2, {{15000, 5000}, {15040, 5013}, {15101, 4990}, {15100.5, 4990.2}}},
    {"Zoom8AlongTheTrack", 8, {{1000, 0}, {1750, 3}, {2600, -7}, {20000, 0}, {29000, 9000}}},
    {"Zoom64Fractions", 64, {{20000.3, 200.7}, {20001.1, 199.9}, {20003.9, 205.5}, {19990, 210}}},
    {"Zoom5FarJumps", 5, {{0, 0}, {30000, 10000}, {-2000, 12000}, {15000, 5000}}},
};

class CameraRide : public ::testing::TestWithParam<RideCase> {};

// Each move of the camera is a whole-pixel scroll: the car within half a pixel of the middle, and
// every call of the outline exactly where the last picture had it, moved by the scroll.
TEST_P(CameraRide, MovesTheOutlineByWholePixels) {
  const RideCase& c = GetParam();
  auto track = loopTrack();
  ViewTransform& v = track->view;
  ASSERT_TRUE(v.zoomAbout(110, 80, c.zoom));
  for (const auto& [x, y] : c.points) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const ViewTransform before = v;
    const auto picture = outline(*track);
    const bool moved = v.centreNear(x, y);
    EXPECT_NEAR(track->mapX(x), 150, 0.5);
    EXPECT_NEAR(track->mapY(y), 100, 0.5);
    int64_t dx = 99, dy = 99;
    ASSERT_TRUE(v.scrolledFrom(before, dx, dy));
    EXPECT_EQ(moved, dx != 0 || dy != 0);
    const auto after = outline(*track);
    // The old picture moved by the scroll is the new one.
    std::vector<std::vector<int>> shifted;
    for (auto row : picture) {
      for (size_t i = 1; i < row.size(); ++i) row[i] += int((i % 2) ? dx : dy);
      shifted.push_back(row);
    }
    EXPECT_EQ(after, shifted);
    // A second call at the same point moves nothing.
    EXPECT_FALSE(v.centreNear(x, y));
  }
}

INSTANTIATE_TEST_SUITE_P(TrackView, CameraRide, ::testing::ValuesIn(kRides),
                         [](const auto& info) { return std::string(info.param.name); });

// Only whole-pixel moves count as a scroll: a zoom, a hand pan, centreOn and a resize draw the
// outline anew from a new anchor; the fitted view neither rides nor scrolls.
TEST(TrackView, OnlyTheCameraScrolls) {
  auto track = loopTrack();
  ViewTransform& v = track->view;
  EXPECT_FALSE(v.centreNear(1000, 1000));  // fitted
  int64_t dx = 1, dy = 1;
  EXPECT_TRUE(v.scrolledFrom(ViewTransform(v), dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  ASSERT_TRUE(v.zoomAbout(150, 100, 4));
  const ViewTransform zoomed = v;
  ASSERT_TRUE(v.centreNear(16000, 5500));
  EXPECT_TRUE(v.scrolledFrom(zoomed, dx, dy));
  const struct {
    const char* name;
    bool (*change)(Track&);
  } changes[] = {
      {"zoom", [](Track& t) { return t.view.zoomAbout(100, 100, 1.25); }},
      {"pan", [](Track& t) { return t.view.panBy(3, 4); }},
      {"centreOn", [](Track& t) { return t.view.centreOn(14000.3, 5000.2); }},
      {"resize", [](Track& t) {
         t.fitToWindow(320, 200);
         return true;
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    auto t = loopTrack();
    ASSERT_TRUE(t->view.zoomAbout(150, 100, 4));
    ASSERT_TRUE(t->view.centreNear(16000, 5500));
    const ViewTransform before = t->view;
    ASSERT_TRUE(change.change(*t));
    EXPECT_FALSE(t->view.scrolledFrom(before, dx, dy));
    EXPECT_EQ(t->view.shiftX, 0);
    EXPECT_EQ(t->view.shiftY, 0);
  }
}

}  // namespace
