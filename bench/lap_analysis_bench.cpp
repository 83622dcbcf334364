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

#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "platform/recording.h"
#include "results/lap_analysis.h"
#include "results/sectors_view.h"

namespace {

struct Hour {
  std::filesystem::path folder;
  std::string zem;
  bool ok = false;

  Hour() {
    std::string tools;
    if (const char* env = std::getenv("KERVIO_TOOLS_DIR")) {
      tools = env;
    } else {
      std::error_code ec;
      tools = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "tools").string();
    }
    folder = std::filesystem::temp_directory_path() / ("kervio_lap_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    zem = (folder / "zem").string();
    const std::string install = tools + "/zemtrack install '" + zem + "' --track demo --preset demo >/dev/null";
    ok = std::system(install.c_str()) == 0 && write(tools, 20) && write(tools, 31);
    if (!ok) std::fprintf(stderr, "lap_analysis_bench: could not write the meetings with the tools in %s\n", tools.c_str());
  }
  ~Hour() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string replay(int drivers) const { return (folder / ("hour" + std::to_string(drivers) + ".rpy")).string(); }
  bool write(const std::string& tools, int drivers) const {
    const std::string command = tools + "/zemreplay --zem '" + zem + "' --track demo --out '" + replay(drivers) +
                                "' --training 3600 --race 60 --drivers " + std::to_string(drivers) + " >/dev/null";
    return std::system(command.c_str()) == 0;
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
