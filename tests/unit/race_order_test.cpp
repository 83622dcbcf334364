/*
 * Checks RaceOrder, which keeps a standing per slot (kSlots of them) plus a display order over
 * those slots and ranks them differently in race mode (1) and training mode (0). Tests fill
 * `standings` and `order` directly or through applyTimingRecord and advanceTo, then inspect both
 * arrays. A RecordingHost counts standings invalidations, so each test can check how many repaints
 * an operation asks for. Cases built without a host check that the same calls still work with
 * nothing to notify.
 */
#include "race/race_order.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/recording.h"

namespace {

// Copies the first n display positions so they compare as one vector; n must not exceed kSlots.
std::vector<int> orderPrefix(const RaceOrder& ro, size_t n) { return std::vector<int>(ro.order, ro.order + n); }

// The order resetOrder leaves: position i shows slot i.
bool isIdentityOrder(const RaceOrder& ro) {
  for (int i = 0; i < kSlots; ++i)
    if (ro.order[i] != i) return false;
  return true;
}

// True only when every field of every slot is zero, as after construction or a reset.
bool allZero(const RaceOrder& ro) {
  for (const auto& s : ro.standings)
    if (s.lastCrossing || s.lastLap || s.bestLap || s.laps) return false;
  return true;
}

// Lays out a raw record as the tests assume: byte 0 carries the slot and flags, byte 1 the laps,
// then two little-endian 32-bit values A and B at offsets 2 and 6, and decodes it as live input
// would be.
TimingRecord record(uint8_t b0, uint8_t laps, uint32_t a, uint32_t b) {
  uint8_t raw[TimingRecord::kSize];
  raw[0] = b0;
  raw[1] = laps;
  storeLe32(raw + 2, a);
  storeLe32(raw + 6, b);
  return TimingRecord::decode(raw);
}

// Each of construction, sortOrder and destruction requests exactly one repaint, so the count goes
// 1, 2, 3.
TEST(RaceOrder, StartsInTrainingWithAnEmptyOrderAndAsksForARepaint) {
  RecordingHost host;
  {
    RaceOrder ro(&host);
    EXPECT_EQ(ro.mode, 0);
    EXPECT_TRUE(isIdentityOrder(ro));
    EXPECT_TRUE(allZero(ro));
    EXPECT_EQ(host.standingsInvalidations, 1);
    ro.sortOrder();
    EXPECT_EQ(host.standingsInvalidations, 2);
  }
  EXPECT_EQ(host.standingsInvalidations, 3);  // destroying it repaints the window too
  RaceOrder withoutHost;                      // no host: nothing to tell, nothing breaks
  withoutHost.sortOrder();
}

// Slot 4 and a swapped order are planted first, so the test sees that resetOrder wipes both and
// adds exactly one repaint on top of the constructor's.
TEST(RaceOrder, ResetClearsEverythingAndSetsTheMode) {
  RecordingHost host;
  RaceOrder ro(&host);
  ro.standings[4] = {1000, 2000, 3000, 4};
  ro.order[0] = 4;
  ro.order[4] = 0;
  ro.resetOrder(1);
  EXPECT_EQ(ro.mode, 1);
  EXPECT_TRUE(isIdentityOrder(ro));
  EXPECT_TRUE(allZero(ro));
  EXPECT_EQ(host.standingsInvalidations, 2);
}

// `cars` goes into slots 0, 1, 2… in list order, and `startOrder` overwrites only the leading
// positions, which lets a case set up ties in a chosen order.
struct SortCase {
  const char* name;
  uint8_t mode;
  // Per listed slot: laps, lastCrossing, bestLap (slots not listed stay empty).
  std::vector<CarStanding> cars;
  std::vector<uint8_t> startOrder;  // empty: 0..31
  std::vector<int> expectedPrefix;
};

class SortOrder : public ::testing::TestWithParam<SortCase> {};

// Worked race case: slot 2 has 6 laps and leads; slots 1 and 0 both have 5, and 1 crossed earlier
// (60500 before 61000); empty slot 3 follows, giving {2, 1, 0, 3}. In training, a best lap of
// 91500 beats 92000 and no best lap ranks last.
TEST_P(SortOrder, RanksAndKeepsTies) {
  const SortCase& c = GetParam();
  RecordingHost host;
  RaceOrder ro(&host);
  ro.resetOrder(c.mode);
  for (size_t i = 0; i < c.cars.size(); ++i) ro.standings[i] = c.cars[i];
  for (size_t i = 0; i < c.startOrder.size(); ++i) ro.order[i] = c.startOrder[i];
  const int before = host.standingsInvalidations;
  ro.sortOrder();
  EXPECT_EQ(orderPrefix(ro, c.expectedPrefix.size()), c.expectedPrefix);
  EXPECT_EQ(host.standingsInvalidations, before + 1);
  // Still a permutation of the 32 slots.
  std::vector<int> seen(kSlots, 0);
  for (int p = 0; p < kSlots; ++p) ++seen[ro.order[p]];
  for (int s = 0; s < kSlots; ++s) EXPECT_EQ(seen[s], 1) << s;
}

// CarStanding is {lastCrossing, lastLap, bestLap, laps}.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortOrder,
    ::testing::Values(
        SortCase{"RaceLaterCrossingStandsBehindAndMoreLapsLead",
                 1,
                 {{61000, 0, 0, 5}, {60500, 0, 0, 5}, {70000, 0, 0, 6}},
                 {},
                 {2, 1, 0, 3}},
        SortCase{"RaceCarWithoutCrossingFallsBehindSameLaps",
                 1,
                 {{0, 0, 0, 3}, {90000, 0, 0, 3}, {80000, 0, 0, 2}},
                 {},
                 {1, 0, 2, 3}},
        SortCase{"RaceTiesKeepTheirOrder",
                 1,
                 {{50000, 0, 0, 4}, {50000, 0, 0, 4}, {50000, 0, 0, 4}},
                 {2, 0, 1},
                 {2, 0, 1, 3}},
        SortCase{"RaceEmptyCarsKeepSlotOrder", 1, {}, {}, {0, 1, 2, 3, 4}},
        SortCase{"TrainingBestLapFirstWithoutBestLast",
                 0,
                 {{0, 0, 0, 0}, {0, 0, 92000, 0}, {0, 0, 91500, 0}},
                 {},
                 {2, 1, 0, 3}},
        SortCase{"TrainingTiesKeepTheirOrder",
                 0,
                 {{0, 0, 91000, 0}, {0, 0, 91000, 0}, {0, 0, 90000, 0}},
                 {1, 0, 2},
                 {2, 1, 0, 3}},
        SortCase{"TrainingIgnoresLaps",
                 0,
                 {{0, 0, 95000, 9}, {0, 0, 94000, 1}, {0, 0, 0, 20}},
                 {},
                 {1, 0, 2, 3}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// All 32 cars have 1 lap with rising crossings; giving slot 31 a second lap must carry it from the
// last position to the front while the other 31 keep their slot order one place down.
TEST(SortOrder, BubblesALastPlacedCarAllTheWayToTheFront) {
  RaceOrder ro;
  ro.resetOrder(1);
  for (int s = 0; s < kSlots; ++s) ro.standings[s] = {static_cast<uint32_t>(10000 + s), 0, 0, 1};
  ro.standings[31].laps = 2;
  ro.sortOrder();
  EXPECT_EQ(ro.order[0], 31);
  for (int p = 1; p < kSlots; ++p) EXPECT_EQ(ro.order[p], p - 1);
}

// A reset shows up as slot 9 zeroed and the identity order restored; a plain update leaves both
// alone.
struct RecordCase {
  const char* name;
  uint8_t startMode;
  TimingRecord rec;
  uint8_t expectedMode;
  bool othersCleared;   // slot 9's earlier data was wiped
  int slot;             // slot that receives data, -1 for none
  CarStanding expected; // that slot afterwards
};

class ApplyTimingRecord : public ::testing::TestWithParam<RecordCase> {};

// Slots 9 and 3 start with `previous` and positions 0 and 9 are swapped. Examples: 0x63 & 0x1F is
// 3, so bits 5 and 6 do not move the slot; 0xBF has bits 0..6 equal to 0x3F, which is not a reset,
// so it is a race record for slot 31.
TEST_P(ApplyTimingRecord, UpdatesOrResets) {
  const RecordCase& c = GetParam();
  RaceOrder ro;
  ro.resetOrder(c.startMode);
  const CarStanding previous{11111, 22222, 33333, 7};
  ro.standings[9] = previous;
  ro.standings[3] = previous;
  ro.order[0] = 9;
  ro.order[9] = 0;
  ro.applyTimingRecord(c.rec);
  EXPECT_EQ(ro.mode, c.expectedMode);
  const CarStanding& other = ro.standings[9];
  if (c.othersCleared) {
    EXPECT_EQ(other.laps, 0u);
    EXPECT_EQ(other.lastCrossing, 0u);
    EXPECT_EQ(other.bestLap, 0u);
    EXPECT_EQ(other.lastLap, 0u);
    EXPECT_TRUE(isIdentityOrder(ro));
  } else {
    EXPECT_EQ(other.laps, previous.laps);
    EXPECT_EQ(other.bestLap, previous.bestLap);
    EXPECT_EQ(ro.order[0], 9);  // applying never re-orders
  }
  if (c.slot >= 0) {
    const CarStanding& s = ro.standings[c.slot];
    EXPECT_EQ(s.lastCrossing, c.expected.lastCrossing);
    EXPECT_EQ(s.lastLap, c.expected.lastLap);
    EXPECT_EQ(s.bestLap, c.expected.bestLap);
    EXPECT_EQ(s.laps, c.expected.laps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTimingRecord,
    ::testing::Values(
        // Race record in a race: lastCrossing = A, bestLap = B, lastLap kept.
        RecordCase{"RaceRecord", 1, record(0x83, 12, 0x01020304, 90500), 1, false, 3,
                   {0x01020304, 22222, 90500, 12}},
        // Training record in training: bestLap = A, lastLap = B, lastCrossing kept.
        RecordCase{"TrainingRecord", 0, record(0x03, 4, 91000, 93000), 0, false, 3, {11111, 93000, 91000, 4}},
        // Slot from bits 0..4 only; bits 5 and 6 do not move it.
        RecordCase{"SlotIsFiveBits", 0, record(0x63, 2, 1, 2), 0, false, 3, {11111, 2, 1, 2}},
        // The other session kind starts afresh before the record is applied.
        RecordCase{"RaceRecordWhileTraining", 0, record(0x83, 1, 5000, 0), 1, true, 3, {5000, 0, 0, 1}},
        RecordCase{"TrainingRecordWhileRacing", 1, record(0x03, 0, 91000, 91000), 0, true, 3, {0, 91000, 91000, 0}},
        // Reset records: bits 0..6 set and laps 0xFF; bit 7 picks the mode; no car data.
        RecordCase{"ResetToRace", 0, record(0xFF, 0xFF, 1234, 5678), 1, true, 31, {0, 0, 0, 0}},
        RecordCase{"ResetToTraining", 1, record(0x7F, 0xFF, 1234, 5678), 0, true, 31, {0, 0, 0, 0}},
        // Not a reset: laps 0xFE, or bits 0..6 not all set.
        RecordCase{"AlmostResetLaps", 1, record(0xFF, 0xFE, 1, 2), 1, false, 31, {1, 0, 2, 0xFE}},
        RecordCase{"AlmostResetBits", 1, record(0xBF, 0xFF, 1, 2), 1, false, 31, {1, 0, 2, 0xFF}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Slots 32, 255 and 0xFFFF lie outside the 32 slots, so clearCar must leave every other slot at 4
// laps.
TEST(RaceOrder, ClearCarZeroesOneSlotAndIgnoresSlotsOutOfRange) {
  RaceOrder ro;
  for (auto& s : ro.standings) s = {1, 2, 3, 4};
  ro.clearCar(5);
  EXPECT_EQ(ro.standings[5].laps, 0u);
  EXPECT_EQ(ro.standings[5].bestLap, 0u);
  EXPECT_EQ(ro.standings[5].lastCrossing, 0u);
  EXPECT_EQ(ro.standings[5].lastLap, 0u);
  EXPECT_EQ(ro.standings[4].laps, 4u);
  EXPECT_EQ(ro.standings[6].laps, 4u);
  for (uint16_t slot : {uint16_t{32}, uint16_t{255}, uint16_t{0xFFFF}}) ro.clearCar(slot);
  for (int s = 0; s < kSlots; ++s) {
    if (s == 5) continue;
    EXPECT_EQ(ro.standings[s].laps, 4u) << s;
  }
}

// --- advanceTo ---

std::unique_ptr<Driver> driverWith(std::initializer_list<uint32_t> training, std::initializer_list<uint32_t> race) {
  // Writes kCrossingEnd after the last listed crossing only while the table has room, so a list of
  // kCrossingTableSize entries fills the table without an end mark.
  auto d = initDriver(DriverEntry{});
  size_t i = 0;
  for (uint32_t e : training) d->trainingCrossings[i++] = e;
  if (i < kCrossingTableSize) d->trainingCrossings[i] = kCrossingEnd;
  i = 0;
  for (uint32_t e : race) d->raceCrossings[i++] = e;
  if (i < kCrossingTableSize) d->raceCrossings[i] = kCrossingEnd;
  return d;
}

// The flag bit is masked off the crossing time (61000 is reported), and a crossing at exactly t
// counts. The lap from 61000 to 120000 is 59000; it becomes the best lap because the flagged lap
// set none.
TEST(AdvanceTo, FlaggedLapGivesNoTimeAndNoBest) {
  DriverSlots drivers;
  drivers[0] = driverWith({}, {1000, 61000 | kCrossingInvalidLap, 120000});
  RaceOrder ro;
  ro.resetOrder(1);

  struct Step {
    uint32_t t;
    uint32_t laps, lastCrossing, lastLap, bestLap;
  } steps[] = {
      {999, 0, 0, 0, 0},                  // below the first crossing: nothing
      {1000, 1, 1000, 0, 0},              // first crossing counts a lap without a time
      {61000, 2, 61000, kInvalidLap, 0},  // flagged lap: invalid mark, no best
      {130000, 3, 120000, 59000, 59000},
      {4000000, 3, 120000, 59000, 59000},  // the end mark stops it
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.t);
    ro.advanceTo(s.t, drivers);
    EXPECT_EQ(ro.standings[0].laps, s.laps);
    EXPECT_EQ(ro.standings[0].lastCrossing, s.lastCrossing);
    EXPECT_EQ(ro.standings[0].lastLap, s.lastLap);
    EXPECT_EQ(ro.standings[0].bestLap, s.bestLap);
  }
}

// One call that reaches 130000 must end in the same state as the step-by-step walk above.
TEST(AdvanceTo, ConsumesSeveralCrossingsInOneCall) {
  DriverSlots drivers;
  drivers[0] = driverWith({}, {1000, 61000 | kCrossingInvalidLap, 120000});
  RaceOrder ro;
  ro.resetOrder(1);
  ro.advanceTo(130000, drivers);
  EXPECT_EQ(ro.standings[0].laps, 3u);
  EXPECT_EQ(ro.standings[0].lastLap, 59000u);
  EXPECT_EQ(ro.standings[0].bestLap, 59000u);
}

// The race table's first crossing is at 3000, so 2999 changes nothing; the training table is not
// read in race mode, and no repaint is requested when nothing changed.
TEST(AdvanceTo, BelowTheFirstCrossingChangesNothing) {
  RecordingHost host;
  DriverSlots drivers;
  drivers[2] = driverWith({5000, 70000}, {3000});
  RaceOrder ro(&host);
  ro.resetOrder(1);
  const int before = host.standingsInvalidations;
  ro.advanceTo(2999, drivers);
  EXPECT_TRUE(allZero(ro));
  EXPECT_TRUE(isIdentityOrder(ro));
  EXPECT_EQ(host.standingsInvalidations, before);
}

// A default-built RaceOrder is in training, so only trainingCrossings count: 0, 95000, 186000 and
// 279000 give 4 laps, with lap times 91000 and then 93000. Slot 0 has no driver and stays empty.
TEST(AdvanceTo, UsesTheTableOfTheModeAndKeepsTheBestLap) {
  DriverSlots drivers;
  drivers[1] = driverWith({0, 95000, 186000, 279000}, {1000});
  RaceOrder ro;  // training
  ro.advanceTo(300000, drivers);
  const CarStanding& s = ro.standings[1];
  EXPECT_EQ(s.laps, 4u);
  // A crossing at 0 counts as none for the next lap time: 95 s gives no time, then 91 s and 93 s.
  EXPECT_EQ(s.lastLap, 93000u);
  EXPECT_EQ(s.bestLap, 91000u);
  EXPECT_EQ(ro.standings[0].laps, 0u);
}

// At 125000, slot 5 has 3 laps and leads. Slots 1 and 0 have 2 laps each, and 1 crossed first
// (61000 before 62000). Slot 2 has no driver and follows. Three cars crossing still cost only one
// repaint.
TEST(AdvanceTo, RanksCarsThatCrossInTheSameCallAndRepaintsOnce) {
  RecordingHost host;
  DriverSlots drivers;
  drivers[0] = driverWith({}, {2000, 62000});
  drivers[1] = driverWith({}, {1500, 61000});
  drivers[5] = driverWith({}, {1800, 61500, 120000});
  RaceOrder ro(&host);
  ro.resetOrder(1);
  const int before = host.standingsInvalidations;
  ro.advanceTo(125000, drivers);
  EXPECT_EQ(orderPrefix(ro, 4), (std::vector<int>{5, 1, 0, 2}));
  EXPECT_EQ(host.standingsInvalidations, before + 1);
}

// Crossings 1000, 2000, … each give 1000 ms laps, so the best lap is 1000 and the last crossing is
// 1000 times the table size; a second call must find nothing more to consume.
TEST(AdvanceTo, AFullTableWithoutEndMarkStopsAtItsEnd) {
  DriverSlots drivers;
  drivers[0] = initDriver(DriverEntry{});
  for (int i = 0; i < kCrossingTableSize; ++i) drivers[0]->raceCrossings[i] = 1000u * (i + 1);
  RaceOrder ro;
  ro.resetOrder(1);
  ro.advanceTo(0xFFFFFFFF, drivers);
  EXPECT_EQ(ro.standings[0].laps, static_cast<uint32_t>(kCrossingTableSize));
  EXPECT_EQ(ro.standings[0].lastCrossing, 130000u);
  EXPECT_EQ(ro.standings[0].bestLap, 1000u);
  ro.advanceTo(0xFFFFFFFF, drivers);  // again: still nothing read beyond the table
  EXPECT_EQ(ro.standings[0].laps, static_cast<uint32_t>(kCrossingTableSize));
}

// A lap count larger than the table (here 200 against one crossing) must be left as it is, not
// used to index the table.
TEST(AdvanceTo, LapsSetFromOutsideBeyondTheTableAreSafe) {
  DriverSlots drivers;
  drivers[0] = driverWith({}, {1000});
  RaceOrder ro;
  ro.resetOrder(1);
  ro.standings[0].laps = 200;  // e.g. left by live records
  ro.advanceTo(0xFFFFFFFF, drivers);
  EXPECT_EQ(ro.standings[0].laps, 200u);
}

}  // namespace
