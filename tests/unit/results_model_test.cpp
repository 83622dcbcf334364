// The results model over replays with known crossings (written by the project's replay writer and
// read by the ReplayPlayer), and its agreement with the standings' race order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "support/replay_fixture.h"

namespace {

using fixture::ReplayBytes;

constexpr uint32_t kInv = kCrossingInvalidLap;

struct CarPlan {
  fixture::DriverPlan driver;
  std::vector<uint32_t> training;  // empty: no crossing chunk
  std::vector<uint32_t> race;
};

// Slot 3 leads the race; 7 finishes on the same lap 3 s later; 12 has two invalid laps; 5 (the
// 16-character name) and 1 are a lap down with 5 ahead on its earlier crossing; 9 retires after two
// crossings; 20 never crosses. In training 9 and 3 tie on 61 s and 9 got there first.
const std::vector<CarPlan> kMeeting = {
    {{"Ada", "Lind", 0, 3}, {5000, 70000, 131000}, {1000, 61000, 121000, 181000}},
    {{"Bo", "Kern", 4, 7}, {6000, 66000}, {1500, 62000, 123500, 184000}},
    {{"Cy", "Moss", 1, 1}, {}, {2000, 90000, 178000}},
    {{"Xavo", "Vandersteenhoven", 2, 5}, {}, {1200, 61500, 122000}},
    {{"Dag", "Roe", 3, 9}, {8000, 69000}, {2500, 63000}},
    {{"Eli", "Pax", 5, 12}, {7000, 68000 | kInv}, {3000, 64000 | kInv, 125000, 186000 | kInv}},
    {{"", "Nolap", 6, 20}, {}, {}},
};

ReplayBytes meetingBytes(const std::vector<CarPlan>& cars, int blocks) {
  std::vector<fixture::DriverPlan> drivers;
  for (const CarPlan& c : cars) drivers.push_back(c.driver);
  ReplayBytes bytes = ReplayBytes::standard(drivers);
  for (int block = 0; block < blocks; ++block) {
    bytes.lapBlock();
    for (const CarPlan& c : cars) {
      const auto& table = block == 0 ? c.training : c.race;
      if (!table.empty()) bytes.crossings(c.driver.slot, table);
    }
  }
  bytes.frameStream();
  return bytes;
}

struct Loaded {
  Loaded(const std::vector<CarPlan>& cars, int blocks) {
    const std::string path = folder.file("meeting.rpy");
    EXPECT_TRUE(fixture::writeFile(path, meetingBytes(cars, blocks).bytes));
    player = std::make_unique<ReplayPlayer>(path.c_str(), "", host, clock);
    results.loadFromDrivers(player->drivers);
  }
  fixture::TempFolder folder{"results_model"};
  RecordingHost host;
  FakeClock clock{1000};
  std::unique_ptr<ReplayPlayer> player;
  Results results;
};

struct RowExpect {
  uint8_t slot;
  GapKind gap;
  uint32_t gapMs;
  uint32_t gapLaps;
  uint32_t laps;
  uint32_t bestLap;
};

void expectRows(const SessionResults& s, const std::vector<RowExpect>& rows) {
  ASSERT_EQ(s.rowCount, static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const ClassifiedCar& row = s.rows[i];
    // A training car without a valid lap has no place.
    const bool placed = s.kind == SessionKind::Race || rows[i].gap != GapKind::None;
    EXPECT_EQ(row.position, placed ? i + 1 : 0u);
    EXPECT_EQ(row.slot, rows[i].slot);
    EXPECT_EQ(row.gap, rows[i].gap);
    EXPECT_EQ(row.gapMs, rows[i].gapMs);
    EXPECT_EQ(row.gapLaps, rows[i].gapLaps);
    EXPECT_EQ(s.cars[row.slot].standing.laps, rows[i].laps);
    EXPECT_EQ(s.cars[row.slot].laps.size(), rows[i].laps);
    EXPECT_EQ(s.cars[row.slot].standing.bestLap, rows[i].bestLap);
  }
}

TEST(ResultsModel, TheRaceIsClassifiedByLapsThenByTheLastCrossing) {
  Loaded m(kMeeting, 2);
  expectRows(m.results.session(SessionKind::Race), {
                                                       {3, GapKind::Leader, 0, 0, 4, 60000},
                                                       {7, GapKind::Time, 3000, 0, 4, 60500},
                                                       {12, GapKind::Time, 5000, 0, 4, 61000},
                                                       {5, GapKind::Laps, 0, 1, 3, 60300},
                                                       {1, GapKind::Laps, 0, 1, 3, 88000},
                                                       {9, GapKind::Laps, 0, 2, 2, 60500},
                                                       {20, GapKind::None, 0, 0, 0, 0},
                                                   });
}

TEST(ResultsModel, TrainingIsClassifiedByBestValidLapAndTiesKeepTheirEarlierOrder) {
  Loaded m(kMeeting, 2);
  // 12 crossed twice but its only lap was invalid: no best lap, listed with those without one,
  // ahead of them for its laps; the others by name: C.Moss, Nolap, X.Vandersteenhoven.
  expectRows(m.results.session(SessionKind::Training), {
                                                           {7, GapKind::Leader, 0, 0, 2, 60000},
                                                           {9, GapKind::Time, 1000, 0, 2, 61000},
                                                           {3, GapKind::Time, 1000, 0, 3, 61000},
                                                           {12, GapKind::None, 0, 0, 2, 0},
                                                           {1, GapKind::None, 0, 0, 0, 0},
                                                           {20, GapKind::None, 0, 0, 0, 0},
                                                           {5, GapKind::None, 0, 0, 0, 0},
                                                       });
}

TEST(ResultsModel, EachLapKeepsItsCrossingTimeAndValidity) {
  Loaded m(kMeeting, 2);
  const auto& laps = m.results.session(SessionKind::Race).cars[12].laps;
  ASSERT_EQ(laps.size(), 4u);
  const LapResult expected[] = {{3000, 0, true}, {64000, kInvalidLap, true}, {125000, 61000, true},
                                {186000, kInvalidLap, true}};
  for (size_t i = 0; i < laps.size(); ++i) {
    EXPECT_EQ(laps[i].crossingMs, expected[i].crossingMs) << i;
    EXPECT_EQ(laps[i].timeMs, expected[i].timeMs) << i;
    EXPECT_TRUE(laps[i].crossingKnown) << i;
  }
  EXPECT_FALSE(laps[0].valid());
  EXPECT_FALSE(laps[1].valid());
  EXPECT_TRUE(laps[2].valid());
  EXPECT_EQ(m.results.session(SessionKind::Race).cars[12].standing.lastLap, kInvalidLap);
  EXPECT_EQ(std::string(m.player->drivers[5]->displayName), "X.Vandersteenhoven");
}

TEST(ResultsModel, OneLapBlockGivesBothSessionsTheSameCrossingsAndNoneGivesNoLaps) {
  Loaded one(kMeeting, 1);
  const SessionResults& training = one.results.session(SessionKind::Training);
  const SessionResults& race = one.results.session(SessionKind::Race);
  for (int slot = 0; slot < kSlots; ++slot) {
    ASSERT_EQ(training.cars[slot].laps.size(), race.cars[slot].laps.size()) << slot;
    for (size_t i = 0; i < race.cars[slot].laps.size(); ++i)
      EXPECT_EQ(training.cars[slot].laps[i].timeMs, race.cars[slot].laps[i].timeMs);
  }
  EXPECT_EQ(race.cars[3].standing.laps, 3u);
  EXPECT_FALSE(race.empty());

  Loaded none(kMeeting, 0);
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    const SessionResults& s = none.results.session(kind);
    EXPECT_TRUE(s.empty());
    ASSERT_EQ(s.rowCount, 7);
    for (int i = 0; i < s.rowCount; ++i) EXPECT_EQ(s.rows[i].gap, GapKind::None);
    // Untimed cars stand in slot order in the race, by name (A.Lind first) in training.
    EXPECT_EQ(s.rows[0].slot, kind == SessionKind::Race ? 1 : 3);
  }
}

// The standings of a session played in 10 ms steps past the last crossing, against the results.
void expectAgreement(const Results& results, SessionKind kind, const DriverSlots& drivers, uint32_t endMs) {
  RaceOrder order;
  order.resetOrder(kind == SessionKind::Race ? 1 : 0);
  for (uint32_t t = 0; t <= endMs; t += 10) order.advanceTo(t, drivers);
  const SessionResults& s = results.session(kind);
  // The results keep the standings' order; their rows follow it, except that in training the cars
  // without a valid lap (the tail of the order) are listed by laps and name instead.
  int row = 0, place = 0;
  for (int p = 0; p < kSlots; ++p) {
    const uint8_t slot = order.order[p];
    if (!drivers[slot]) continue;
    while (!drivers[s.order[place]]) ++place;
    EXPECT_EQ(s.order[place++], slot) << "place " << place;
    ASSERT_LT(row, s.rowCount);
    if (s.rows[row].position != 0) {
      EXPECT_EQ(s.rows[row].slot, slot) << "position " << row + 1;
    }
    ++row;
    EXPECT_EQ(s.cars[slot].standing.laps, order.standings[slot].laps) << slot;
    EXPECT_EQ(s.cars[slot].standing.lastCrossing, order.standings[slot].lastCrossing) << slot;
    EXPECT_EQ(s.cars[slot].standing.bestLap, order.standings[slot].bestLap) << slot;
    EXPECT_EQ(s.cars[slot].standing.lastLap, order.standings[slot].lastLap) << slot;
  }
  EXPECT_EQ(row, s.rowCount);
}

TEST(ResultsModel, AgreesWithTheStandingsAtTheEndOfEachSession) {
  // Besides the meeting above: two cars crossing in the same millisecond every lap, and a car whose
  // first crossing is at time 0 (no lap time from the next one).
  std::vector<CarPlan> cars = kMeeting;
  cars.push_back({{"Fa", "Twin", 0, 30}, {4000, 65000}, {1000, 61000, 121000, 181000}});
  cars.push_back({{"Go", "Twin", 0, 0}, {4000, 65000}, {1000, 61000, 121000, 181000}});
  cars.push_back({{"Ha", "Zero", 0, 25}, {0, 61000, 120000}, {0, 70000}});
  Loaded m(cars, 2);
  expectAgreement(m.results, SessionKind::Race, m.player->drivers, 200000);
  expectAgreement(m.results, SessionKind::Training, m.player->drivers, 200000);
}

TimingRecord record(bool race, uint8_t slot, uint8_t laps, uint32_t a, uint32_t b) {
  TimingRecord r;
  r.bytes[0] = static_cast<uint8_t>(slot | (race ? 0x80 : 0));
  r.bytes[1] = laps;
  for (int i = 0; i < 4; ++i) {
    r.bytes[2 + i] = static_cast<uint8_t>(a >> (8 * i));
    r.bytes[6 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  return r;
}

DriverSlots liveDrivers(std::initializer_list<uint32_t> slots) {
  DriverSlots drivers;
  for (uint32_t slot : slots) {
    DriverEntry entry;
    entry.slot = slot;
    drivers[slot] = initDriver(entry);
  }
  return drivers;
}

TEST(ResultsModel, LiveRecordsGrowTheLapsOfTheirSession) {
  const DriverSlots drivers = liveDrivers({2, 4});
  Results r;
  r.setPresent(drivers);
  const TimingRecord training[] = {
      record(false, 2, 1, 0, 0),              // first crossing: a lap without a time
      record(false, 2, 2, 61000, 61000),      // a timed lap
      record(false, 2, 3, 61000, kInvalidLap),  // an invalid lap
      record(false, 4, 2, 60000, 60000),      // the first record of car 4 already says two laps
  };
  for (const auto& rec : training) r.apply(rec);
  const SessionResults& t = r.session(SessionKind::Training);
  ASSERT_EQ(t.cars[2].laps.size(), 3u);
  EXPECT_EQ(t.cars[2].laps[0].timeMs, 0u);
  EXPECT_EQ(t.cars[2].laps[1].timeMs, 61000u);
  EXPECT_EQ(t.cars[2].laps[2].timeMs, kInvalidLap);
  EXPECT_FALSE(t.cars[2].laps[1].crossingKnown);
  ASSERT_EQ(t.cars[4].laps.size(), 2u);
  EXPECT_EQ(t.cars[4].laps[0].timeMs, 0u);  // the lap no record told of
  EXPECT_EQ(t.cars[4].laps[1].timeMs, 60000u);
  ASSERT_EQ(t.rowCount, 2);
  EXPECT_EQ(t.rows[0].slot, 4);
  EXPECT_EQ(t.rows[1].slot, 2);
  EXPECT_EQ(t.rows[1].gapMs, 1000u);

  // The race begins: training stays; a repeated record changes no laps; fewer laps start over.
  const TimingRecord race[] = {
      record(true, 2, 1, 1000, 0), record(true, 4, 1, 1400, 0), record(true, 2, 2, 62000, 61000),
      record(true, 2, 2, 62000, 61000), record(true, 4, 3, 130000, 60000),
  };
  for (const auto& rec : race) r.apply(rec);
  const SessionResults& rc = r.session(SessionKind::Race);
  ASSERT_EQ(rc.cars[2].laps.size(), 2u);
  EXPECT_EQ(rc.cars[2].laps[1].crossingMs, 62000u);
  EXPECT_EQ(rc.cars[2].laps[1].timeMs, 61000u);
  EXPECT_EQ(rc.cars[4].laps.size(), 3u);
  EXPECT_EQ(rc.cars[4].laps[2].timeMs, 0u);  // a lap was skipped: the time is not known
  EXPECT_EQ(rc.rows[0].slot, 4);
  EXPECT_EQ(rc.rows[1].gap, GapKind::Laps);
  EXPECT_EQ(t.cars[2].laps.size(), 3u);

  r.apply(record(true, 4, 1, 2000, 0));
  EXPECT_EQ(rc.cars[4].laps.size(), 1u);
  EXPECT_EQ(rc.rows[0].slot, 2);

  // A race reset clears the race only; training after a race starts a new meeting.
  TimingRecord reset;
  reset.bytes[0] = 0xFF;
  reset.bytes[1] = 0xFF;
  r.apply(reset);
  EXPECT_TRUE(rc.empty());
  EXPECT_FALSE(t.empty());
  r.apply(record(true, 2, 1, 1000, 0));
  r.apply(record(false, 4, 1, 0, 0));
  EXPECT_TRUE(rc.empty());
  EXPECT_EQ(t.cars[2].laps.size(), 0u);
  EXPECT_EQ(t.cars[4].laps.size(), 1u);

  r.clearCar(4 + 256);  // no such slot: nothing changes
  EXPECT_FALSE(t.empty());
  r.clearCar(4);
  EXPECT_TRUE(t.empty());
}

}  // namespace
