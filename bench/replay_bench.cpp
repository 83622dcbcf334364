// Replay benchmarks on a meeting written by the project's tools: a one-hour training session with
// 20 cars (about 130,000 frames, 40 MB) and a one-minute race.
//   - opening the replay up to its first frame (chunks, drivers, crossing tables, track);
//   - "next Session" through the whole training: one tick that reads every training frame;
//   - for comparison, reading the same bytes from the page cache with plain fread;
//   - an idle tick and a repaint of the map with 20 cars.
// The tools are found next to this program's build folder (../tools) or in KERVIO_TOOLS_DIR.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "replay/replay_player.h"

namespace {

struct Meeting {
  std::filesystem::path folder;
  std::string zem, replay;
  uint64_t trainingBytes = 0;  // from the file start to the end of the first race frame
  bool ok = false;

  Meeting() {
    std::string tools;
    if (const char* env = std::getenv("KERVIO_TOOLS_DIR")) {
      tools = env;
    } else {
      std::error_code ec;
      tools = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "tools").string();
    }
    folder = std::filesystem::temp_directory_path() / ("kervio_replay_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    zem = (folder / "zem").string();
    replay = (folder / "hour.rpy").string();
    const std::string install = tools + "/zemtrack install '" + zem + "' --track demo --preset demo >/dev/null";
    const std::string write = tools + "/zemreplay --zem '" + zem + "' --track demo --out '" + replay +
                              "' --training 3600 --race 60 --drivers 20 >/dev/null";
    ok = std::system(install.c_str()) == 0 && std::system(write.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "replay_bench: could not write the meeting with the tools in %s\n", tools.c_str());
  }
  ~Meeting() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Meeting& meeting() {
  static Meeting m;
  return m;
}

class NullSurface final : public Surface {
 public:
  void moveTo(int, int) override {}
  void lineTo(int, int) override {}
  void arc(int, int, int, int, int, int, int, int) override {}
  void ellipse(int, int, int, int) override {}
  void text(int, int, std::string_view s) override { benchmark::DoNotOptimize(s.data()); }
  void setTextColour(Rgb) override {}
  Rgb setPen(Rgb c) override { return c; }
  Rgb setBrush(Rgb c) override { return c; }
  int lineHeight() const override { return 11; }
  int maxCharWidth() const override { return 8; }
};

void BM_OpenToFirstFrame(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  SteadyClock clock;
  for (auto _ : state) {
    ReplayPlayer player(m.replay.c_str(), m.zem.c_str(), host, clock);
    if (!player.track) return state.SkipWithError("replay not usable");
    benchmark::DoNotOptimize(player.drivers[0].get());
  }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_NextSessionThroughOneHourTraining(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  FakeClock clock(5000);
  uint64_t bytes = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto player = std::make_unique<ReplayPlayer>(m.replay.c_str(), m.zem.c_str(), host, clock);
    const uint64_t start = player->filePosition();
    player->nextSession();
    state.ResumeTiming();
    player->stepPlayback();  // one tick: every training frame up to the first of the race
    state.PauseTiming();
    if (player->session != 1) return state.SkipWithError("the race was not reached in one tick");
    bytes += player->filePosition() - start;
    frames += player->playbackPosition;
    m.trainingBytes = player->filePosition();
    player.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NextSessionThroughOneHourTraining)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read from the page cache in 64 KiB pieces, touching nothing.
void BM_ReadTheSameBytesWithFread(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok || m.trainingBytes == 0) return state.SkipWithError("run after the next-session benchmark");
  std::vector<char> buffer(64 * 1024);
  uint64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(m.replay.c_str(), "rb");
    if (!f) return state.SkipWithError("cannot open");
    uint64_t left = m.trainingBytes;
    while (left > 0) {
      const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
      const size_t got = std::fread(buffer.data(), 1, want, f);
      if (got == 0) break;
      benchmark::DoNotOptimize(buffer.data());
      left -= got;
    }
    std::fclose(f);
    bytes += m.trainingBytes - left;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadTheSameBytesWithFread)->Unit(benchmark::kMillisecond);

void BM_IdleTick(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  FakeClock clock(5000);
  ReplayPlayer player(m.replay.c_str(), m.zem.c_str(), host, clock);
  for (auto _ : state) benchmark::DoNotOptimize(player.stepPlayback());
}
BENCHMARK(BM_IdleTick);

void BM_RepaintTwentyCars(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  FakeClock clock(5000);
  ReplayPlayer player(m.replay.c_str(), m.zem.c_str(), host, clock);
  if (!player.track) return state.SkipWithError("replay not usable");
  player.track->fitToWindow(800, 600);
  clock.advance(120000);  // two minutes in: every car is out
  player.stepPlayback();
  NullSurface surface;
  for (auto _ : state) player.drawReplayOverlay(surface);
}
BENCHMARK(BM_RepaintTwentyCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
