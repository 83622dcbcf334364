// Cost of the race model on the playback and paint paths: advanceTo once per 10 ms tick over a
// full 32-car race, the idle tick where no car crosses, and one standings repaint.
#include <benchmark/benchmark.h>

#include "platform/recording.h"
#include "race/race_order.h"

namespace {

// 32 cars, 129 laps each of about 90 s, staggered so that crossings spread over the race.
DriverSlots fullRace() {
  DriverSlots drivers;
  for (int s = 0; s < kSlots; ++s) {
    DriverEntry e;
    e.lastName[0] = static_cast<char>('A' + s % 26);
    e.carType = static_cast<uint32_t>(s % 7);
    drivers[s] = initDriver(e);
    finishDriver(*drivers[s], "cars67");
    uint32_t t = 1000 + static_cast<uint32_t>(s) * 170;
    for (int i = 0; i < kCrossingTableSize - 1; ++i) {
      drivers[s]->raceCrossings[i] = t;
      t += 90000 + static_cast<uint32_t>((s * 37 + i * 11) % 900);
    }
    drivers[s]->raceCrossings[kCrossingTableSize - 1] = kCrossingEnd;
  }
  return drivers;
}

void BM_AdvanceWholeRaceInTicks(benchmark::State& state) {
  const DriverSlots drivers = fullRace();
  for (auto _ : state) {
    RaceOrder ro;
    ro.resetOrder(1);
    for (uint32_t t = 0; t < 130u * 91000u; t += 10) ro.advanceTo(t, drivers);
    benchmark::DoNotOptimize(ro.order);
  }
  state.counters["ticks"] = 130.0 * 91000.0 / 10.0;
}
BENCHMARK(BM_AdvanceWholeRaceInTicks)->Unit(benchmark::kMillisecond);

void BM_IdleTick(benchmark::State& state) {
  const DriverSlots drivers = fullRace();
  RaceOrder ro;
  ro.resetOrder(1);
  ro.advanceTo(500000, drivers);
  for (auto _ : state) {
    ro.advanceTo(500001, drivers);
    benchmark::DoNotOptimize(ro.standings);
  }
}
BENCHMARK(BM_IdleTick);

void BM_DrawStandings(benchmark::State& state) {
  const DriverSlots drivers = fullRace();
  RaceOrder ro;
  ro.resetOrder(1);
  ro.advanceTo(3000000, drivers);
  RecordingSurface surface;
  for (auto _ : state) {
    surface.clear();
    ro.drawStandings(surface, drivers);
    benchmark::DoNotOptimize(surface.calls.data());
  }
}
BENCHMARK(BM_DrawStandings);

}  // namespace

BENCHMARK_MAIN();
