/*
 * Tests reading track files made from plans. Each record must come back in file order with its
 * owning track. A file cut at any length, or a header that doesn't fit, must give a track with no
 * sections. Extreme values must keep loading, fitting, drawing and placing a car free of NaN. A
 * curve of length zero must be drawn as a line. A chain of 200000 sections must be walked and
 * destroyed without overflowing the stack. The plans come from zem::buildTrack or
 * straightPlan/curvePlan and are read back through readPlan or readBytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/recording.h"
#include "support/track_fixture.h"
#include "track/car_marker.h"

namespace {

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions can't be used in a
// function that returns a value.
zem::TrackPlan demoPlan() {
  zem::TrackPlan plan;
  std::string error;
  EXPECT_TRUE(zem::buildTrack(zem::presetLayout("demo"), plan, error)) << error;
  return plan;
}

TEST(TrackFile, ReadsEveryRecordInFileOrder) {
  zem::TrackPlan plan = demoPlan();
  plan.rows = 7;
  plan.skipSize = 200;  // 6 rows skipped, the remainder 8 is not part of the file
  auto track = readPlan(plan);
  // The chain length must match the plan before indexing plan.sections in the loop below.
  ASSERT_EQ(sectionCount(*track), plan.sections.size());
  EXPECT_EQ(track->header.rows(), 7u);
  EXPECT_EQ(track->header.sectionCount(), plan.sections.size());
  EXPECT_EQ(track->header.skipSize(), 200u);
  size_t i = 0;
  // Walks the chain by next pointers, compared index by index with the plan. Each section must
  // point back to the track that owns it.
  for (const TrackSection* s = track->first.get(); s; s = s->next.get(), ++i) {
    const zem::SectionPlan& e = plan.sections[i];
    EXPECT_EQ(s->track, track.get());
    EXPECT_EQ((std::vector<int64_t>{s->record.type, s->record.start, s->record.length, s->record.heading,
                                    s->record.cx, s->record.cy, s->record.k, s->x0(), s->y0()}),
              (std::vector<int64_t>{e.type, e.start, e.length, e.heading, e.cx, e.cy, e.k, e.x0, e.y0}))
        << "section " << i;
  }
}

// A file cut anywhere, from nothing to one byte short, never yields a half-read track.
TEST(TrackFile, EveryTruncationGivesAnEmptyChain) {
  zem::TrackPlan plan;
  std::string error;
  ASSERT_TRUE(zem::buildTrack("S800 L90r300 S400 R90r200", plan, error, true)) << error;
  plan.rows = 2;
  plan.skipSize = 64;
  std::vector<uint8_t> bytes = zem::encodeTrackFile(plan);
  // The uncut file must load, so each failure below comes from the cut alone.
  ASSERT_TRUE(readBytes(bytes)->available());
  // Every prefix is tried, from 0 bytes up to one byte short, so cuts inside the header, inside
  // any record and in the trailing part are all covered.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(readBytes(cut)->available()) << "cut at " << n;
  }
}

// When overrideCount is set, count replaces the section count written in the header. loads is the
// expected result of available().
struct HeaderCase {
  const char* name;
  uint32_t rows;
  bool overrideCount;
  uint32_t count;
  bool loads;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, RefusesWhatDoesNotFit) {
  const HeaderCase& c = GetParam();
  zem::TrackPlan plan = demoPlan();
  plan.rows = c.rows;
  plan.overrideCount = c.overrideCount;
  plan.countWord = c.count;
  auto track = readPlan(plan);
  // If the track loads, it holds the overriding count of sections, or otherwise all the plan's
  // sections.
  EXPECT_EQ(track->available(), c.loads);
  if (c.loads) {
    EXPECT_EQ(sectionCount(*track), c.overrideCount ? c.count : plan.sections.size());
  }
}

// Here rows load from 1 to 16, while 0 and 17 are refused. A zero or huge count is refused. A
// count of 3 with rows 1 loads three sections.
INSTANTIATE_TEST_SUITE_P(Track, HeaderTest,
                         ::testing::Values(HeaderCase{"Rows1", 1, false, 0, true}, HeaderCase{"Rows16", 16, false, 0, true},
                                           HeaderCase{"Rows17", 17, false, 0, false},
                                           HeaderCase{"Rows0", 0, false, 0, false},
                                           HeaderCase{"CountZero", 4, true, 0, false},
                                           HeaderCase{"CountHuge", 4, true, 0xFFFFFFFF, false},
                                           HeaderCase{"CountOneTooMany", 4, true, 15, false},
                                           // Fewer sections than written: the rest is read as other parts.
                                           HeaderCase{"CountSmallerStillReads", 1, true, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackFile, HugeCountInATinyFile) {
  // The header words sit at byte offsets 12, 16 and 20 as little-endian 32-bit values.
  std::vector<uint8_t> bytes(28 + 64, 0);
  storeLe32(bytes.data() + 12, 4);           // rows
  storeLe32(bytes.data() + 16, 0xFFFFFFFF);  // sections
  storeLe32(bytes.data() + 20, 0xFFFFFFFF);  // skip size
  // Padding to 200 bytes means the refusal comes from the counts, not from the file ending right
  // after the header.
  bytes.resize(200, 0);
  EXPECT_FALSE(readBytes(bytes)->available());
}

// Extreme values of a hostile file: loading, fitting, drawing and placing a car stay defined.
TEST(TrackFile, ExtremeValuesStayDefined) {
  zem::TrackPlan plan;
  plan.lateralReference = INT32_MIN;
  plan.sections = {
      straightPlan(0xFFFFFF00u, 0x200, 0x12345678, INT32_MAX, INT32_MIN),
      curvePlan(5, 0xFFFFFFFFu, 0x80000000u, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN),
      curvePlan(0, 0, 7, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX),
  };
  auto track = readPlan(plan);
  ASSERT_TRUE(track->available());
  // Sizes 0 and 1 are degenerate windows, yet fitting must still leave a scale of at least 1.
  for (int32_t size : {0, 1, 7, 100000}) {
    track->fitToWindow(size, size);
    EXPECT_GE(track->scaleX, 1);
    RecordingSurface surface;
    track->draw(surface);
    EXPECT_GE(surface.calls.size(), 4u);
    // Each position, including both sides of the sign bit, is also used as the lateral offset and
    // the car type, so every field sees the extremes.
    for (uint32_t pos : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
      Driver d;
      d.seen = 1;
      d.trackPos = pos;
      d.lateral = static_cast<int32_t>(pos);
      d.entry.carType = pos;
      drawCarMarker(d, surface, *track);
      // The chain is walked from the first section for every position, and neither coordinate may
      // come out NaN.
      MapPoint p = track->first->mapPoint(pos, static_cast<int32_t>(pos));
      EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
    }
  }
}

TEST(TrackFile, CurveOfLengthZeroLoadsAndDraws) {
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  plan.sections = {curvePlan(0, 0, 0, 500, 0, 500, 1 << 29), straightPlan(0, 100, 0, 0, 0)};
  auto track = readPlan(plan);
  ASSERT_TRUE(track->available());
  // A zero length leaves the end point equal to the start.
  EXPECT_EQ(track->first->startX, track->first->endX);
  EXPECT_EQ(track->first->startY, track->first->endY);
  track->fitToWindow(200, 100);
  RecordingSurface surface;
  track->draw(surface);
  EXPECT_EQ(surface.calls.front().kind, SurfaceCall::MoveTo);  // no chord: drawn as a line
}

// A chain far longer than any stack could recurse over is walked and destroyed.
TEST(TrackChain, LongChainIsWalkedAndDestroyedIteratively) {
  constexpr uint32_t kSections = 200000;
  auto track = std::make_unique<Track>();
  // link always points at the unique_ptr to be filled next, so each section is appended in place
  // with no recursion while building.
  std::unique_ptr<TrackSection>* link = &track->first;
  for (uint32_t i = 0; i < kSections; ++i) {
    *link = std::make_unique<TrackSection>(track.get());
    (*link)->record.type = 1;
    (*link)->record.start = i * 10;
    (*link)->record.length = 10;
    (*link)->endX = static_cast<int32_t>(i);
    link = &(*link)->next;
  }
  // The position is 5 past the last section's end, which makes mapPoint step through all 200000
  // sections.
  MapPoint p = track->first->mapPoint(kSections * 10 + 5, 0);
  EXPECT_FLOAT_EQ(p.x, 15.0f);  // the last section (origin 0), 15 past its start: 5 past its end
  MapBounds b;
  // Bounds are gathered over the whole chain. endX rises with the index, so the largest is
  // kSections - 1.
  track->first->extendBounds(b);
  EXPECT_EQ(b.maxX, static_cast<int32_t>(kSections - 1));
  // Destroying the track frees every section. The existing comment above says this happens
  // iteratively.
  track.reset();
}

}  // namespace
