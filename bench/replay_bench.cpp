// Replay benchmarks on a meeting written by the project's tools: a one-hour training session with
// 20 cars (about 130,000 frames, 40 MB) and a one-minute race.
//   - opening the replay up to its first frame (chunks, drivers, crossing tables, track);
//   - "next Session" through the whole training: one tick that reads every training frame;
//   - for comparison, reading the same bytes from the page cache with plain fread;
//   - an idle tick and a repaint of the map with 20 cars;
//   - the timeline: what building it costs at load (the same file cut after its first frame opens
//     without it), a jump to any moment, and its memory against the file's size.
// The tools are found next to this program's build folder (../tools) or in KERVIO_TOOLS_DIR.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo_meeting.h"
#include "platform/recording.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "replay/replay_player.h"

namespace {

struct Meeting : DemoMeetingFolder {
  std::string replay, head;  // head: the replay up to its first frame, without frames
  uint64_t trainingBytes = 0;  // from the file start to the end of the first race frame

  Meeting() : DemoMeetingFolder("kervio_replay_bench_") {
    replay = (folder / "hour.rpy").string();
    ok = ok && writeReplay(replay, "--training 3600 --race 60 --drivers 20");
    if (ok) {
      NullHost host;
      SteadyClock clock;
      const uint64_t firstFrame = ReplayPlayer(replay.c_str(), zem.c_str(), host, clock).filePosition();
      std::ifstream in(replay, std::ios::binary);
      std::vector<char> bytes(static_cast<size_t>(firstFrame));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      head = (folder / "head.rpy").string();
      std::ofstream(head, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!ok) std::fprintf(stderr, "replay_bench: could not write the meeting with the tools in %s\n", tools.c_str());
  }
};

Meeting& meeting() {
  static Meeting m;
  return m;
}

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
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond);

// The same replay without its frames: opening it costs what opening cost before the timeline.
void BM_OpenWithoutFrames(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  SteadyClock clock;
  for (auto _ : state) {
    ReplayPlayer player(m.head.c_str(), m.zem.c_str(), host, clock);
    if (!player.track) return state.SkipWithError("replay not usable");
    benchmark::DoNotOptimize(player.timelineLength());
  }
}
BENCHMARK(BM_OpenWithoutFrames)->Unit(benchmark::kMillisecond);

// The timeline's size against the file's; reported once.
void BM_TimelineMemory(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  SteadyClock clock;
  ReplayPlayer player(m.replay.c_str(), m.zem.c_str(), host, clock);
  const double fileBytes = static_cast<double>(std::filesystem::file_size(m.replay));
  for (auto _ : state) benchmark::DoNotOptimize(player.timelineMemory());
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["timeline_KB"] = static_cast<double>(player.timelineMemory()) / 1e3;
  state.counters["percent_of_file"] = 100.0 * static_cast<double>(player.timelineMemory()) / fileBytes;
  state.counters["frames"] = player.timelineLength();
}
BENCHMARK(BM_TimelineMemory)->Iterations(1);

// Jumps in the hour: to pseudo-random moments anywhere (arg 0), and to moments 359 frames after a
// timeline point (arg 1), which play the most frames after restoring the point.
void BM_JumpInOneHour(benchmark::State& state) {
  Meeting& m = meeting();
  if (!m.ok) return state.SkipWithError("no meeting");
  NullHost host;
  FakeClock clock(5000);
  ReplayPlayer player(m.replay.c_str(), m.zem.c_str(), host, clock);
  if (!player.track) return state.SkipWithError("replay not usable");
  const uint32_t length = player.timelineLength();
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  uint32_t worst = 359;
  for (auto _ : state) {
    uint32_t target;
    if (state.range(0) == 0) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      target = static_cast<uint32_t>(seed % (length + 1));
    } else {
      target = worst;
      worst = worst + 360 * 97 <= length ? worst + 360 * 97 : 359 + (worst + 360 * 97) % 360;
    }
    player.seekTo(target);
    benchmark::DoNotOptimize(player.playbackPosition);
  }
}
BENCHMARK(BM_JumpInOneHour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
  CountingSurface surface;
  for (auto _ : state) player.drawReplayOverlay(surface);
}
BENCHMARK(BM_RepaintTwentyCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
