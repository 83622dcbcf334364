// Repaint cost of the track map: the outline of a 200-section track and 32 car markers on the
// recording surface, and the 32 position mappings a repaint makes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_reader.h"
#include "platform/recording.h"
#include "track/car_marker.h"
#include "track/track.h"
#include "writers/zem_writer.h"

namespace {

// 100 straights and 100 curves of 3.6 degrees: a closed 200-section polygon with rounded corners.
std::string layout200() {
  std::string layout;
  for (int i = 0; i < 100; ++i) layout += "S300 L3.6r2000 ";
  return layout;
}

struct Fixture {
  std::unique_ptr<Track> track = std::make_unique<Track>();
  Driver drivers[32];
  uint32_t length = 0;

  Fixture() {
    zem::TrackPlan plan;
    std::string error;
    if (!zem::buildTrack(layout200(), plan, error)) std::fprintf(stderr, "layout: %s\n", error.c_str());
    length = plan.totalLength();
    auto path = std::filesystem::temp_directory_path() / "kervio_track_bench.trk";
    zem::writeBytes(path.string(), zem::encodeTrackFile(plan));
    FileReader reader;
    if (reader.open(path.string().c_str())) readTrackFile(reader, *track);
    std::filesystem::remove(path);
    track->fitToWindow(800, 600);
    for (int i = 0; i < 32; ++i) {
      Driver& d = drivers[i];
      d.seen = 1;
      d.trackPos = static_cast<uint32_t>(length / 9.84252 * i / 32);
      d.lateral = (i % 5 - 2) * 20;
      d.entry.carType = static_cast<uint32_t>(i % 7);
      std::snprintf(d.displayName, sizeof d.displayName, "D.River%02d", i);
    }
  }
};

void BM_Repaint(benchmark::State& state) {
  Fixture f;
  RecordingSurface surface;
  surface.calls.reserve(4096);
  for (auto _ : state) {
    surface.clear();
    f.track->draw(surface);
    for (const Driver& d : f.drivers) drawCarMarker(d, surface, *f.track);
    benchmark::DoNotOptimize(surface.calls.data());
  }
  state.counters["calls"] = static_cast<double>(surface.calls.size());
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMicrosecond);

// The same repaint zoomed in 8x with the camera moving the middle every round, as a followed car
// does: the outline is drawn whole (off-map parts included) from the zoomed transform.
void BM_RepaintZoomed8xMoving(benchmark::State& state) {
  Fixture f;
  f.track->view.zoomAbout(400, 300, 8);
  RecordingSurface surface;
  surface.calls.reserve(4096);
  double step = 0;
  for (auto _ : state) {
    surface.clear();
    f.track->view.centreOn(f.track->view.fitCentreX + step, f.track->view.fitCentreY);
    step = step > 1000 ? 0 : step + 7;
    f.track->draw(surface);
    for (const Driver& d : f.drivers) drawCarMarker(d, surface, *f.track);
    benchmark::DoNotOptimize(surface.calls.data());
  }
  state.counters["calls"] = static_cast<double>(surface.calls.size());
}
BENCHMARK(BM_RepaintZoomed8xMoving)->Unit(benchmark::kMicrosecond);

void BM_MapPoint32(benchmark::State& state) {
  Fixture f;
  const uint32_t step = f.length / 32;
  for (auto _ : state) {
    for (uint32_t i = 0; i < 32; ++i) {
      MapPoint p = f.track->first->mapPoint(i * step + 17, static_cast<int32_t>(i));
      benchmark::DoNotOptimize(p);
    }
  }
}
BENCHMARK(BM_MapPoint32)->Unit(benchmark::kMicrosecond);

void BM_FitToWindow(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.track->fitToWindow(800, 600);
    benchmark::DoNotOptimize(f.track->scaleX);
  }
}
BENCHMARK(BM_FitToWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
