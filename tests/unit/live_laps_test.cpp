// Lap traces of a live race: grown by the live tick from the shown positions and the race records.
// First a car driven frame by frame at a constant speed (the sector times are known in advance, and
// the tick is counted against the heap), then the demo race server over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "live/live_session.h"
#include "live_demo_server_client.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/posix/posix_net.h"
#include "platform/recording.h"
#include "results/lap_analysis.h"
#include "support/heap_count.h"
#include "support/replay_fixture.h"
#include "writers/live_frames.h"
#include "writers/zem_writer.h"


namespace {

using live::operator+;

constexpr uint8_t kRace = 0x80;
// An oval of about 177,000 race-data units a lap.
const char kOvalLayout[] = "S400000 L180r150000 S400000 L180r150000";

std::string installOval(const fixture::TempFolder& folder) {
  zem::InstallOptions o;
  o.trackName = "oval";
  o.layout = kOvalLayout;
  o.lateralReference = 6000;
  uint32_t length = 0;
  std::string error;
  const std::string zem = folder.path().string() + "/zem";
  EXPECT_TRUE(zem::installTrack(zem, o, length, error)) << error;
  return zem;
}

// What every complete live trace must agree with: the race records' lap time, sectors that add up
// to it, and samples that only go forward from 0 to the lap time.
void expectTracesMatchTheRecords(const LapAnalysis& analysis, const Results& results, int& complete) {
  complete = 0;
  const SessionResults& race = results.session(SessionKind::Race);
  for (const LapTrace& t : analysis.traces()) {
    if (!t.complete) continue;
    ++complete;
    SCOPED_TRACE("slot " + std::to_string(t.slot) + " lap " + std::to_string(t.lap));
    EXPECT_EQ(t.session, SessionKind::Race);
    const auto& laps = race.cars[t.slot].laps;
    ASSERT_LT(size_t{t.lap} - 1, laps.size());
    const LapResult& lap = laps[t.lap - 1];
    EXPECT_TRUE(lap.valid());
    EXPECT_EQ(t.timeMs(), lap.timeMs) << "the records' lap time";
    EXPECT_EQ(t.endMs, lap.crossingMs);
    EXPECT_TRUE(t.valid);
    const SectorTimes s = analysis.sectors(t);
    ASSERT_EQ(s.known, 3);
    EXPECT_EQ(s.ms[0] + s.ms[1] + s.ms[2], t.timeMs());
    EXPECT_EQ(analysis.sampleMs(t, 0), 0.0f);
    EXPECT_EQ(analysis.sampleMs(t, lap_analysis::kTraceSteps), static_cast<float>(t.timeMs()));
    for (int k = 1; k < lap_analysis::kTraceSamples; ++k)
      ASSERT_GE(analysis.sampleMs(t, k), analysis.sampleMs(t, k - 1)) << "sample " << k;
  }
}

// One car at a constant speed: a lap of 20 s, crossings at 2.5 s + 20 s × n of session time; the
// server's clock runs 50 s ahead of the session's. Motion comes once a second, one second after its
// first sub-frame, as the demo server sends it; the records come at the crossings.
class LiveLapTraces : public ::testing::Test {
 protected:
  static constexpr uint32_t kLapMs = 20000;
  static constexpr uint32_t kFirstCrossingMs = 2500;
  static constexpr uint32_t kServerAheadMs = 50000;
  static constexpr uint32_t kLocalAheadMs = 7000;  // the local tick count against the server's

  void SetUp() override {
    zem = installOval(folder);
    env.zemFolder = zem.c_str();
    session = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 4000, ""});
    send(6, live::text("Oval"));
    send(5, live::text("oval") + live::text("cars67"));
    send(4, live::driverItem("Ann", "Lind", 0, 3));
    send(7, live::timingRecord(0xFF, 0xFF, 0, 0));  // the race starts
    session->liveTick();
    ASSERT_TRUE(session->track);
    ASSERT_NE(session->laps, nullptr);
    lapLength = lapLengthOf(session->track.get());
    ASSERT_GT(lapLength, 100000);
  }

  void send(uint8_t type, const live::Bytes& payload) {
    const live::Bytes f = live::frame(type, payload);
    dispatchFrame(session->inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs());
  }
  // The car's absolute motion code at a session time.
  live::Bytes carCode(int64_t sessionMs) const {
    const double distance = (sessionMs - static_cast<int64_t>(kFirstCrossingMs)) * lapLength / kLapMs;
    double along = std::fmod(distance, lapLength);
    if (along < 0) along += lapLength;
    const auto step = static_cast<uint32_t>(std::lround(along / 512)) & 0x1FFFF;
    const uint32_t word = 0x80000000u | step;
    return live::Bytes{static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                       static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
  }
  struct Due {
    uint32_t ms;
    live::Bytes frame;
  };
  // The frames of the race from session time `fromMs` to `toMs`, made before the ticks run, so that
  // these run without the test's own allocations.
  std::vector<Due> frames(uint32_t fromMs, uint32_t toMs) const {
    std::vector<Due> due;
    for (uint32_t ms = fromMs; ms < toMs; ms += 10) {
      // The record of a crossing, as it happens.
      if (ms >= kFirstCrossingMs && (ms - kFirstCrossingMs) % kLapMs == 0) {
        const uint32_t n = (ms - kFirstCrossingMs) / kLapMs;
        due.push_back({ms, live::frame(7, live::timingRecord(kRace | 3, static_cast<uint8_t>(n + 1), ms, n > 0 ? kLapMs : 0))});
      }
      // The motion of the second before.
      if (ms % 1000 == 0 && ms >= 1000) {
        const uint32_t first = ms - 1000;
        live::Bytes codes;
        for (uint32_t k = 0; k < 4; ++k) codes = codes + carCode(first + 250 * k);
        due.push_back({ms, live::frame(2, live::motionPayload(first + kServerAheadMs, 1u << 3, codes))});
      }
    }
    return due;
  }
  // Runs the race from session time `fromMs` to `toMs` in 10 ms ticks.
  void play(const std::vector<Due>& due, uint32_t fromMs, uint32_t toMs) {
    size_t next = 0;
    for (uint32_t ms = fromMs; ms < toMs; ms += 10) {
      clock.set(ms + kServerAheadMs + kLocalAheadMs);
      for (; next < due.size() && due[next].ms == ms; ++next)
        dispatchFrame(session->inbox(), due[next].frame.data(), static_cast<uint16_t>(due[next].frame.size()),
                      clock.tickMs());
      session->liveTick();
    }
  }
  void run(uint32_t fromMs, uint32_t toMs) { play(frames(fromMs, toMs), fromMs, toMs); }

  fixture::TempFolder folder{"live_laps"};
  std::string zem;
  NullNet net;
  FakeClock clock{kServerAheadMs + kLocalAheadMs};
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, nullptr, delay};
  std::unique_ptr<LiveSession> session;
  double lapLength = 0;
};

TEST_F(LiveLapTraces, GrowAsLapsCompleteWithTheRecordsLapTimesAndEvenSectors) {
  // Before any crossing the positions cannot be put on the session's clock: nothing is traced.
  run(0, kFirstCrossingMs);
  EXPECT_TRUE(session->drivers[3]->seen) << "the car is shown";
  EXPECT_FALSE(session->laps->sessionStartKnown());
  EXPECT_TRUE(session->laps->analysis().traces().empty());

  run(kFirstCrossingMs, kFirstCrossingMs + 4 * kLapMs + 3000);
  const LiveLapTracer& laps = *session->laps;
  ASSERT_TRUE(laps.sessionStartKnown());
  // The crossings the positions showed put the session's start within a position step (58 ms).
  EXPECT_NEAR(static_cast<double>(laps.sessionStartServerMs()), kServerAheadMs, 30);

  int complete = 0;
  expectTracesMatchTheRecords(laps.analysis(), *session->results, complete);
  EXPECT_EQ(complete, 4) << "laps 2 to 5";
  for (const LapTrace& t : laps.analysis().traces()) {
    if (!t.complete) continue;
    const SectorTimes s = laps.analysis().sectors(t);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.ms[j], kLapMs / 3.0, 60) << "lap " << t.lap << " sector " << j + 1;
    // Halfway along the lap the car is halfway through it.
    EXPECT_NEAR(laps.analysis().sampleMs(t, lap_analysis::kTraceSteps / 2), kLapMs / 2.0, 60);
  }
  const SessionSectors& sectors = laps.analysis().sessionSectors(SessionKind::Race);
  ASSERT_GE(sectors.cars[3].lastTrace, 0);
  EXPECT_EQ(laps.analysis().traces()[sectors.cars[3].lastTrace].lap, 5);
  EXPECT_EQ(sectors.bestTrace >= 0, true);
  EXPECT_NEAR(sectors.cars[3].idealMs, kLapMs, 90);

  // A new race starts the traces afresh.
  send(7, live::timingRecord(0xFF, 0xFF, 0, 0));
  session->liveTick();
  EXPECT_TRUE(session->laps->analysis().traces().empty());
  EXPECT_FALSE(session->laps->sessionStartKnown());
}

TEST_F(LiveLapTraces, TheTickDoesNotAllocateWhileLapsComplete) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  run(0, kFirstCrossingMs + kLapMs + 2000);
  const uint32_t revision = session->laps->analysis().revision();
  const uint32_t from = kFirstCrossingMs + kLapMs + 2000, to = kFirstCrossingMs + 3 * kLapMs + 3000;
  const std::vector<Due> due = frames(from, to);
  const long before = heapAllocations();
  play(due, from, to);
  EXPECT_EQ(heapAllocations() - before, 0);
  int complete = 0;
  expectTracesMatchTheRecords(session->laps->analysis(), *session->results, complete);
  EXPECT_GE(complete, 2) << "laps completed while counted";
  EXPECT_NE(session->laps->analysis().revision(), revision);
}

// The demo race server over loopback: the viewer's own receive thread and tick, several laps.
class LiveLapDemoServer : public ::testing::Test {
 protected:
  fixture::TempFolder folder{"live_laps_demo"};
};

TEST_F(LiveLapDemoServer, TracesTheRaceLapsWithTheRecordsLapTimes) {
  const std::string zem = installOval(folder);
  const std::string tools = KERVIO_TOOLS_DIR;
  demo_server::ServerProcess server(tools + "/raceserver",
                                    {"--zem", zem, "--track", "oval", "--cars", "4", "--training", "0", "--race", "40",
                                     "--lap", "6", "--duration", "45"},
                                    folder.file("port"));
  ASSERT_NE(server.port(), 0) << "the server did not start";
  PosixNet net;
  SteadyClock clock;
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, zem.c_str(), delay, 3000, 3000};
  auto session = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, server.port(), ""});
  ASSERT_NE(session->laps, nullptr);

  // Until every car has two complete laps traced, 40 s at the most.
  auto completeOf = [&](int slot) {
    int n = 0;
    for (const LapTrace& t : session->laps->analysis().traces()) n += t.complete && t.slot == slot ? 1 : 0;
    return n;
  };
  std::vector<int> slots;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    session->liveTick();
    slots.clear();
    for (int slot = 0; slot < kSlots; ++slot)
      if (session->results && !session->results->session(SessionKind::Race).cars[slot].laps.empty())
        slots.push_back(slot);
    done = slots.size() == 4;
    for (int slot : slots) done = done && completeOf(slot) >= 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(done) << "two laps of every car traced";

  int complete = 0;
  expectTracesMatchTheRecords(session->laps->analysis(), *session->results, complete);
  EXPECT_GE(complete, 8);
  // The positions are put on the session's clock: the three sectors of an oval's lap, split at
  // equal distances, each take a fair share of it once the cars are up to speed (lap 2 begins with
  // the start, slower in its first sector). A session clock 0.7 s out would move that much from the
  // first sector to the last.
  int flying = 0;
  for (const LapTrace& t : session->laps->analysis().traces()) {
    if (!t.complete || t.lap < 3) continue;
    ++flying;
    const SectorTimes s = session->laps->analysis().sectors(t);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(s.ms[j], t.timeMs() / 3.0, t.timeMs() * 0.1) << "slot " << int{t.slot} << " lap " << t.lap;
  }
  EXPECT_GE(flying, 4);
  EXPECT_TRUE(session->endReceiveThread());
  session.reset();
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
