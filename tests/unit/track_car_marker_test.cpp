/*
 * Tests drawCarMarker and drawFollowRing by drawing one driver onto a RecordingSurface and
 * checking the calls it records. Each case builds a track from a plan with readPlan, then sets its
 * scale and origin by hand. The position cases check where the disc, tick, label and ring land
 * around the car's pixel. The colour cases check which fill, outline and label colours each car
 * type gets, and that pen and brush are put back afterwards. Single cases cover an unseen driver,
 * an empty name, a name with no terminator, and a car placed beyond the first section.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/recording.h"
#include "support/track_fixture.h"
#include "track/car_marker.h"

namespace {

// One long straight along +x through (x0, 0), lateral reference 0.
std::unique_ptr<Track> straightTrack(int32_t x0, int32_t scale, int32_t originX, int32_t originY) {
  // The caller's scale applies to both axes, and the origin shifts the pixel: a map x becomes
  // originX + x / scale, and y is subtracted from originY, as the position cases expect.
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  plan.sections = {straightPlan(0, 1000000, 0, x0, 0)};
  auto track = readPlan(plan);
  track->scaleX = track->scaleY = scale;
  track->originX = originX;
  track->originY = originY;
  return track;
}

// seen = 1 makes the driver drawable. strncpy copies at most one byte less than the field, and
// pads shorter names with zeros, so a name that fits stays terminated.
Driver makeDriver(uint32_t trackPos, int32_t lateral, uint32_t carType, const char* name) {
  Driver d;
  d.trackPos = trackPos;
  d.lateral = lateral;
  d.seen = 1;
  d.entry.carType = carType;
  std::strncpy(d.displayName, name, sizeof d.displayName - 1);
  return d;
}

// x0 is where the straight starts along x. x and y give the pixel where the marker's centre is
// expected.
struct PositionCase {
  const char* name;
  int32_t x0;
  uint32_t trackPos;
  int32_t lateral;
  int32_t scale, originX, originY;
  int x, y;  // marker pixel
};

const PositionCase kPositions[] = {
    {"TrackPos100IsDistance984", 0, 100, 0, 1, 0, 0, 984, 0},
    {"LateralMinus100IsMinus984", 0, 0, -100, 1, 0, 0, 0, 984},
    {"LateralPlus100", 0, 0, 100, 1, 0, 500, 0, 500 - 984},
    {"FloatingPointNotIntegerDivision", -15, 0, 0, 10, 100, 100, 98, 100},
    {"MinusPointSevenIsColumnZero", -7, 0, 0, 10, 0, 100, 0, 100},
    {"ScaledAndShifted", 0, 100, -100, 10, 5, 100, 103, 198},
};

class MarkerPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(MarkerPositionTest, DrawsDiscTickAndLabelAroundThePixel) {
  const PositionCase& c = GetParam();
  auto track = straightTrack(c.x0, c.scale, c.originX, c.originY);
  RecordingSurface surface;
  drawCarMarker(makeDriver(c.trackPos, c.lateral, 4, "X.Murl"), surface, *track);
  std::vector<std::vector<int>> got;
  std::string label;
  // Only ellipse, move, line and text calls are gathered, in the order they were made, so pen and
  // brush changes don't matter here. The expected list fixes both the offsets from the pixel and
  // the drawing order.
  for (const SurfaceCall& call : surface.calls) {
    if (call.kind == SurfaceCall::Ellipse) got.push_back({call.v[0], call.v[1], call.v[2], call.v[3]});
    if (call.kind == SurfaceCall::MoveTo || call.kind == SurfaceCall::LineTo || call.kind == SurfaceCall::Text)
      got.push_back({call.v[0], call.v[1]});
    if (call.kind == SurfaceCall::Text) label = call.text;
  }
  const int x = c.x, y = c.y;
  EXPECT_EQ(got, (std::vector<std::vector<int>>{
                     {x - 3, y - 3, x + 3, y + 3}, {x + 1, y - 5}, {x + 9, y - 20}, {x + 10, y - 30}}));
  EXPECT_EQ(label, "X.Murl");
}

// The followed car's ring: two whole circles (both radials at the same point) centred on the
// marker's pixel, in the ring colour, with the pen put back and nothing else drawn.
TEST_P(MarkerPositionTest, FollowRingCirclesTheMarkersPixel) {
  const PositionCase& c = GetParam();
  auto track = straightTrack(c.x0, c.scale, c.originX, c.originY);
  RecordingSurface surface;
  const Rgb pen{1, 2, 3};
  surface.setPen(pen);
  // clear drops the setPen call just recorded, so the calls hold only what drawFollowRing did.
  surface.clear();
  drawFollowRing(makeDriver(c.trackPos, c.lateral, 4, "X.Murl"), surface, *track);
  // Four calls in all: the ring pen, two arcs, and one more call, which the pen check below
  // requires to leave the first pen in place.
  ASSERT_EQ(surface.calls.size(), 4u);
  EXPECT_EQ(surface.calls[0].kind, SurfaceCall::Pen);
  EXPECT_EQ(surface.calls[0].colour, kFollowRingColour);
  // The radii are kFollowRingRadius and one more. Each box starts r before the centre and ends r +
  // 1 past it. Both radial points are (x + r, y), which makes each arc a whole circle.
  for (int i = 1; i <= 2; ++i) {
    const int r = kFollowRingRadius + i - 1;
    const SurfaceCall& arc = surface.calls[i];
    ASSERT_EQ(arc.kind, SurfaceCall::Arc);
    EXPECT_EQ(std::vector<int>(arc.v, arc.v + 8),
              (std::vector<int>{c.x - r, c.y - r, c.x + r + 1, c.y + r + 1, c.x + r, c.y, c.x + r, c.y}));
  }
  EXPECT_EQ(surface.pen, pen);

  Driver unseen = makeDriver(c.trackPos, c.lateral, 4, "X.Murl");
  // With seen cleared, the ring must draw nothing, as the marker would.
  unseen.seen = 0;
  surface.clear();
  drawFollowRing(unseen, surface, *track);
  EXPECT_TRUE(surface.calls.empty()) << "no marker, no ring";
}

INSTANTIATE_TEST_SUITE_P(Track, MarkerPositionTest, ::testing::ValuesIn(kPositions),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
  uint32_t carType;
  Rgb fill, outline, label;
};

// The type 0xFFFFFFFF, far beyond the listed types, is expected to get the same colours as type 7.
const ColourCase kColours[] = {
    {0, {0, 128, 0}, {0, 128, 0}, {0, 128, 0}},
    {1, {0, 0, 0}, {250, 0, 0}, {0, 0, 0}},
    {2, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {3, {0, 0, 250}, {0, 0, 250}, {0, 0, 250}},
    {4, {250, 0, 0}, {250, 0, 0}, {250, 0, 0}},
    {5, {0, 250, 0}, {0, 150, 0}, {0, 150, 0}},
    {6, {250, 250, 250}, {0, 0, 0}, {0, 0, 0}},
    {7, {160, 160, 160}, {0, 0, 0}, {0, 0, 0}},
    {0xFFFFFFFF, {160, 160, 160}, {0, 0, 0}, {0, 0, 0}},
};

class MarkerColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MarkerColourTest, DrawsInTheCarTypesColoursAndRestoresPenAndBrush) {
  const ColourCase& c = GetParam();
  auto track = straightTrack(0, 1, 0, 0);
  RecordingSurface surface;
  const Rgb pen{1, 2, 3}, brush{4, 5, 6};
  // Pen and brush are assigned directly rather than through setPen, so no call is recorded before
  // the draw, and the values to be restored are known.
  surface.pen = pen;
  surface.brush = brush;
  drawCarMarker(makeDriver(10, 0, c.carType, "Murl"), surface, *track);
  int checked = 0;
  for (const SurfaceCall& call : surface.calls) {
    if (call.kind == SurfaceCall::Ellipse) {
      EXPECT_EQ(call.colour, c.fill);  // the brush at the disc
      ++checked;
    } else if (call.kind == SurfaceCall::LineTo) {
      EXPECT_EQ(call.colour, c.outline);  // the pen at the tick
      ++checked;
    } else if (call.kind == SurfaceCall::Text) {
      EXPECT_EQ(call.colour, c.label);
      ++checked;
    }
  }
  // Exactly three colour checks means exactly one disc, one tick and one label. A missing call
  // therefore can't pass by leaving the loop bodies unused.
  EXPECT_EQ(checked, 3);
  EXPECT_EQ(surface.pen, pen);
  EXPECT_EQ(surface.brush, brush);
}

INSTANTIATE_TEST_SUITE_P(Track, MarkerColourTest, ::testing::ValuesIn(kColours));

TEST(CarMarker, NotSeenDrawsNothing) {
  auto track = straightTrack(0, 1, 0, 0);
  RecordingSurface surface;
  // Only seen is cleared. Position and name are valid, so an empty result comes from the seen
  // check alone.
  Driver d = makeDriver(100, 0, 0, "X.Murl");
  d.seen = 0;
  drawCarMarker(d, surface, *track);
  EXPECT_TRUE(surface.calls.empty());
}

TEST(CarMarker, EmptyNameDrawsDiscAndTickOnly) {
  auto track = straightTrack(0, 1, 0, 0);
  RecordingSurface surface;
  // An empty name still yields the disc and the tick. Only the text call is left out.
  drawCarMarker(makeDriver(100, 0, 0, ""), surface, *track);
  int discs = 0, ticks = 0, texts = 0;
  for (const SurfaceCall& call : surface.calls) {
    discs += call.kind == SurfaceCall::Ellipse;
    ticks += call.kind == SurfaceCall::LineTo;
    texts += call.kind == SurfaceCall::Text;
  }
  EXPECT_EQ(discs, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(texts, 0);
}

TEST(CarMarker, FullLengthNameWithoutTerminatorIsCutAtTheField) {
  auto track = straightTrack(0, 1, 0, 0);
  RecordingSurface surface;
  Driver d = makeDriver(100, 0, 0, "");
  // Every byte of the field is 'N' and none is a terminator. The label must be exactly the field's
  // length, so the draw reads no further than the field.
  std::memset(d.displayName, 'N', sizeof d.displayName);
  drawCarMarker(d, surface, *track);
  ASSERT_FALSE(surface.calls.empty());
  bool found = false;
  for (const SurfaceCall& call : surface.calls)
    if (call.kind == SurfaceCall::Text) {
      found = true;
      EXPECT_EQ(call.text, std::string(sizeof d.displayName, 'N'));
    }
  EXPECT_TRUE(found);
}

TEST(CarMarker, MarkerUsesTheChainFromItsFirstSection) {
  // Two sections: the car at 150 race-data units is 1476 track units along, in the second one.
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  // The second section starts at (1000, 0) from start 1000, 476 track units before the car.
  plan.sections = {straightPlan(0, 1000, 0, 0, 0), straightPlan(1000, 5000, 1u << 30, 1000, 0)};
  auto track = readPlan(plan);
  track->scaleX = track->scaleY = 1;
  track->originX = 0;
  track->originY = 2000;
  RecordingSurface surface;
  // The expected centre at x 1000 and y 2000 - 476 puts the car 476 units into the second section,
  // along the map's y axis, drawn upward from originY 2000.
  drawCarMarker(makeDriver(150, 0, 2, "A"), surface, *track);
  bool found = false;
  for (const SurfaceCall& call : surface.calls)
    if (call.kind == SurfaceCall::Ellipse) {
      found = true;
      EXPECT_EQ(call.v[0] + 3, 1000);
      EXPECT_EQ(call.v[1] + 3, 2000 - 476);
    }
  EXPECT_TRUE(found);
}

}  // namespace
