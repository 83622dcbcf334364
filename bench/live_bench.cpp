// Live session benchmarks:
//   - the live tick with 32 cars on a loaded track: idle, and busy (a chat text, 32 driver entries
//     and 32 timing records decoded and applied, one sort);
//   - the map overlay with 32 cars seen;
//   - framing throughput: a stream of mixed frames cut in 1460-byte receives, alone and with every
//     frame decoded into the inbox.
//   - the tick that shows a due motion snapshot of 32 cars.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "writers/zem_writer.h"
#include "live/frame_cutter.h"
#include "live/live_session.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "platform/null_net.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;

// Shared state of the live benchmarks: a track installed in a folder of its own, a session on it
// that has received a hello text and 32 drivers, and a fake clock that moves only when a benchmark
// advances it.
struct Setup {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kervio_live_bench_" + std::to_string(::getpid()));
  // The installed track and the session's zem folder are the temporary folder itself.
  std::string zem = folder.string();
  NullNet net;
  FakeClock clock{1000};
  NullHost host;
  // The delay is shared with the session through env; the motion benchmark sets it to 0.
  std::atomic<int32_t> delay{1000};
  LiveEnvironment env{net, clock, host, zem.c_str(), delay};
  std::unique_ptr<LiveSession> session;

  Setup() {
    zem::InstallOptions options;
    options.trackName = "bench";
    options.layout = zem::presetLayout("oval");
    uint32_t length = 0;
    std::string error;
    // A failed install is only printed, and the session is built anyway.
    if (!zem::installTrack(zem, options, length, error)) std::fprintf(stderr, "live_bench: %s\n", error.c_str());
    session = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 4000, ""});
    send(live::frame(5, live::text("bench") + live::text("cars67")));
    Bytes drivers;
    for (uint8_t slot = 0; slot < 32; ++slot) drivers = drivers + live::driverItem("Driver", "Number" + std::to_string(slot), slot % 7, slot);
    send(live::frame(4, drivers));
    // This tick applies the two dispatched frames; the loop below then marks each slot seen and
    // spaces them 40000 apart in trackPos, for example slot 3 at 120000.
    session->liveTick();
    for (uint32_t slot = 0; slot < 32; ++slot) {
      session->drivers[slot]->seen = 1;
      session->drivers[slot]->trackPos = slot * 40000;
    }
  }
  ~Setup() {
    // The session is released before its folder is removed.
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The frame's length is passed as a uint16_t, with the fake clock's current tick as the time.
  void send(const Bytes& f) { dispatchFrame(session->inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs()); }
};

void BM_LiveTickIdle32Cars(benchmark::State& state) {
  Setup s;
  for (auto _ : state) benchmark::DoNotOptimize(s.session->liveTick());
}
BENCHMARK(BM_LiveTickIdle32Cars);

void BM_LiveTickBusy32Cars(benchmark::State& state) {
  Setup s;
  Bytes drivers, timing;
  for (uint8_t slot = 0; slot < 32; ++slot) {
    drivers = drivers + live::driverItem("Driver", "Number" + std::to_string(slot), slot % 7, slot);
    timing = timing + live::timingRecord(slot, 3, 90000 + slot, 30000 + slot);
  }
  const Bytes driverFrame = live::frame(4, drivers), timingFrame = live::frame(7, timing),
              chatFrame = live::frame(3, live::text("a chat text of some forty characters...."));
  // The three frames are sent again each iteration, so every timed tick has a chat text, 32
  // drivers and 32 timing records to apply.
  for (auto _ : state) {
    s.send(chatFrame);
    s.send(driverFrame);
    s.send(timingFrame);
    benchmark::DoNotOptimize(s.session->liveTick());
  }
}
BENCHMARK(BM_LiveTickBusy32Cars);

// One Motion message of 32 cars per 100 ticks (one a second, as a server sends them), the delay at
// 0: eight ticks in a hundred show a snapshot, and the message is decoded in the timed loop.
void BM_LiveTickWithMotion32Cars(benchmark::State& state) {
  Setup s;
  s.delay = 0;
  Bytes codes;
  for (int sub = 0; sub < 4; ++sub)
    for (uint32_t slot = 0; slot < 32; ++slot) {
      // The top bit is set, (slot*3)&0x1FF goes at bit 17, and the low bits hold slot*4000+sub*50;
      // for slot 2, sub 1 that is 0x80000000 | 6<<17 | 8050.
      const uint32_t word = 0x80000000u | ((slot * 3) & 0x1FF) << 17 | (slot * 4000 + sub * 50);
      // Each word is stored most significant byte first.
      for (int k = 3; k >= 0; --k) codes.push_back(static_cast<uint8_t>(word >> (8 * k)));
    }
  Bytes frame = live::frame(2, live::motionPayload(0, 0xFFFFFFFFu, codes));
  int tick = 0;
  for (auto _ : state) {
    if (tick++ % 100 == 0) {
      // On iterations 0, 100, 200 and so on, the clock's current tick is stored little-endian at
      // byte 8 of the frame before it is sent again.
      storeLe32(frame.data() + 8, s.clock.tickMs());
      s.send(frame);
    }
    // Each iteration is 10 ms, so one message is sent per 1000 ms of fake time.
    s.clock.advance(10);
    benchmark::DoNotOptimize(s.session->liveTick());
  }
}
BENCHMARK(BM_LiveTickWithMotion32Cars);

void BM_LiveOverlay32Cars(benchmark::State& state) {
  Setup s;
  RecordingSurface surface;
  for (auto _ : state) {
    // Cleared each iteration, so the counter reports the calls of a single paint.
    surface.clear();
    s.session->drawLiveOverlay(surface);
  }
  state.counters["calls"] = static_cast<double>(surface.calls.size());
}
BENCHMARK(BM_LiveOverlay32Cars);

Bytes mixedStream() {
  Bytes stream;
  // Rounds are appended until the stream reaches 1 MiB: a motion frame of 8+4*32*4 = 520 bytes, a
  // 100-byte frame, a chat frame, and a text written with false as its second argument.
  while (stream.size() < (1u << 20)) {
    stream = stream + live::frame(2, Bytes(8 + 4 * 32 * 4, 0x81)) + live::frame(7, Bytes(100, 3)) +
             live::frame(3, live::text("chat")) + live::text("noise", false);
  }
  return stream;
}

// Only counts frames, so this benchmark times the cutting alone.
struct CountingSink final : FrameSink {
  size_t frames = 0;
  void frame(const uint8_t*, uint16_t) override { ++frames; }
};

struct DispatchSink final : FrameSink {
  LiveInbox inbox;
  void frame(const uint8_t* f, uint16_t length) override {
    dispatchFrame(inbox, f, length, 0);
    TimingRecord r;
    // The timing and chat queues are emptied after each frame so they never fill over the
    // megabyte.
    while (inbox.timing.take(r)) {
    }
    uint8_t text[255];
    while (inbox.chat.take(text) != 0 || inbox.chat.fillLevel() != 0) {
    }
  }
};

template <class Sink>
void cutStream(benchmark::State& state) {
  const Bytes stream = mixedStream();
  auto sink = std::make_unique<Sink>();
  for (auto _ : state) {
    // A new cutter for each pass, so nothing held from the end of one pass reaches the next.
    FrameCutter cutter;
    // The stream is fed in 1460-byte receives; the last piece is whatever is left.
    for (size_t at = 0; at < stream.size(); at += 1460) cutter.feed(stream.data() + at, std::min<size_t>(1460, stream.size() - at), *sink);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_FrameCutting(benchmark::State& state) { cutStream<CountingSink>(state); }
BENCHMARK(BM_FrameCutting);
void BM_FrameCuttingAndDecoding(benchmark::State& state) { cutStream<DispatchSink>(state); }
BENCHMARK(BM_FrameCuttingAndDecoding);

}  // namespace

BENCHMARK_MAIN();
