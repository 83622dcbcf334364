// The live session's decoding, tick and paints against the heap, counted by the replaced
// allocation functions of replay_alloc_test.cpp (not under the sanitizers).
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "platform/null_net.h"
#include "writers/live_frames.h"
#include "support/heap_count.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"


namespace {

// The live session's receive side decodes every frame into fixed storage, and its tick and paints
// take it over without the heap; only loading a new track allocates.
TEST(LiveAllocations, DecodingTicksAndRepaintsUseNoHeap) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  using live::operator+;
  fixture::TempFolder folder("live_alloc");
  zem::InstallOptions options;
  options.trackName = "ring";
  options.layout = zem::presetLayout("demo");
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(folder.path().string(), options, length, error)) << error;
  const std::string zem = folder.path().string();
  NullNet net;
  FakeClock clock(3000);
  NullHost host;
  std::atomic<int32_t> delay{0};
  const long atStart = heapAllocations();
  LiveSession session(LiveEnvironment{net, clock, host, zem.c_str(), delay}, LiveServer{0x0100007F, 4000, ""});
  ASSERT_GT(heapAllocations(), atStart);  // making the session does allocate: the count is live
  live::Bytes drivers, timing;
  for (uint8_t slot = 0; slot < 32; ++slot) {
    drivers = drivers + live::driverItem("Ann", "Lind" + std::to_string(slot), slot % 7, slot);
    timing = timing + live::timingRecord(slot, 2, 60000 + slot, 59000);
  }
  const std::vector<live::Bytes> frames = {live::frame(4, drivers), live::frame(7, timing),
                                           live::frame(3, live::text("a chat text")), live::frame(6, live::text("Server")),
                                           live::frame(5, live::text("ring") + live::text("cars67")), live::frame(0, {0}),
                                           live::frame(2, live::motionPayload(2900, 0x3, live::Bytes{0x80, 0, 0, 1, 0, 1, 0x80, 0, 0, 2, 0, 1,
                                                                                              0x80, 0, 0, 3, 0, 1, 0x80, 0, 0, 4, 0, 1}))};
  auto dispatchAll = [&] {
    for (const auto& f : frames) dispatchFrame(session.inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs());
  };
  dispatchAll();
  session.liveTick();  // loads the track
  ASSERT_TRUE(session.track);
  for (auto& driver : session.drivers) driver->seen = 1;
  CountingSurface surface;

  const long before = heapAllocations();
  for (int i = 0; i < 20; ++i) {
    dispatchAll();
    session.liveTick();
    session.drawLiveOverlay(surface);
    session.drawStandings(surface);
    clock.advance(10);
  }
  EXPECT_EQ(heapAllocations() - before, 0);
  EXPECT_EQ(session.raceOrder.standings[5].laps, 2u);
  ASSERT_NE(session.results, nullptr);
  EXPECT_EQ(session.results->session(SessionKind::Training).cars[5].laps.size(), 2u)
      << "the results took the records too";
  EXPECT_GT(surface.calls, 32 * 20);
}

}  // namespace
