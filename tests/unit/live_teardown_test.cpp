// Teardown that lets a receive thread go: a thread stuck in a receive that the shutdown does not
// end outlives the wait, and the socket library is then not stopped under it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/host.h"

namespace {

// A socket whose receive blocks until the test releases it, whatever the shutdown does.
class StuckNet final : public Net {
 public:
  bool start() override {
    ++starts;
    return true;
  }
  void stop() override { ++stops; }
  NetSocket open() override { return 3; }
  bool connect(NetSocket, uint32_t, uint16_t, uint32_t) override { return true; }
  int send(NetSocket, const void*, int size) override { return size; }
  int receive(NetSocket, void*, int) override {
    std::unique_lock<std::mutex> hold(lock_);
    receiving = true;
    released_.wait(hold, [&] { return release_; });
    return 0;
  }
  int waitReadable(NetSocket, uint32_t) override { return 1; }
  void shutdown(NetSocket) override {}
  void close(NetSocket) override { closed = true; }
  bool resolve(const char*, uint32_t&) override { return false; }

  void releaseReceive() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      release_ = true;
    }
    released_.notify_all();
  }

  std::atomic<int> starts{0}, stops{0};
  std::atomic<bool> receiving{false}, closed{false};

 private:
  std::mutex lock_;
  std::condition_variable released_;
  bool release_ = false;
};

bool waitUntil(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(LiveTeardown, AThreadLetGoKeepsTheSocketLibraryRunning) {
  static StuckNet net;  // outlives the thread that is let go, which still calls it
  SteadyClock clock;
  NullHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, "", delay};
  env.teardownWaitMs = 50;
  {
    auto session = makeLiveSession(env, LiveServer{0x0100007F, 4000, ""});
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitUntil(net.receiving));
  }  // teardown waits 50 ms, then lets the thread go
  EXPECT_EQ(net.starts.load(), 1);
  EXPECT_EQ(net.stops.load(), 0) << "the socket library was stopped under a running receive";
  net.releaseReceive();
  EXPECT_TRUE(waitUntil(net.closed));  // the thread ends by itself

  // A thread that ends within the wait is joined, and the library is stopped as before.
  StuckNet quick;
  const LiveEnvironment quickEnv{quick, clock, host, "", delay};  // the full 20 s wait
  {
    auto session = makeLiveSession(quickEnv, LiveServer{0x0100007F, 4000, ""});
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitUntil(quick.receiving));
    quick.releaseReceive();
  }
  EXPECT_EQ(quick.stops.load(), 1);
}

}  // namespace
