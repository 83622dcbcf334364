// Lap traces and sectors on replays whose cars drive planned motions: each lap a chain of stretches
// of known length and duration (in frames of 1/36 s, multiples of 9 so that every crossing falls on
// a whole millisecond), so the sector times are known before the file is read.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/race_sources.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/lap_analysis.h"
#include "results/lap_analysis_job.h"
#include "results/results_export.h"
#include "results/sectors_view.h"
#include "support/replay_fixture.h"

namespace {

using namespace fixture;
using lap_analysis::kSectorSteps;
using lap_analysis::kTraceSamples;
using lap_analysis::kTraceSteps;

constexpr uint32_t kLap = 270000;  // lap length in race-data units; 100 units a frame: 75 s a lap
constexpr uint32_t kInvalid = 1u << 28;

uint32_t frameMs(uint32_t frame) { return frame * 1000 / 36; }

struct Stretch {
  uint32_t frames = 0;
  uint32_t distance = 0;
  bool listed = true;  // false: the frames give no position (the car is in the pits)
};

struct CarPlan {
  uint32_t slot = 0;
  uint32_t startFrame = 36;  // first crossing of the line
  std::vector<Stretch> stretches;
  std::vector<uint32_t> invalidCrossings;  // indexes of crossings whose lap is invalid
};

// A lap at constant speed in `frames` frames, split into three equal stretches.
std::vector<Stretch> steadyLap(uint32_t frames) {
  return {{frames / 3, kLap / 3}, {frames / 3, kLap / 3}, {frames - 2 * (frames / 3), kLap - 2 * (kLap / 3)}};
}

std::vector<Stretch> laps(int count, uint32_t frames) {
  std::vector<Stretch> out;
  for (int i = 0; i < count; ++i)
    for (const Stretch& s : steadyLap(frames)) out.push_back(s);
  return out;
}

struct Written {
  std::string path;
  std::vector<std::vector<uint32_t>> crossings;  // per plan
};

// Writes a training session of `totalFrames` frames (one lap block, a clock in every frame).
Written writeReplay(const TempFolder& folder, const std::vector<CarPlan>& plans, uint32_t totalFrames) {
  std::vector<DriverPlan> drivers;
  for (const CarPlan& p : plans)
    drivers.push_back({"First" + std::to_string(p.slot), "Last" + std::to_string(p.slot), p.slot % 7, p.slot});
  // Positions per frame and crossings of each car.
  std::vector<std::vector<int64_t>> positions(plans.size(), std::vector<int64_t>(totalFrames, -1));
  Written w;
  w.crossings.resize(plans.size());
  for (size_t i = 0; i < plans.size(); ++i) {
    const CarPlan& p = plans[i];
    uint64_t done = 0;
    uint32_t frame = p.startFrame;
    w.crossings[i].push_back(frameMs(frame));
    for (const Stretch& s : p.stretches) {
      for (uint32_t f = 0; f < s.frames; ++f)
        if (s.listed && frame + f < totalFrames)
          positions[i][frame + f] = static_cast<int64_t>((done + uint64_t{s.distance} * f / s.frames) % kLap);
      done += s.distance;
      frame += s.frames;
      if (done % kLap == 0 && s.distance != 0) w.crossings[i].push_back(frameMs(frame));
    }
    for (uint32_t index : p.invalidCrossings) w.crossings[i][index] |= kInvalid;
  }
  ReplayBytes bytes = ReplayBytes::standard(drivers);
  bytes.lapBlock();
  for (size_t i = 0; i < plans.size(); ++i) bytes.crossings(plans[i].slot, w.crossings[i]);
  bytes.frameStream();
  for (uint32_t f = 0; f < totalFrames; ++f) {
    Record list{3, {}, 0};
    for (size_t i = 0; i < plans.size(); ++i) {
      if (positions[i][f] < 0) continue;
      const uint32_t d0 = (plans[i].slot << 26) | static_cast<uint32_t>(positions[i][f]);
      for (uint32_t word : {d0, 0u, 0u, 0u})
        for (int b = 0; b < 4; ++b) list.payload.push_back(static_cast<uint8_t>(word >> (8 * b)));
    }
    std::vector<Record> records{sessionClock(0, f * 100 / 36)};
    if (!list.payload.empty()) records.push_back(list);
    bytes.frame(records);
  }
  w.path = folder.file("planned.rpy");
  EXPECT_TRUE(writeFile(w.path, bytes.bytes));
  return w;
}

class LapAnalysisTest : public ::testing::Test {
 protected:
  // Reads the replay as the program does (the player up to its frames), then the traces.
  void analyse(const std::vector<CarPlan>& plans, uint32_t totalFrames) {
    written = writeReplay(folder, plans, totalFrames);
    player = std::make_unique<ReplayPlayer>(written.path.c_str(), "", host, clock);
    ASSERT_NE(player->startTick, 0u);
    ASSERT_TRUE(buildReplayLapAnalysis(written.path.c_str(), player->filePosition(),
                                       player->replayHeader[rpy::kSingleCarSlotOffset], player->drivers, analysis));
  }
  const LapTrace& trace(uint8_t slot, uint16_t lap) {
    const LapTrace* t = analysis.find(SessionKind::Training, slot, lap);
    EXPECT_NE(t, nullptr) << "slot " << int(slot) << " lap " << lap;
    static const LapTrace none;
    return t != nullptr ? *t : none;
  }
  std::array<uint32_t, 3> sectorsOf(uint8_t slot, uint16_t lap) { return analysis.sectors(trace(slot, lap)).ms; }

  TempFolder folder{"lap_analysis"};
  RecordingHost host;
  FakeClock clock{1000};
  Written written;
  std::unique_ptr<ReplayPlayer> player;
  LapAnalysis analysis{kLap};
};

TEST_F(LapAnalysisTest, ACarAtConstantSpeedHasEqualSectorsAndALinearTrace) {
  analyse({{5, 36, laps(3, 2700), {}}}, 36 + 3 * 2700 + 40);
  ASSERT_EQ(analysis.traces().size(), 3u);
  for (uint16_t lap = 2; lap <= 4; ++lap) {
    const LapTrace& t = trace(5, lap);
    EXPECT_TRUE(t.complete);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.startMs, 1000u + 75000u * (lap - 2));
    EXPECT_EQ(t.timeMs(), 75000u);
    EXPECT_EQ(t.known, kTraceSamples);
    const SectorTimes s = analysis.sectors(t);
    EXPECT_EQ(s.known, 3);
    EXPECT_EQ(s.ms, (std::array<uint32_t, 3>{25000, 25000, 25000}));
    for (int k = 0; k <= kTraceSteps; k += 37) EXPECT_NEAR(analysis.sampleMs(t, k), 75000.0 * k / kTraceSteps, 0.3) << k;
    // 100 race-data units a frame are 3600 a second, 35433 track units.
    EXPECT_NEAR(traceSpeed(analysis, t, 300), 3600 * lap_analysis::kTrackUnitsPerRaceUnit, 1.0);
  }
  const SessionSectors& s = analysis.sessionSectors(SessionKind::Training);
  EXPECT_EQ(s.cars[5].idealMs, 75000u);
  EXPECT_EQ(s.cars[5].lastTrace, analysis.indexOf(&trace(5, 4)));
  EXPECT_EQ(s.cars[5].bestTrace, analysis.indexOf(&trace(5, 2)));  // equal laps: the first
  EXPECT_TRUE(analysis.sessionSectors(SessionKind::Race).cars[5].best[0].ms == 0) << "one lap block: race laps too";
}

TEST_F(LapAnalysisTest, DeltaAgainstItselfIsZeroAndAgainstACarOnePercentSlowerGrowsLinearly) {
  analyse({{2, 36, laps(2, 2700), {}}, {9, 36, laps(2, 2727), {}}}, 36 + 2 * 2727 + 10);
  const LapTrace& fast = trace(2, 2);
  const LapTrace& slow = trace(9, 2);
  EXPECT_EQ(slow.timeMs(), 75750u);
  EXPECT_EQ(analysis.sectors(slow).ms, (std::array<uint32_t, 3>{25250, 25250, 25250}));

  const std::vector<LapCompareRow> self = compareLaps(analysis, fast, fast);
  ASSERT_EQ(self.size(), static_cast<size_t>(kTraceSamples));
  for (const LapCompareRow& r : self) {
    EXPECT_EQ(r.deltaMs, 0.0);
    EXPECT_EQ(r.speedA, r.speedB);
  }
  const std::vector<LapCompareRow> rows = compareLaps(analysis, slow, fast);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTraceSamples));
  for (int k = 0; k <= kTraceSteps; ++k) {
    EXPECT_NEAR(rows[k].deltaMs, 750.0 * k / kTraceSteps, 0.6) << k;
    EXPECT_NEAR(rows[k].distance, kLap * lap_analysis::kTrackUnitsPerRaceUnit * k / kTraceSteps, 1e-6);
    EXPECT_EQ(rows[k].sector, k == 0 ? 1 : (k - 1) / kSectorSteps + 1);
  }
  EXPECT_NEAR(rows[300].speedA / rows[300].speedB, 1 / 1.01, 1e-3);  // a is the slower lap
  // The CSV: a header and one line per sample.
  const std::string csv = lapCompareCsv(rows);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "distance,sector,time_a_ms,time_b_ms,delta_ms,speed_a,speed_b");
  EXPECT_NE(csv.find("\r\n2657480.4,3,75750.0,75000.0,750.0,"), std::string::npos);
}

TEST_F(LapAnalysisTest, ACarThatStopsLosesItsStopInThatSectorOnly) {
  // Sector 2: half of it, 10 s standing, the other half.
  const std::vector<Stretch> lap{{900, 90000}, {450, 45000}, {360, 0}, {450, 45000}, {900, 90000}};
  analyse({{4, 36, lap, {}}}, 36 + 3060 + 9);
  const LapTrace& t = trace(4, 2);
  EXPECT_TRUE(t.complete);
  EXPECT_EQ(t.timeMs(), 85000u);
  EXPECT_EQ(analysis.sectors(t).ms, (std::array<uint32_t, 3>{25000, 35000, 25000}));
  // It reached the middle of the lap when it stopped there, and moved on 10 s later.
  EXPECT_NEAR(analysis.sampleMs(t, 300), 37500, 0.3);
  EXPECT_NEAR(analysis.sampleMs(t, 301), 37500 + 10000 + 125, 0.3);
}

TEST_F(LapAnalysisTest, APitStopAndALapCutByTheEndOfTheFile) {
  // Lap 2 at pace; lap 3 drives a third, then 50 s without positions over the second third (the pit
  // lane), then a third at pace; lap 4 is cut by the end of the file in its second sector.
  std::vector<Stretch> plan = laps(1, 2700);
  plan.insert(plan.end(), {{900, 90000}, {1800, 90000, false}, {900, 90000}});
  for (const Stretch& s : steadyLap(2700)) plan.push_back(s);
  const uint32_t total = 36 + 2700 + 3600 + 1200;
  analyse({{7, 36, plan, {2}}}, total);
  ASSERT_EQ(written.crossings[0].size(), 4u);  // the crossing table holds the cut lap's end

  const LapTrace& pit = trace(7, 3);
  EXPECT_TRUE(pit.complete);
  EXPECT_FALSE(pit.valid);
  EXPECT_EQ(pit.timeMs(), 100000u);
  EXPECT_GT(pit.positions, 1700u);
  EXPECT_LT(pit.positions, 1900u);
  // Across the gap the trace runs straight from the last position before it to the first after it.
  const std::array<uint32_t, 3> s3 = analysis.sectors(pit).ms;
  EXPECT_NEAR(s3[0], 25000, 30);
  EXPECT_EQ(s3[0] + s3[1], 75000u);
  EXPECT_EQ(s3[2], 25000u);

  const LapTrace& cut = trace(7, 4);
  EXPECT_FALSE(cut.complete);
  const SectorTimes s = analysis.sectors(cut);
  EXPECT_EQ(s.known, 1);
  EXPECT_EQ(s.ms[0], 25000u);
  EXPECT_GT(cut.known, kSectorSteps);
  EXPECT_LT(cut.known, 2 * kSectorSteps);
  EXPECT_NEAR(analysis.sampleMs(cut, cut.known - 1), (cut.known - 1) * 125.0, 0.3);

  // Neither the invalid pit lap nor the cut lap counts: the last and best lap are lap 2.
  const CarSectors& car = analysis.sessionSectors(SessionKind::Training).cars[7];
  EXPECT_EQ(car.lastTrace, analysis.indexOf(&trace(7, 3)));
  EXPECT_EQ(car.bestTrace, analysis.indexOf(&trace(7, 2)));
  EXPECT_EQ(car.idealMs, 75000u);
}

TEST_F(LapAnalysisTest, TheIdealLapSumsTheBestValidSectors) {
  // Each lap is fast (25 s) in one sector and slow (27.75 s) in the others; the third timed lap is
  // invalid, so its fast third sector does not count.
  auto lap = [](int fast) {
    std::vector<Stretch> out;
    for (int j = 0; j < 3; ++j) out.push_back({j == fast ? 900u : 999u, kLap / 3});
    return out;
  };
  std::vector<Stretch> plan;
  for (int fast : {0, 1, 2})
    for (const Stretch& s : lap(fast)) plan.push_back(s);
  std::vector<Stretch> other = laps(1, 2727);
  analyse({{1, 36, plan, {3}}, {30, 45, other, {}}}, 36 + 3 * 2898 + 9);
  EXPECT_EQ(sectorsOf(1, 2), (std::array<uint32_t, 3>{25000, 27750, 27750}));
  EXPECT_EQ(sectorsOf(1, 3), (std::array<uint32_t, 3>{27750, 25000, 27750}));
  EXPECT_EQ(sectorsOf(1, 4), (std::array<uint32_t, 3>{27750, 27750, 25000}));

  const SessionSectors& s = analysis.sessionSectors(SessionKind::Training);
  EXPECT_EQ(s.cars[1].idealMs, 25000u + 25000u + 27750u);
  EXPECT_EQ(s.cars[1].best[1].lap, 3);
  EXPECT_EQ(s.cars[30].idealMs, 75750u);
  // The session's best sectors: car 1's first two, car 30's third.
  EXPECT_EQ(s.best[0].slot, 1);
  EXPECT_EQ(s.best[1].slot, 1);
  EXPECT_EQ(s.best[2].slot, 30);
  EXPECT_EQ(s.best[2].ms, 25250u);
  EXPECT_EQ(s.bestTrace, analysis.indexOf(&trace(30, 2)));
}

TEST_F(LapAnalysisTest, ASectorOfNoTimeStillCountsAsTheBest) {
  // Lap 2 jumps a third of the lap at its crossing (a first sector of 0 ms) and takes 100 s in all;
  // lap 3 is slower (110 s) but better in the other two sectors. The 0 ms sector stays the best
  // first sector, so the ideal lap is no slower than the best lap.
  std::vector<Stretch> plan{{0, kLap / 3}, {1800, kLap / 3}, {1800, kLap - 2 * (kLap / 3)}};
  for (const Stretch& s : steadyLap(3960)) plan.push_back(s);
  analyse({{4, 36, plan, {}}}, 36 + 3600 + 3960 + 9);
  EXPECT_EQ(sectorsOf(4, 2), (std::array<uint32_t, 3>{0, 50000, 50000}));
  const CarSectors& car = analysis.sessionSectors(SessionKind::Training).cars[4];
  ASSERT_EQ(car.bestTrace, analysis.indexOf(&trace(4, 2)));
  EXPECT_EQ(car.best[0].lap, 2);
  EXPECT_LE(car.idealMs, trace(4, 2).timeMs());
  EXPECT_EQ(analysis.sessionSectors(SessionKind::Training).best[0].lap, 2);
}

TEST_F(LapAnalysisTest, ThirtyOneCarsEachTraceEveryLap) {
  std::vector<CarPlan> plans;
  for (uint32_t slot = 0; slot < 31; ++slot) plans.push_back({slot, 36 + 9 * slot, laps(2, 2700 + 9 * slot), {}});
  analyse(plans, 36 + 9 * 30 + 2 * (2700 + 9 * 30) + 9);
  ASSERT_EQ(analysis.traces().size(), 62u);
  const SessionSectors& s = analysis.sessionSectors(SessionKind::Training);
  for (uint8_t slot = 0; slot < 31; ++slot) {
    for (uint16_t lap : {2, 3}) {
      const LapTrace& t = trace(slot, lap);
      EXPECT_TRUE(t.complete);
      EXPECT_EQ(t.timeMs(), 75000u + 250u * slot);
      const SectorTimes st = analysis.sectors(t);
      EXPECT_EQ(st.ms[0] + st.ms[1] + st.ms[2], t.timeMs());
      for (uint32_t ms : st.ms) EXPECT_NEAR(ms, t.timeMs() / 3.0, 1.0);
    }
    EXPECT_NEAR(s.cars[slot].idealMs, 75000 + 250 * slot, 2.0);
  }
  for (const SectorBest& b : s.best) EXPECT_EQ(b.slot, 0);
  EXPECT_LT(analysis.memoryBytes(), 62u * kTraceSamples * sizeof(float) * 2 + 62 * sizeof(LapTrace) * 2);
}

TEST_F(LapAnalysisTest, TheExportsCarryTheSectorsWhole) {
  // Car 2: three laps of 75 s, the second invalid; car 9: one lap 1 % slower.
  analyse({{2, 36, laps(3, 2700), {2}}, {9, 45, laps(1, 2727), {}}}, 36 + 3 * 2700 + 9);
  Results results;
  results.loadFromDrivers(player->drivers);
  ResultsSource source{results, player->drivers, "ring"};
  source.sectors = &analysis;
  EXPECT_EQ(resultsCsv(source, SessionChoice::Training),
      "session,position,slot,driver,car,laps,best_lap_ms,best_lap,gap_ms,gap_laps,gap,last_crossing_ms,best_s1_ms,best_s2_ms,best_s3_ms,ideal_lap_ms\r\n"
      "training,1,2,F.Last2,COO,4,75000,1:15.00,,,,226000,25000,25000,25000,75000\r\n"
      "training,2,9,F.Last9,COO,2,75750,1:15.75,750,,+0.75,77000,25250,25250,25250,75750\r\n");
  // Lap 3 is invalid: it has its sectors, but they count for no best.
  EXPECT_EQ(resultsJson(source, SessionChoice::Training), R"({
  "format": "kervio-results",
  "version": 1,
  "track": "ring",
  "sessions": [
    {
      "session": "training",
      "classification": [
        {
          "position": 1,
          "slot": 2,
          "driver": "F.Last2",
          "car": "COO",
          "laps": 4,
          "best_lap_ms": 75000,
          "best_lap": "1:15.00",
          "gap_ms": null,
          "gap_laps": null,
          "gap": "",
          "last_crossing_ms": 226000,
          "lap_times": [
            {
              "lap": 1,
              "crossing_ms": 1000,
              "time_ms": null,
              "time": null,
              "valid": false,
              "sectors_ms": null
            },
            {
              "lap": 2,
              "crossing_ms": 76000,
              "time_ms": 75000,
              "time": "1:15.00",
              "valid": true,
              "sectors_ms": [
                25000,
                25000,
                25000
              ]
            },
            {
              "lap": 3,
              "crossing_ms": 151000,
              "time_ms": null,
              "time": null,
              "valid": false,
              "sectors_ms": [
                25000,
                25000,
                25000
              ]
            },
            {
              "lap": 4,
              "crossing_ms": 226000,
              "time_ms": 75000,
              "time": "1:15.00",
              "valid": true,
              "sectors_ms": [
                25000,
                25000,
                25000
              ]
            }
          ],
          "best_sectors_ms": [
            25000,
            25000,
            25000
          ],
          "ideal_lap_ms": 75000
        },
        {
          "position": 2,
          "slot": 9,
          "driver": "F.Last9",
          "car": "COO",
          "laps": 2,
          "best_lap_ms": 75750,
          "best_lap": "1:15.75",
          "gap_ms": 750,
          "gap_laps": null,
          "gap": "+0.75",
          "last_crossing_ms": 77000,
          "lap_times": [
            {
              "lap": 1,
              "crossing_ms": 1250,
              "time_ms": null,
              "time": null,
              "valid": false,
              "sectors_ms": null
            },
            {
              "lap": 2,
              "crossing_ms": 77000,
              "time_ms": 75750,
              "time": "1:15.75",
              "valid": true,
              "sectors_ms": [
                25250,
                25250,
                25250
              ]
            }
          ],
          "best_sectors_ms": [
            25250,
            25250,
            25250
          ],
          "ideal_lap_ms": 75750
        }
      ]
    }
  ]
}
)");
}

// Polls the job until it is done, for at most 60 s.
bool waitFor(const LapAnalysisJob& job) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!job.done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return job.done();
}

TEST_F(LapAnalysisTest, TheBackgroundJobBuildsTheSameTraces) {
  std::vector<CarPlan> plans;
  for (uint32_t slot : {0u, 13u, 31u}) plans.push_back({slot, 36 + 9 * slot, laps(2, 2700 + 9 * slot), {}});
  analyse(plans, 36 + 9 * 31 + 2 * (2700 + 9 * 31) + 9);
  LapAnalysisJob job(written.path, player->filePosition(), player->replayHeader[rpy::kSingleCarSlotOffset],
                     player->drivers, kLap);
  player.reset();  // the job keeps its own copy of the crossing tables
  ASSERT_TRUE(waitFor(job));
  EXPECT_EQ(job.progress(), 1000u);
  const LapAnalysis& built = *job.analysis();
  ASSERT_EQ(built.traces().size(), analysis.traces().size());
  ASSERT_EQ(built.traces().size(), 6u);
  for (size_t i = 0; i < built.traces().size(); ++i) {
    const LapTrace& a = built.traces()[i];
    const LapTrace& b = analysis.traces()[i];
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.lap, b.lap);
    for (int k = 0; k < kTraceSamples; ++k) ASSERT_EQ(built.sampleMs(a, k), analysis.sampleMs(b, k));
  }
  EXPECT_EQ(built.sessionSectors(SessionKind::Training).cars[31].idealMs,
            analysis.sessionSectors(SessionKind::Training).cars[31].idealMs);

  // A file that is gone by then gives an empty analysis, and the job still ends.
  DriverSlots none;
  LapAnalysisJob missing(folder.file("gone.rpy"), 0, 0, none, kLap);
  ASSERT_TRUE(waitFor(missing));
  EXPECT_TRUE(missing.analysis()->traces().empty());
}

bool drawsInHoverColour(const RecordingSurface& s) {
  for (const SurfaceCall& c : s.calls)
    if (c.kind == SurfaceCall::Pen && c.colour == kHoverColour) return true;
  return false;
}

TEST_F(LapAnalysisTest, TheSourcesKeepTheReplaysAnalysisAndTheMapCrossesTheHoveredPlace) {
  const std::string zem = folder.file("zem");
  ASSERT_EQ(installOvalTrack(zem), "");
  written = writeReplay(folder, {{5, 36, laps(3, 2700), {}}}, 36 + 3 * 2700 + 40);
  RaceSources sources;
  sources.currentReplay = std::make_unique<ReplayPlayer>(written.path.c_str(), zem.c_str(), host, clock);
  ASSERT_TRUE(sources.currentReplay->track);
  uint32_t progress = 0;
  EXPECT_EQ(currentLapAnalysis(sources, progress), nullptr);
  EXPECT_FALSE(lapAnalysisStarted(sources));
  ASSERT_TRUE(startReplayLapAnalysis(sources, written.path.c_str()));
  EXPECT_TRUE(lapAnalysisStarted(sources));
  const LapAnalysis* built = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((built = currentLapAnalysis(sources, progress)) == nullptr && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(progress, 1000u);
  EXPECT_EQ(built->traces().size(), 3u);
  EXPECT_EQ(built->lapLength(), lapLengthOf(sources.currentReplay->track.get()));

  // The cross is drawn over the overlay only while a place is hovered.
  RecordingSurface plain, crossed;
  drawSourceOverlay(sources, plain);
  sources.hoverDistance = built->sampleDistance(300);
  drawSourceOverlay(sources, crossed);
  EXPECT_FALSE(drawsInHoverColour(plain));
  EXPECT_TRUE(drawsInHoverColour(crossed));
  EXPECT_EQ(crossed.calls.size(), plain.calls.size() + 1 + 8 + 1);  // pen, four lines of two calls, pen back

  closeSources(sources);
  EXPECT_EQ(currentLapAnalysis(sources, progress), nullptr);
  EXPECT_LT(sources.hoverDistance, 0);
}

// Frames before the first clock, clocks that jump, positions that go backwards and crossing tables out
// of order leave no trace that goes backwards in time.
TEST_F(LapAnalysisTest, HostileStreamsGiveOnlyForwardTraces) {
  std::vector<DriverPlan> drivers{{"A", "B", 0, 3}, {"C", "D", 1, 4}};
  ReplayBytes bytes = ReplayBytes::standard(drivers);
  bytes.lapBlock().crossings(3, {1000, 500, 3000, 0xFFFFF0}).crossings(4, {100, 101});
  bytes.frameStream();
  for (uint32_t f = 0; f < 200; ++f) {
    std::vector<Record> records;
    if (f != 0) records.push_back(sessionClock(0, f % 50 == 0 ? 5 : f * 3));
    const uint32_t pos = (f * 977) % kLap;
    records.push_back(positionList({{3, pos, 0}, {4, kLap - pos, 0}}));
    bytes.frame(records);
  }
  const std::string path = folder.file("hostile.rpy");
  ASSERT_TRUE(writeFile(path, bytes.bytes));
  ReplayPlayer p(path.c_str(), "", host, clock);
  ASSERT_TRUE(buildReplayLapAnalysis(path.c_str(), p.filePosition(), 0, p.drivers, analysis));
  for (const LapTrace& t : analysis.traces()) {
    EXPECT_GT(t.endMs, t.startMs);
    for (int k = 1; k < t.known; ++k) EXPECT_GE(analysis.sampleMs(t, k), analysis.sampleMs(t, k - 1));
    const SectorTimes s = analysis.sectors(t);
    uint32_t sum = 0;
    for (int j = 0; j < s.known; ++j) sum += s.ms[j];
    EXPECT_LE(sum, t.timeMs());
  }
  // 1000 then 500: no lap between them; 500 to 3000 is lap 3.
  EXPECT_EQ(analysis.find(SessionKind::Training, 3, 2), nullptr);
  ASSERT_NE(analysis.find(SessionKind::Training, 3, 3), nullptr);
  EXPECT_EQ(analysis.find(SessionKind::Training, 3, 3)->startMs, 500u);
}

}  // namespace
