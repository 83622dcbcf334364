// Recording a live race, on the demo track of the project's tools:
//   - the live tick with 31 cars (the most a recording holds) and 32 cars, with and without a
//     recording: the difference is what recording costs the tick;
//   - a recorded hour (20 minutes of training, 40 of race) of 31 cars against zemreplay's replay of
//     the same meeting: bytes per car-minute;
//   - opening the recording against opening that replay (up to the first frame, timeline included).
// The tools are found next to this program's build folder (../tools) or in KERVIO_TOOLS_DIR.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/race_sources.h"
#include "app/recording.h"
#include "demo_meeting.h"
#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "record/live_recorder.h"
#include "replay/replay_player.h"
#include "writers/live_feed.h"

namespace {

constexpr uint32_t kLocalAheadMs = 5000;

struct Bench : DemoMeetingFolder {
  std::unique_ptr<Track> track;
  Bench() : DemoMeetingFolder("kervio_record_bench_") {
    if (ok) track = Track::load(zem.c_str(), "demo");
    ok = ok && track && track->available();
    if (!ok) std::fprintf(stderr, "record_bench: no demo track from the tools in %s\n", tools.c_str());
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

// A live session fed with a meeting's frames on a fake clock, optionally recording.
struct FedSession {
  NullNet net;
  FakeClock clock{kLocalAheadMs};
  NullHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env;
  RaceSources sources;
  LiveSession* live = nullptr;
  const feed::MeetingFeed& meeting;
  size_t next = 0;
  uint32_t serverMs = 0;

  FedSession(const feed::MeetingFeed& m, const char* zem)
      : env{net, clock, host, zem, delay}, meeting(m) {
    sources.currentLive = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 32001, ""});
    live = sources.currentLive.get();
    serverMs = m.frames.front().serverMs;
    tickTo(serverMs + 20);
  }
  // Runs far faster than real time: the writer is let catch up every few seconds of the race.
  void tickTo(uint32_t toMs) {
    for (; serverMs < toMs; serverMs += 10) {
      tick();
      if (serverMs % 5000 == 0 && sources.recorder) sources.recorder->drain();
    }
  }
  void tick() {
    clock.set(serverMs + kLocalAheadMs);
    for (; next < meeting.frames.size() && meeting.frames[next].serverMs <= serverMs; ++next)
      dispatchFrame(live->inbox(), meeting.frames[next].frame.data(),
                    static_cast<uint16_t>(meeting.frames[next].frame.size()), clock.tickMs());
    stepSource(sources);
  }
};

const feed::MeetingFeed& raceFeed(int cars) {
  static std::unique_ptr<feed::MeetingFeed> feeds[33];
  if (!feeds[cars]) {
    MeetingOptions o;
    o.drivers = cars;
    o.trainingSeconds = 0;
    o.raceSeconds = 600;
    o.lapSeconds = 40;
    feeds[cars] = std::make_unique<feed::MeetingFeed>(feed::makeFeed(*bench().track, "demo", o, 10000, 0));
  }
  return *feeds[cars];
}

// One iteration is one 10 ms tick; the race's ten minutes come round again as needed.
void BM_LiveTick(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok) return state.SkipWithError("no demo track");
  const int cars = static_cast<int>(state.range(0));
  const bool recording = state.range(1) != 0;
  const feed::MeetingFeed& meeting = raceFeed(cars);
  auto session = std::make_unique<FedSession>(meeting, b.zem.c_str());
  const std::string path = (b.folder / ("tick" + std::to_string(cars) + ".rpy")).string();
  if (recording && startRecording(session->sources, path.c_str(), true) != RecordStart::Started)
    return state.SkipWithError("cannot record");
  session->tickTo(meeting.startMs[1] + 2000);
  const uint32_t end = meeting.startMs[1] + meeting.lengthMs[1];
  for (auto _ : state) {
    if (session->serverMs >= end) {
      state.PauseTiming();
      session = std::make_unique<FedSession>(meeting, b.zem.c_str());
      if (recording) startRecording(session->sources, path.c_str(), true);
      session->tickTo(meeting.startMs[1] + 2000);
      state.ResumeTiming();
    }
    session->tick();
    session->serverMs += 10;
    if (session->serverMs % 5000 == 0 && session->sources.recorder) {
      state.PauseTiming();
      session->sources.recorder->drain();
      state.ResumeTiming();
    }
  }
}
// Cars (of 32, 31 go into the file), recording. The CPU column is the process's, the writer
// thread's included: per iteration, one tick.
BENCHMARK(BM_LiveTick)
    ->Args({31, 0})
    ->Args({31, 1})
    ->Args({32, 0})
    ->Args({32, 1})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

struct Hour {
  std::string recording, replay;
  uint64_t recordingBytes = 0, replayBytes = 0;
  uint32_t frames = 0;
  bool ok = false;
};

// The hour, recorded once and written once by zemreplay with the same options and seed.
Hour& hour() {
  static Hour h;
  static bool made = false;
  if (made) return h;
  made = true;
  Bench& b = bench();
  if (!b.ok) return h;
  MeetingOptions o;
  o.drivers = 31;
  o.trainingSeconds = 1200;
  o.raceSeconds = 2400;
  o.lapSeconds = 45;
  o.seed = 3;
  const feed::MeetingFeed meeting = feed::makeFeed(*b.track, "demo", o, 10000, 0);
  h.recording = (b.folder / "recorded-hour.rpy").string();
  {
    FedSession s(meeting, b.zem.c_str());
    if (startRecording(s.sources, h.recording.c_str(), true) != RecordStart::Started) return h;
    s.tickTo(meeting.startMs[1] + meeting.lengthMs[1] + 3000);
    if (!s.sources.recorder) {
      std::fprintf(stderr, "record_bench: the recording of the hour stopped early\n");
      return h;
    }
    h.frames = s.sources.recorder->framesWritten();
    stopRecording(s.sources);
  }
  h.replay = (b.folder / "zemreplay-hour.rpy").string();
  if (!b.writeReplay(h.replay, "--drivers 31 --training 1200 --race 2400 --lap 45 --seed 3")) return h;
  h.recordingBytes = std::filesystem::file_size(h.recording);
  h.replayBytes = std::filesystem::file_size(h.replay);
  const double carMinutes = 31.0 * 60;
  std::printf("recorded hour of 31 cars: %llu bytes, %u frames, %.0f bytes per car-minute\n",
              static_cast<unsigned long long>(h.recordingBytes), h.frames, h.recordingBytes / carMinutes);
  std::printf("zemreplay hour of 31 cars: %llu bytes, %.0f bytes per car-minute\n",
              static_cast<unsigned long long>(h.replayBytes), h.replayBytes / carMinutes);
  h.ok = true;
  return h;
}

void BM_BytesPerCarMinute(benchmark::State& state) {
  Hour& h = hour();
  if (!h.ok) return state.SkipWithError("no recorded hour");
  for (auto _ : state) benchmark::DoNotOptimize(h.recordingBytes);
  state.counters["recording_B_per_car_min"] = static_cast<double>(h.recordingBytes) / (31.0 * 60);
  state.counters["zemreplay_B_per_car_min"] = static_cast<double>(h.replayBytes) / (31.0 * 60);
}
BENCHMARK(BM_BytesPerCarMinute)->Iterations(1);

// Opening up to the first frame, with the timeline pass over the whole file. 0: the recording,
// 1: zemreplay's replay.
void BM_OpenHour(benchmark::State& state) {
  Hour& h = hour();
  if (!h.ok) return state.SkipWithError("no recorded hour");
  const std::string& path = state.range(0) == 0 ? h.recording : h.replay;
  NullHost host;
  SteadyClock clock;
  for (auto _ : state) {
    ReplayPlayer player(path.c_str(), bench().zem.c_str(), host, clock);
    if (!player.track) return state.SkipWithError("does not load");
    benchmark::DoNotOptimize(player.timelineLength());
  }
}
BENCHMARK(BM_OpenHour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
