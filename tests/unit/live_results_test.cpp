// A live session's results: its tick hands the timing records to them as to the standings, a new
// driver in a slot starts that slot afresh, and the race sources show them for the session. The
// session is idle (no connection); frames are dispatched into its inbox as the receive thread would.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "app/race_sources.h"
#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "results/results.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;

constexpr uint8_t kRace = 0x80;

Bytes reset(bool race) { return live::timingRecord(race ? 0xFF : 0x7F, 0xFF, 0, 0); }

class LiveResults : public ::testing::Test {
 protected:
  void SetUp() override {
    sources.currentLive = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 32001, ""});
    session = sources.currentLive.get();
  }
  void send(uint8_t type, const Bytes& payload) {
    const Bytes f = live::frame(type, payload);
    dispatchFrame(session->inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs());
  }
  void tick() {
    clock.advance(10);
    stepSource(sources);
  }
  const SessionResults& race() const { return currentResults(sources)->session(SessionKind::Race); }
  const SessionResults& training() const { return currentResults(sources)->session(SessionKind::Training); }
  std::vector<int> rowSlots(const SessionResults& s) const {
    std::vector<int> slots;
    for (int i = 0; i < s.rowCount; ++i) slots.push_back(s.rows[i].slot);
    return slots;
  }
  // Two named drivers, 2 and 5, with two training laps each and a race lap each.
  void meeting() {
    send(4, live::driverItem("Ann", "Lind", 0, 2) + live::driverItem("Bo", "Kern", 4, 5));
    send(7, live::timingRecord(2, 1, 0, 0) + live::timingRecord(2, 2, 61000, 61000) + live::timingRecord(5, 1, 0, 0) +
                live::timingRecord(5, 2, 60500, 60500));
    tick();
    send(7, live::timingRecord(kRace | 2, 1, 1000, 0) + live::timingRecord(kRace | 5, 1, 1300, 0) +
                live::timingRecord(kRace | 2, 2, 62000, 61000));
    tick();
  }

  NullNet net;
  FakeClock clock{5000};
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, "", delay};
  RaceSources sources;
  LiveSession* session = nullptr;
};

TEST_F(LiveResults, GrowWithTheRecordsAndListOnlyTheDriversTheServerNamed) {
  ASSERT_NE(currentResults(sources), nullptr) << "made with the session";
  EXPECT_EQ(currentResults(sources), session->results.get());
  EXPECT_EQ(currentDrivers(sources), &session->drivers);
  EXPECT_EQ(race().rowCount, 0) << "the 32 placeholders are no cars";

  // A record of a slot nobody was named for yet counts, but the car is listed only once named.
  send(7, live::timingRecord(9, 1, 0, 0));
  tick();
  EXPECT_EQ(training().cars[9].laps.size(), 1u);
  EXPECT_EQ(training().rowCount, 0);

  const uint32_t before = currentResults(sources)->changes();
  meeting();
  EXPECT_GT(currentResults(sources)->changes(), before);
  EXPECT_EQ(rowSlots(training()), (std::vector<int>{5, 2})) << "by best lap";
  EXPECT_EQ(training().cars[2].laps.size(), 2u);
  EXPECT_EQ(training().cars[2].laps[1].timeMs, 61000u);
  EXPECT_EQ(rowSlots(race()), (std::vector<int>{2, 5})) << "by laps";
  EXPECT_EQ(race().cars[2].laps[1].timeMs, 61000u);
  EXPECT_EQ(race().rows[1].gap, GapKind::Laps);

  // The standings took the same records: the two orders agree.
  for (int p = 0; p < 2; ++p) EXPECT_EQ(session->raceOrder.order[p], race().order[p]) << "place " << p;

  send(4, live::driverItem("Cy", "Moe", 1, 9));
  tick();
  EXPECT_EQ(rowSlots(training()), (std::vector<int>{5, 2, 9})) << "named now, without a timed lap yet";
  EXPECT_EQ(training().cars[9].laps.size(), 0u) << "a new driver starts afresh";
}

// Which session a reset record clears, and what stays.
TEST_F(LiveResults, AResetRecordClearsItsSession) {
  struct Case {
    bool raceReset;
    size_t trainingLaps;  // car 2's laps after the reset
    size_t raceLaps;
  } cases[] = {{true, 2, 0}, {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raceReset ? "race reset" : "training reset");
    SetUp();
    meeting();
    ASSERT_EQ(training().cars[2].laps.size(), 2u);
    ASSERT_EQ(race().cars[2].laps.size(), 2u);
    send(7, reset(c.raceReset));
    tick();
    EXPECT_EQ(training().cars[2].laps.size(), c.trainingLaps);
    EXPECT_EQ(race().cars[2].laps.size(), c.raceLaps);
    EXPECT_EQ(race().cars[5].laps.size(), 0u);
    EXPECT_EQ(race().rowCount, 2) << "the drivers stay listed";
  }
}

TEST_F(LiveResults, ANewDriverInASlotClearsItsLapsInBothSessions) {
  meeting();
  send(4, live::driverItem("Di", "Nor", 3, 2));
  tick();
  EXPECT_EQ(session->newDriverSlots(), 1u << 2);
  EXPECT_TRUE(training().cars[2].laps.empty());
  EXPECT_TRUE(race().cars[2].laps.empty());
  EXPECT_EQ(training().cars[5].laps.size(), 2u) << "the other car keeps its laps";
  EXPECT_EQ(race().cars[5].laps.size(), 1u);
  EXPECT_EQ(rowSlots(race()), (std::vector<int>{5, 2}));
  tick();
  EXPECT_EQ(session->newDriverSlots(), 0u) << "only the tick that took the entry";

  // The new driver's records grow the slot again.
  send(7, live::timingRecord(kRace | 2, 1, 70000, 0));
  tick();
  EXPECT_EQ(race().cars[2].laps.size(), 1u);
}

// The sectors window finds the live race's growing traces, with nothing to wait for.
TEST_F(LiveResults, TheLapTracesOfTheLiveRaceAreTheCurrentLapAnalysis) {
  ASSERT_NE(session->laps, nullptr) << "made with the session";
  uint32_t progress = 0;
  EXPECT_TRUE(lapAnalysisStarted(sources));
  EXPECT_EQ(currentLapAnalysis(sources, progress), &session->laps->analysis());
  EXPECT_EQ(progress, 1000u);
  closeSources(sources);
  EXPECT_FALSE(lapAnalysisStarted(sources));
  EXPECT_EQ(currentLapAnalysis(sources, progress), nullptr);
}

TEST_F(LiveResults, GoWithTheSession) {
  meeting();
  const uint32_t generation = sources.resultsGeneration;
  closeSources(sources);
  EXPECT_EQ(currentResults(sources), nullptr);
  EXPECT_NE(sources.resultsGeneration, generation);
}

}  // namespace
