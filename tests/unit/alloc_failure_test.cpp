// Joining a server, loading a replay and loading a live track while memory runs out: each single
// allocation along the way is made to fail in turn (operator new of replay_alloc_test.cpp), and
// each time the result is no source, or a whole one, never a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/host.h"
#include "replay/replay_player.h"
#include "support/heap_count.h"
#include "support/replay_fixture.h"
#include "writers/live_frames.h"


namespace {

// Counts the messages shown and allocates nothing, so that the failing allocation is the program's.
class MessageCountingHost final : public Host {
 public:
  void enableCommand(int, bool) override {}
  void invalidateStandings() override {}
  void invalidateChat() override {}
  void showMessage(const char*) override { ++messages; }
  void setWindowTitles(const char*) override {}
  void setWaitCursor(bool) override {}
  void invalidateMapArea(bool) override {}
  MapAreaSize mapAreaSize() override { return {640, 480}; }
  void renameHistoryServer(uint32_t, uint16_t, const char*) override {}
  int messages = 0;
};

// Runs `attempt` once without failures to count its allocations, then once per allocation with
// that one failing. `attempt` answers whether it made its object; returns how many times it did not.
template <typename Attempt>
long failEachAllocation(Attempt attempt, long& total) {
  const long before = heapAllocations();
  EXPECT_TRUE(attempt()) << "without a failure";
  total = heapAllocations() - before;
  long refused = 0;
  for (long i = 1; i <= total; ++i) {
    failAllocationAt(heapAllocations() + i);
    const bool made = attempt();
    failAllocationAt(0);
    refused += !made;
  }
  return refused;
}

TEST(AllocationFailure, JoiningAServerLeavesNoSessionOrAWholeOne) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  NullNet net;
  FakeClock clock(1000);
  NullHost host;
  std::atomic<int32_t> delay{0};
  const LiveEnvironment env{net, clock, host, "", delay};
  long total = 0;
  const long refused = failEachAllocation(
      [&] {
        std::unique_ptr<LiveSession> session = makeLiveSession(env, LiveServer{0x0100007F, 4000, ""});
        if (!session) return false;
        session->liveTick();  // a session that was made works
        return true;
      },
      total);
  EXPECT_GT(total, 32);  // every slot's driver at least
  EXPECT_GT(refused, 0);
}

TEST(AllocationFailure, LoadingAReplayLeavesNoPlayerOrAWholeOne) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  fixture::TempFolder folder("alloc_failure_replay");
  ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
  auto bytes = fixture::ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}});
  bytes.frameStream();
  for (uint32_t f = 0; f < 100; ++f)
    bytes.frame({fixture::sessionClock(0, f * 100 / 36), fixture::positionList({{3, 10 * f, 0}, {7, 20 * f, 5}})});
  const std::string path = folder.file("failure.rpy");
  ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
  const std::string zem = folder.path().string();
  NullHost host;
  FakeClock clock(1000);
  long total = 0;
  const long refused = failEachAllocation(
      [&] {
        std::unique_ptr<ReplayPlayer> player = makeReplayPlayer(path.c_str(), zem.c_str(), host, clock);
        if (!player || !player->track) return false;
        clock.advance(100);
        player->stepPlayback();
        return true;
      },
      total);
  EXPECT_GT(total, 0);
  EXPECT_GT(refused, 0);
}

TEST(AllocationFailure, LoadingALiveTrackLeavesNoTrackAndTellsTheUser) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  using live::operator+;
  fixture::TempFolder folder("alloc_failure_live");
  ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
  const std::string zem = folder.path().string();
  NullNet net;
  FakeClock clock(3000);
  MessageCountingHost host;
  std::atomic<int32_t> delay{0};
  const live::Bytes setup = live::frame(5, live::text("ring") + live::text("cars67"));
  int messages = 0;
  long loadAllocations = 0;
  // A session that has the RaceSetup waiting; its next tick loads the track, with the allocation
  // `offset` allocations into the tick failing (0: none).
  auto loadWithFailureAt = [&](long offset) {
    LiveSession session(LiveEnvironment{net, clock, host, zem.c_str(), delay}, LiveServer{0x0100007F, 4000, ""});
    dispatchFrame(session.inbox(), setup.data(), static_cast<uint16_t>(setup.size()), clock.tickMs());
    const int shown = host.messages;
    const long before = heapAllocations();
    if (offset > 0) failAllocationAt(before + offset);
    session.liveTick();
    failAllocationAt(0);
    if (offset == 0) loadAllocations = heapAllocations() - before;
    messages += host.messages > shown;
    return session.track != nullptr;
  };
  ASSERT_TRUE(loadWithFailureAt(0));
  ASSERT_GT(loadAllocations, 0);
  ASSERT_EQ(messages, 0);
  int refusedLoads = 0;
  for (long i = 1; i <= loadAllocations; ++i) refusedLoads += !loadWithFailureAt(i);
  EXPECT_GT(refusedLoads, 0);
  EXPECT_EQ(messages, refusedLoads) << "each track that did not load was reported";
}

}  // namespace
