/*
 * Checks that the track's mapPoint turns a distance along the track and a lateral offset into the
 * expected map coordinates, and that each section's stored start and end points lie on lateral
 * zero. Each case builds a plan with straightPlan, curvePlan or a raw SectionPlan, reads it with
 * readPlan, and asks the first section for the point. The cases cover straights, left and right
 * curves, section boundaries, distances before, beyond or wrapped past the track, and section
 * types that map to the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/track_fixture.h"

namespace {

constexpr uint32_t kQuarterHeading = 1u << 30;  // headings: 2^32 per turn
// Half the heading value for the same angle, because K counts 2^31 per turn against the heading's
// 2^32.
constexpr int32_t kQuarterTurn = 1 << 29;       // K: 2^31 per turn
// A lateral of kRef lies on the plan's own line; each unit more moves left of travel, so on a
// straight along +x lateral 60 gives y = 20 + 10 = 30 and lateral 0 gives y = 20 - 50 = -30.
constexpr int32_t kRef = 50;                    // lateral reference of every fixture below

struct MapCase {
  const char* name;
  std::vector<zem::SectionPlan> sections;
  uint32_t distance;
  int32_t lateral;
  float x, y;
  // Zero demands an exact match from EXPECT_NEAR.
  float tolerance;
};

// Straight A [0, 100] along +x from (0, 0); straight B [100, 200] along +y from (500, 500).
std::vector<zem::SectionPlan> twoStraights() {
  return {straightPlan(0, 100, 0, 0, 0), straightPlan(100, 100, kQuarterHeading, 500, 500)};
}

// Distance -5 wraps to an unsigned value whose offset from section B's start at 100 wraps back to
// -105, so y = 500 - 105 = 395.
const MapCase kCases[] = {
    {"StraightAtHeadingZero", {straightPlan(1000, 500, 0, 10, 20)}, 1100, kRef, 110, 20, 0},
    {"StraightLateralLeftOfTravel", {straightPlan(1000, 500, 0, 10, 20)}, 1100, kRef + 10, 110, 30, 0},
    {"StraightAtLateralZeroIsReferenceAway", {straightPlan(1000, 500, 0, 10, 20)}, 1100, 0, 110, 20 - kRef, 0},
    {"StraightQuarterTurn", {straightPlan(1000, 500, kQuarterHeading, 10, 20)}, 1100, kRef, 10, 120, 1e-3f},
    {"LeftQuarterCurveStart", {curvePlan(0, 1571, 0, 1000, 0, 0, kQuarterTurn)}, 0, kRef, 0, -1000, 1e-3f},
    {"LeftQuarterCurveEnd", {curvePlan(0, 1571, 0, 1000, 0, 0, kQuarterTurn)}, 1571, kRef, 1000, 0, 1e-3f},
    {"LeftQuarterCurveMiddle", {curvePlan(0, 1000, 0, 1000, 0, 0, kQuarterTurn)}, 500, kRef,
     1000 * std::sin(0.78539816f), -1000 * std::cos(0.78539816f), 1e-2f},
    {"LeftCurveInnerLane", {curvePlan(0, 1571, 0, 1000, 0, 0, kQuarterTurn)}, 0, kRef + 100, 0, -900, 1e-3f},
    {"RightQuarterCurveStart", {curvePlan(0, 1571, 0, -1000, 0, 0, -kQuarterTurn)}, 0, kRef, 0, 1000, 1e-3f},
    {"RightQuarterCurveEnd", {curvePlan(0, 1571, 0, -1000, 0, 0, -kQuarterTurn)}, 1571, kRef, 1000, 0, 1e-3f},
    {"CurveWithCentreOffset", {curvePlan(0, 1571, 0, 1000, 300, -200, kQuarterTurn)}, 1571, kRef, 1300, -200, 1e-3f},
    {"ExactlyAtSectionEndStays", twoStraights(), 100, kRef, 100, 0, 0},
    {"OnePastSectionEndMovesOn", twoStraights(), 101, kRef, 500, 501, 1e-3f},
    {"BeyondLastSectionExtrapolates", twoStraights(), 300, kRef, 500, 700, 1e-3f},
    {"NegativeDistanceReachesLastSection", twoStraights(), static_cast<uint32_t>(-5), kRef, 500, 395, 1e-3f},
    {"BeforeFirstSectionRunsBackwards", {straightPlan(50, 100, 0, 0, 0), straightPlan(150, 100, 0, 100, 0)}, 10,
     kRef, -40, 0, 0},
    {"TypeZeroMapsToOrigin", {zem::SectionPlan{0, 0, 100, 0, 7, 8, 9, 10, 11}}, 50, kRef + 3, 0, 0, 0},
    {"TypeThreeMapsToOrigin", {zem::SectionPlan{3, 0, 100, 0, 7, 8, 9, 10, 11}}, 50, kRef, 0, 0, 0},
    {"UnknownTypeInChainStillOwnsItsRange",
     {straightPlan(0, 100, 0, 0, 0), zem::SectionPlan{3, 100, 100, 0, 0, 0, 0, 9, 9}, straightPlan(200, 100, 0, 0, 0)},
     150, kRef, 0, 0, 0},
    {"CurveOfLengthZeroMapsItsStart", {curvePlan(0, 0, 0, 1000, 0, 0, kQuarterTurn)}, 40, kRef, 0, -1000, 1e-3f},
};

class MapPointTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapPointTest, MapsToTheExpectedPoint) {
  const MapCase& c = GetParam();
  zem::TrackPlan plan;
  // Must equal kRef, which the case coordinates assume; the assertion below checks that readPlan
  // kept it.
  plan.lateralReference = kRef;
  plan.sections = c.sections;
  auto track = readPlan(plan);
  ASSERT_TRUE(track->available());
  ASSERT_EQ(track->lateralReference(), kRef);
  // Always called on the first section, so cases in later sections show mapPoint walking the
  // chain: distance 100 stays on A at (100, 0), 101 moves to B at (500, 501).
  MapPoint p = track->first->mapPoint(c.distance, c.lateral);
  ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_NEAR(p.x, c.x, c.tolerance);
  EXPECT_NEAR(p.y, c.y, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Track, MapPointTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The start and end points are the reference line's (lateral 0) points of each section itself.
TEST(TrackPoints, StartAndEndPointsLieOnLateralZero) {
  zem::TrackPlan plan;
  plan.lateralReference = kRef;
  // The straight's plan line runs kRef above its lateral-zero line, so it starts at (0, 0); the
  // curve's plan radius 1000 - kRef about (1000, 1000) gives a lateral-zero radius of 1000, from
  // (1000, 0) to (2000, 1000).
  plan.sections = {straightPlan(0, 1000, 0, 0, kRef), curvePlan(1000, 1571, 0, 1000 - kRef, 1000, 1000, kQuarterTurn),
                   zem::SectionPlan{0, 2571, 10, 0, 5, 5, 5, 5, 5}};
  auto track = readPlan(plan);
  ASSERT_EQ(sectionCount(*track), 3u);
  const TrackSection* a = track->first.get();
  const TrackSection* b = a->next.get();
  const TrackSection* c = b->next.get();
  EXPECT_EQ((std::vector<int32_t>{a->startX, a->startY, a->endX, a->endY}), (std::vector<int32_t>{0, 0, 1000, 0}));
  EXPECT_EQ((std::vector<int32_t>{b->startX, b->startY, b->endX, b->endY}),
            (std::vector<int32_t>{1000, 0, 2000, 1000}));
  // A type-zero section keeps (0, 0) for both points.
  EXPECT_EQ((std::vector<int32_t>{c->startX, c->startY, c->endX, c->endY}), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(b->r0(), 1000 - kRef);
  EXPECT_EQ(b->record.k, kQuarterTurn);
}

}  // namespace
