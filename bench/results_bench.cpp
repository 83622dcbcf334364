// Cost of the results at load: both sessions worked out from the crossing tables (a one-hour
// training with 20 cars, and every table full), and the CSV and JSON export of that training.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "platform/recording.h"
#include "race/driver.h"
#include "results/results.h"
#include "results/results_export.h"
#include "results/results_view.h"

namespace {

// 20 cars driving one hour of training with laps of 45 to 52 s (every ninth lap invalid); the race
// table is the same, as with a replay of a single session.
DriverSlots oneHourTraining() {
  DriverSlots drivers;
  for (int car = 0; car < 20; ++car) {
    const int slot = (car * 7 + 3) % kSlots;
    DriverEntry e;
    e.lastName[0] = static_cast<char>('A' + car);
    e.carType = static_cast<uint32_t>(car % 7);
    e.slot = static_cast<uint32_t>(slot);
    drivers[slot] = initDriver(e);
    finishDriver(*drivers[slot], "cars67");
    uint32_t t = 20000 + static_cast<uint32_t>(car) * 3100;
    int i = 0;
    for (; i < kCrossingTableSize - 1 && t < 3600000; ++i) {
      drivers[slot]->trainingCrossings[i] = t | (i % 9 == 8 ? kCrossingInvalidLap : 0);
      t += 45000 + static_cast<uint32_t>((car * 311 + i * 97) % 7000);
    }
    drivers[slot]->trainingCrossings[i] = kCrossingEnd;
    std::copy(std::begin(drivers[slot]->trainingCrossings), std::end(drivers[slot]->trainingCrossings),
              std::begin(drivers[slot]->raceCrossings));
  }
  return drivers;
}

// 32 cars, 130 crossings each in both sessions (no end mark): the most a replay can hold.
DriverSlots fullTables() {
  DriverSlots drivers;
  for (int s = 0; s < kSlots; ++s) {
    DriverEntry e;
    e.slot = static_cast<uint32_t>(s);
    drivers[s] = initDriver(e);
    uint32_t t = 1000 + static_cast<uint32_t>(s) * 170;
    for (int i = 0; i < kCrossingTableSize; ++i) {
      drivers[s]->trainingCrossings[i] = drivers[s]->raceCrossings[i] = t;
      t += 90000 + static_cast<uint32_t>((s * 37 + i * 11) % 900);
    }
  }
  return drivers;
}

void BM_ResultsOfOneHourTrainingWith20Cars(benchmark::State& state) {
  const DriverSlots drivers = oneHourTraining();
  uint64_t laps = 0;
  for (auto _ : state) {
    Results results;
    results.loadFromDrivers(drivers);
    laps = 0;
    for (const CarResult& car : results.session(SessionKind::Training).cars) laps += car.laps.size();
    benchmark::DoNotOptimize(results.session(SessionKind::Race).rows);
  }
  state.counters["crossings per session"] = static_cast<double>(laps);
}
BENCHMARK(BM_ResultsOfOneHourTrainingWith20Cars)->Unit(benchmark::kMicrosecond);

void BM_ResultsOfFullTables(benchmark::State& state) {
  const DriverSlots drivers = fullTables();
  for (auto _ : state) {
    Results results;
    results.loadFromDrivers(drivers);
    benchmark::DoNotOptimize(results.session(SessionKind::Race).rows);
  }
  state.counters["crossings per session"] = kSlots * kCrossingTableSize;
}
BENCHMARK(BM_ResultsOfFullTables)->Unit(benchmark::kMicrosecond);

void BM_ExportOneHourTraining(benchmark::State& state) {
  const DriverSlots drivers = oneHourTraining();
  Results results;
  results.loadFromDrivers(drivers);
  const ResultsSource source{results, drivers, "demo"};
  const bool json = state.range(0) != 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text =
        json ? resultsJson(source, SessionChoice::Training) : resultsCsv(source, SessionChoice::Training);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(json ? "json" : "csv");
}
BENCHMARK(BM_ExportOneHourTraining)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A repaint of the results window (table, lap chart, lap-time chart) of each session with every
// crossing table full, on a surface that draws nothing: the cost of working out the repaint.
void BM_ResultsWindowRepaintFullTables(benchmark::State& state) {
  const DriverSlots drivers = fullTables();
  Results results;
  results.loadFromDrivers(drivers);
  CountingSurface surface{12, 8};
  const SessionKind kind = state.range(0) == 0 ? SessionKind::Training : SessionKind::Race;
  for (auto _ : state) drawResultsView(&results, &drivers, kind, surface);
}
BENCHMARK(BM_ResultsWindowRepaintFullTables)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same with a car followed: its chart lines are drawn three times and its row on a band.
void BM_ResultsWindowRepaintFollowingFullTables(benchmark::State& state) {
  const DriverSlots drivers = fullTables();
  Results results;
  results.loadFromDrivers(drivers);
  CountingSurface surface{12, 8};
  const SessionKind kind = state.range(0) == 0 ? SessionKind::Training : SessionKind::Race;
  for (auto _ : state) drawResultsView(&results, &drivers, kind, surface, 7);
}
BENCHMARK(BM_ResultsWindowRepaintFollowingFullTables)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
