// The 10 ms tick and the paint path run many times a second: a tick with nothing due, a tick that
// plays frames and a repaint of the map must not touch the heap. Counted by replacing the global
// allocation functions (not under the sanitizers, which bring their own).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/race_sources.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "support/heap_count.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<long> failingAllocation{0};  // the count at which operator new throws; 0: never
}

long heapAllocations() { return allocations.load(); }
void failAllocationAt(long count) { failingAllocation.store(count); }

#if KERVIO_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
  const long count = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  if (count == failingAllocation.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

// The track "ring" and a replay on it with two cars placed in every frame, crossings and a single
// car record: every kind of work a tick and a repaint do.
void writeReplay(fixture::TempFolder& folder, std::string& path) {
  zem::InstallOptions options;
  options.trackName = "ring";
  options.layout = zem::presetLayout("demo");
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(folder.path().string(), options, length, error)) << error;
  auto bytes = fixture::ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}});
  bytes.lapBlock().crossings(3, {1000, 2000, 3000}).crossings(7, {1500, 2500});
  bytes.frameStream();
  for (uint32_t f = 0; f < 400; ++f)
    bytes.frame({fixture::sessionClock(0, f * 100 / 36), fixture::positionList({{3, 10 * f, 0}, {7, 20 * f, 5}}),
                 fixture::singleCar(f, 100)});
  path = folder.file("alloc.rpy");
  ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
}

TEST(ReplayAllocations, TicksAndRepaintsUseNoHeap) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  fixture::TempFolder folder("replay_alloc");
  std::string path;
  ASSERT_NO_FATAL_FAILURE(writeReplay(folder, path));
  NullHost host;
  FakeClock clock(3000);
  const long atStart = allocations.load();
  ReplayPlayer player(path.c_str(), folder.path().string().c_str(), host, clock);
  ASSERT_GT(allocations.load(), atStart);  // loading does allocate: the count is live
  ASSERT_NE(player.track, nullptr);
  player.track->fitToWindow(640, 480);
  CountingSurface surface;

  const long before = allocations.load();
  EXPECT_FALSE(player.stepPlayback());  // idle: nothing due yet
  clock.advance(5000);
  EXPECT_TRUE(player.stepPlayback());  // 180 frames with crossings and re-sorting
  player.drawReplayOverlay(surface);
  player.drawStandings(surface);
  player.forward();
  clock.advance(1000);
  EXPECT_TRUE(player.stepPlayback());
  player.drawReplayOverlay(surface);
  EXPECT_EQ(player.raceOrder.standings[3].laps, 3u);
  const uint32_t played = player.playbackPosition;
  // Jumps come from keys and the slider, between ticks, and keep off the heap as well.
  EXPECT_TRUE(player.seekTo(390));
  EXPECT_TRUE(player.seekBySeconds(-10));
  EXPECT_TRUE(player.seekToEnd());
  player.drawReplayOverlay(surface);
  EXPECT_TRUE(player.seekToStart());
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GT(played, 180u);
  EXPECT_GT(surface.calls, 10);
  EXPECT_EQ(player.playbackPosition, 0u);
}

// The same through the current race source, with the map painted in its two layers.
TEST(ReplayAllocations, SourceStepsAndLayeredRepaintsUseNoHeap) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  fixture::TempFolder folder("replay_alloc_source");
  std::string path;
  ASSERT_NO_FATAL_FAILURE(writeReplay(folder, path));
  NullHost host;
  FakeClock clock(3000);
  RaceSources sources;
  sources.currentReplay = std::make_unique<ReplayPlayer>(path.c_str(), folder.path().string().c_str(), host, clock);
  ASSERT_NE(currentTrack(sources), nullptr);
  fitSourceToMapArea(sources, 640, 480);
  CountingSurface track, overTrack, standings;
  const long before = allocations.load();
  EXPECT_FALSE(stepSource(sources));
  clock.advance(5000);
  EXPECT_TRUE(stepSource(sources));
  drawSourceTrack(sources, track);
  drawSourceOverTrack(sources, overTrack);
  drawSourceStandings(sources, standings);
  runReplayCommand(sources, cmd::Forward);
  clock.advance(1000);
  EXPECT_TRUE(stepSource(sources));
  drawSourceOverTrack(sources, overTrack);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GT(track.calls, 10);
  EXPECT_GT(overTrack.calls, 0);
}

// The live tick hands every timing record to the results as well: growing a car's laps up to the
// most a record can count, and a new meeting, stay off the heap.
TEST(ReplayAllocations, ResultsTakeLiveTimingRecordsWithoutTheHeap) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  auto results = std::make_unique<Results>();
  DriverSlots drivers;
  for (uint32_t slot : {0u, 31u}) drivers[slot] = initDriver(DriverEntry{});
  results->setPresent(drivers);
  const long before = allocations.load();
  for (int session = 0; session < 2; ++session)
    for (uint32_t laps = 1; laps <= 255; ++laps)
      for (uint8_t slot : {0, 31}) {
        TimingRecord r;
        r.bytes[0] = static_cast<uint8_t>(slot | (session == 1 ? 0x80 : 0));
        r.bytes[1] = static_cast<uint8_t>(laps == 255 && slot == 31 ? 254 : laps);
        storeLe32(r.bytes + 2, laps * 60000 + slot);
        storeLe32(r.bytes + 6, 60000 + slot);
        results->apply(r);
      }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(results->session(SessionKind::Race).cars[0].laps.size(), 255u);
  EXPECT_EQ(results->session(SessionKind::Race).rows[0].slot, 0);
}

}  // namespace
