// Cost of live car motion: decoding Motion messages for 32 cars on the receive thread (one message
// per second in a real race), and the live tick's release of due snapshots every 10 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "live/motion.h"
#include "platform/byte_reader.h"

namespace {

// A message of 32 cars: absolute codes in the first sub-frame, relative ones in the other three
// (as a server sends when every car moves a little), so every car position costs one tangent.
std::vector<uint8_t> motionMessage(uint32_t serverTime) {
  std::vector<uint8_t> b(8);
  storeLe32(b.data(), serverTime);
  storeLe32(b.data() + 4, 0xFFFFFFFFu);
  for (int slot = 0; slot < kSlots; ++slot) {
    const uint32_t w = 0x80000000u | ((static_cast<uint32_t>(slot * 3) & 0x1FF) << 17) | (slot * 400u + serverTime / 100u % 1000u);
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  for (int k = 1; k < 4; ++k)
    for (int slot = 0; slot < kSlots; ++slot) {
      b.push_back(static_cast<uint8_t>((slot + k) % 2 ? 0x01 : 0x7F));  // lateral change +1 or -1
      b.push_back(static_cast<uint8_t>(20 + slot % 7));                 // distance change
    }
  return b;
}

DriverSlots allDrivers() {
  DriverSlots drivers;
  for (auto& d : drivers) d = initDriver(DriverEntry{});
  return drivers;
}

// Decode only; the queue is emptied outside the timing before it fills.
void BM_DecodeMotion32Cars(benchmark::State& state) {
  auto motion = std::make_unique<LiveMotion>();
  DriverSlots drivers = allDrivers();
  const std::vector<uint8_t> msg = motionMessage(5000);
  uint32_t now = 5100;
  for (auto _ : state) {
    motion->decode(msg.data(), msg.size(), now);
    now += 1000;
    if (motion->queue().waiting() > 90) {
      state.PauseTiming();
      motion->release(now + 100000, 0, drivers);
      state.ResumeTiming();
    }
  }
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMotion32Cars);

// Decode one message and release its eight snapshots, as one second of a live race does.
void BM_DecodeAndReleaseMessage(benchmark::State& state) {
  auto motion = std::make_unique<LiveMotion>();
  DriverSlots drivers = allDrivers();
  const std::vector<uint8_t> msg = motionMessage(5000);
  uint32_t now = 5100;
  for (auto _ : state) {
    motion->decode(msg.data(), msg.size(), now);
    benchmark::DoNotOptimize(motion->release(now + 1000, 0, drivers));
    now += 1000;
  }
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndReleaseMessage);

// The common 10 ms tick: snapshots wait but none is due yet.
void BM_ReleaseNothingDue(benchmark::State& state) {
  auto motion = std::make_unique<LiveMotion>();
  DriverSlots drivers = allDrivers();
  const std::vector<uint8_t> msg = motionMessage(5000);
  motion->decode(msg.data(), msg.size(), 5100);
  for (auto _ : state) benchmark::DoNotOptimize(motion->release(5100, 4000, drivers));
}
BENCHMARK(BM_ReleaseNothingDue);

}  // namespace

BENCHMARK_MAIN();
