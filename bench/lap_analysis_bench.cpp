// Lap analysis on the meeting of the replay benchmarks (a one-hour training session with 20 cars
// and a one-minute race, written by the project's tools):
//   - the plain frame scan: every frame of the file read and parsed by the analysis' own reader,
//     with no lap to trace (the floor of the pass);
//   - the traces and sectors: the same pass building every lap's trace, then the sectors;
//   - the memory of the traces for that meeting and for the same hour with 31 cars;
//   - a repaint of the lap comparison chart (the sectors window's hover repaints it), and of the
//     whole sectors window, onto a surface that only counts the calls.
// The tools are found next to this program's build folder (../tools) or in KERVIO_TOOLS_DIR.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_meeting.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "platform/recording.h"
#include "results/lap_analysis.h"
#include "results/sectors_view.h"

namespace {

struct Hour : DemoMeetingFolder {
  Hour() : DemoMeetingFolder("kervio_lap_bench_") {
    ok = ok && write(20) && write(31);
    if (!ok) std::fprintf(stderr, "lap_analysis_bench: could not write the meetings with the tools in %s\n", tools.c_str());
  }
  std::string replay(int drivers) const { return (folder / ("hour" + std::to_string(drivers) + ".rpy")).string(); }
  bool write(int drivers) const {
    return writeReplay(replay(drivers), "--training 3600 --race 60 --drivers " + std::to_string(drivers));
  }
};

Hour& hour() {
  static Hour h;
  return h;
}

// Builds the analysis of the hour with `drivers` cars; a lap length of 0 traces nothing.
void run(benchmark::State& state, int drivers, bool traced) {
  Hour& h = hour();
  if (!h.ok) return state.SkipWithError("no meeting");
  NullHost host;
  SteadyClock clock;
  const std::string path = h.replay(drivers);
  const ReplayPlayer player(path.c_str(), h.zem.c_str(), host, clock);
  if (!player.track) return state.SkipWithError("replay not usable");
  const double length = traced ? lapLengthOf(player.track.get()) : 0;
  size_t laps = 0, memory = 0;
  for (auto _ : state) {
    LapAnalysis analysis(length);
    if (!buildReplayLapAnalysis(path.c_str(), player.filePosition(), player.replayHeader[rpy::kSingleCarSlotOffset],
                                player.drivers, analysis))
      return state.SkipWithError("cannot read");
    laps = analysis.traces().size();
    memory = analysis.memoryBytes();
    benchmark::DoNotOptimize(analysis.sessionSectors(SessionKind::Training).best[0].ms);
  }
  state.counters["laps"] = static_cast<double>(laps);
  state.counters["MB"] = static_cast<double>(memory) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path) - player.filePosition()));
}

void BM_PlainFrameScan20Cars(benchmark::State& state) { run(state, 20, false); }
BENCHMARK(BM_PlainFrameScan20Cars)->Unit(benchmark::kMillisecond);

void BM_TracesAndSectors20Cars(benchmark::State& state) { run(state, 20, true); }
BENCHMARK(BM_TracesAndSectors20Cars)->Unit(benchmark::kMillisecond);

void BM_TracesAndSectors31Cars(benchmark::State& state) { run(state, 31, true); }
BENCHMARK(BM_TracesAndSectors31Cars)->Unit(benchmark::kMillisecond);

// The training of the 20-car hour, its best lap against the next car's best, on a chart of the
// sectors window's size at 96 DPI (8 x 13 pixel characters).
void repaint(benchmark::State& state, bool whole) {
  Hour& h = hour();
  if (!h.ok) return state.SkipWithError("no meeting");
  NullHost host;
  SteadyClock clock;
  const std::string path = h.replay(20);
  const ReplayPlayer player(path.c_str(), h.zem.c_str(), host, clock);
  if (!player.track) return state.SkipWithError("replay not usable");
  LapAnalysis analysis(lapLengthOf(player.track.get()));
  buildReplayLapAnalysis(path.c_str(), player.filePosition(), player.replayHeader[rpy::kSingleCarSlotOffset],
                         player.drivers, analysis);
  const LapPair pair = defaultComparison(analysis, SessionKind::Training, kNoSlot);
  if (pair.a < 0 || pair.b < 0) return state.SkipWithError("no laps to compare");
  CountingSurface surface(13, 8);
  const ChartBox box = compareChartBox(surface.maxCharWidth(), surface.lineHeight());
  int hover = 0;
  for (auto _ : state) {
    hover = (hover + 37) % (lap_analysis::kTraceSteps + 1);
    if (whole)
      drawSectorsView(analysis, player.drivers, SessionKind::Training, pair, surface, kNoSlot, hover);
    else
      drawLapCompareChart(analysis, analysis.traces()[pair.a], analysis.traces()[pair.b], box, surface, hover);
  }
  state.counters["calls"] = static_cast<double>(surface.calls) / static_cast<double>(state.iterations());
}

void BM_CompareChartRepaint(benchmark::State& state) { repaint(state, false); }
BENCHMARK(BM_CompareChartRepaint)->Unit(benchmark::kMicrosecond);

void BM_SectorsWindowRepaint(benchmark::State& state) { repaint(state, true); }
BENCHMARK(BM_SectorsWindowRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
