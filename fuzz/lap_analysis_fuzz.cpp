// Replay bytes as a .rpy file: the results, the lap traces and the sectors worked out from it, both
// exports with the sector columns, and the comparison of its first and last traced laps.
#include <memory>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "results/lap_analysis.h"
#include "results/results.h"
#include "results/results_export.h"

namespace {

// A replay whose track is not in the demo installation is traced over a lap of this length, so that
// its frames are read all the same.
constexpr double kLapWithoutTrack = 2000;

void checkTraces(const LapAnalysis& analysis) {
  for (const LapTrace& t : analysis.traces()) {
    fuzz::check(t.endMs > t.startMs, "a lap ends after it starts");
    fuzz::check(t.known >= 1 && t.known <= lap_analysis::kTraceSamples, "known samples within the trace");
    fuzz::check(!t.complete || t.known == lap_analysis::kTraceSamples, "a complete lap knows every sample");
    for (int k = 1; k < t.known; ++k)
      fuzz::check(analysis.sampleMs(t, k) >= analysis.sampleMs(t, k - 1), "a trace never goes back in time");
    const SectorTimes s = analysis.sectors(t);
    uint64_t sum = 0;
    for (int j = 0; j < s.known; ++j) sum += s.ms[j];
    fuzz::check(sum <= t.timeMs(), "sectors within the lap");
    fuzz::check(s.known < lap_analysis::kSectors || sum == t.timeMs(), "three sectors make the lap");
  }
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race})
    for (const CarSectors& car : analysis.sessionSectors(kind).cars) {
      if (car.idealMs == 0 || car.bestTrace < 0) continue;
      fuzz::check(car.idealMs <= analysis.traces()[car.bestTrace].timeMs(), "the ideal lap is no slower than the best");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::processFolder() + "/input.rpy";
  if (!fuzz::writeInput(path, data, size)) return 0;
  NullHost host;
  FakeClock clock{1000};
  const ReplayPlayer player(path.c_str(), fuzz::demoZemFolder().c_str(), host, clock);
  if (player.startTick == 0) return 0;  // not read up to its frames
  const auto results = std::make_unique<Results>();
  results->loadFromDrivers(player.drivers);
  const double length = player.track ? lapLengthOf(player.track.get()) : kLapWithoutTrack;
  LapAnalysis analysis(length);
  fuzz::check(buildReplayLapAnalysis(path.c_str(), player.filePosition(),
                                     player.replayHeader[rpy::kSingleCarSlotOffset], player.drivers, analysis),
              "the replay reads again");
  checkTraces(analysis);
  ResultsSource source{*results, player.drivers, "track"};
  source.sectors = &analysis;
  (void)resultsCsv(source, SessionChoice::All);
  (void)resultsJson(source, SessionChoice::All);
  if (!analysis.traces().empty()) {
    const std::vector<LapCompareRow> rows = compareLaps(analysis, analysis.traces().front(), analysis.traces().back());
    for (const LapCompareRow& r : rows) fuzz::check(r.speedA >= 0 && r.speedB >= 0, "speeds are not negative");
    (void)lapCompareCsv(rows);
  }
  return 0;
}
