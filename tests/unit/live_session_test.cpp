// Live sessions against the test server on 127.0.0.1: the handshake, the outcome messages, a silent
// server, a track that is not installed, and teardown while connecting and while receiving.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/posix/posix_net.h"
#include "platform/recording.h"
#include "platform/null_net.h"
#include "writers/live_frames.h"
#include "support/forwarding_net.h"
#include "support/live_server.h"

namespace {

using live::Bytes;
using live::operator+;
using live::TestServer;

// Each test builds a session on the real POSIX sockets against a TestServer on the loopback
// address and sees the outcome only through the recording host. The session reports what the
// receive thread found only when it ticks, so the tests keep ticking. The FakeClock never advances
// by itself, so the thread's pauses take no real time.
class LiveSessionTest : public ::testing::Test {
 protected:
  // The session connects while it is being built: right after this returns, the tests already
  // check the status, the receive thread and the wait cursor.
  std::unique_ptr<LiveSession> join(uint16_t port, const char* password = "") {
    return std::make_unique<LiveSession>(env, LiveServer{live::kLoopback, port, password});
  }
  // Ticks (with short real pauses) until `done` holds or 5 s have passed.
  bool tickUntil(LiveSession& session, const std::function<bool()>& done) {
    // The deadline uses real time because the FakeClock does not move while the receive thread
    // works in the background.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // The tick runs before `done` is checked, because only a tick turns what the thread received
      // into messages, titles and chat lines.
      session.liveTick();
      if (done()) return true;
      // This short real pause gives the receive thread time to take in more of the server's
      // script.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A fixed number of ticks is used after an outcome, to show that later ticks add no second
  // message.
  void tickSome(LiveSession& session, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      session.liveTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  PosixNet posix;
  Net* net = &posix;
  FakeClock clock{1000};  // the receive thread's pauses pass at once
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  // No folder exists at this path, so any track the server names cannot be loaded.
  std::string zemFolder = "/nonexistent-zem";
  // The environment is declared after `net`, `host` and `zemFolder`, so those members are already
  // built when it takes them; it keeps `zemFolder.c_str()`, so that string has to stay unchanged.
  LiveEnvironment env{*net, clock, host, zemFolder.c_str(), delay};
};


TEST_F(LiveSessionTest, HandshakeAndAHealthyConnectionThatTheServerCloses) {
  struct Case {
    const char* password;
    std::string handshake;
  };
  // Each handshake is a 15-byte fixed prefix, then the password, then a NUL: 15 + 0 + 1 = 16
  // bytes, and 15 + 11 + 1 = 27 bytes for "secret pass".
  const Case cases[] = {{"", std::string("Zaeiyv alquftm:\0", 16)},
                        {"secret pass", std::string("Zaeiyv alquftm:secret pass\0", 27)}};
  for (const auto& c : cases) {
    RecordingHost fresh;
    // The shared recorder is reset at the start of each case, so the cursor, message, title and
    // window lists start empty.
    host = fresh;
    // The script sends the server's name, a chat line and a driver for slot 3, and then the server
    // closes the connection.
    TestServer server(live::frame(6, live::text("Test Server")) + live::frame(3, live::text("hello all")) +
                          live::frame(4, live::driverItem("Jim", "Clark", 1, 3)),
                      TestServer::Then::Close);
    auto session = join(server.port(), c.password);
    EXPECT_TRUE(session->hasReceiveThread());
    // The wait cursor is shown for the connect and then taken away, both before the constructor
    // returns.
    EXPECT_EQ(host.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host.isEnabled(cmd::ChatWindow));
    // The message is waited for because it only comes after the server has closed and a tick has
    // seen that the thread ended.
    ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
    EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
    EXPECT_EQ(host.titles, std::vector<std::string>{"Test Server"});
    ASSERT_EQ(session->chatLines.count(), 1u);
    EXPECT_EQ(session->chatLines.line(0), "hello all");
    EXPECT_STREQ(session->drivers[3]->displayName, "J.Clark");
    // More ticks after the report show that the closed connection is reported only once.
    tickSome(*session, 5);
    EXPECT_EQ(host.messages.size(), 1u) << "shown once";
    ASSERT_TRUE(server.finished(5000));
    EXPECT_EQ(server.handshake, c.handshake);
    EXPECT_EQ(server.bytesAfterHandshake, 0u) << "the client sends nothing but the handshake";
    EXPECT_TRUE(server.clientClosed);
    session.reset();
    // Ending the session turns the chat window off again.
    EXPECT_FALSE(host.isEnabled(cmd::ChatWindow));
  }
}

// A type-0 frame carries a status code, and the code in force when the thread ends picks the
// message: 1 followed by 0 gives "connection closed". Code 9 gives no message, and bytes before a
// frame do not hide the frame that follows them.
TEST_F(LiveSessionTest, TheStatusAtTheEndChoosesTheMessage) {
  struct Case {
    Bytes script;
    const char* message;  // nullptr: none
  };
  const Case cases[] = {
      {live::frame(0, {1}), "wrong password"},
      {live::frame(0, {2}), "number of clients exceeded"},
      {live::frame(0, {3}), "connection failed"},
      {live::frame(0, {1}) + live::frame(0, {0}), "connection closed"},
      {live::frame(0, {9}), nullptr},
      {live::text("garbage before", false) + live::frame(0, {2}), "number of clients exceeded"},
  };
  for (const auto& c : cases) {
    // The host is shared across the cases, so its messages are cleared before each one.
    host.messages.clear();
    TestServer server(c.script, TestServer::Then::Close, 3);
    auto session = join(server.port(), "wrong");
    ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
    // The thread ends first and the message only comes on a later tick, so some more ticks run
    // before the check.
    tickSome(*session, 5);
    if (c.message) {
      EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
      EXPECT_EQ(session->status(), SessionStatus::Reported);
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
    // Drawing the overlay after the end must produce no calls at all.
    RecordingSurface surface;
    session->drawLiveOverlay(surface);
    EXPECT_TRUE(surface.calls.empty()) << "no title line after the end";
  }
}

TEST_F(LiveSessionTest, ARefusedConnectionFails) {
  // Because the constructor waits for the connect, a refused port already shows ConnectFailed
  // here; the message comes later, on a tick.
  auto session = join(live::closedPort());
  EXPECT_EQ(session->status(), SessionStatus::ConnectFailed);
  ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
  tickSome(*session, 3);
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection failed"});
}

// A server that sends nothing and never closes leaves the status at Ok, with no message and the
// thread still running.
TEST_F(LiveSessionTest, ASilentServerKeepsTheSessionConnectedUntilTeardown) {
  TestServer server({}, TestServer::Then::StaySilent);
  auto session = join(server.port());
  tickSome(*session, 30);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(session->status(), SessionStatus::Ok);
  EXPECT_FALSE(session->receiveThreadEnded());
  session.reset();  // teardown while the thread waits in a receive
  ASSERT_TRUE(server.finished(5000));
  // Teardown closes the socket even though no receive ever returned data.
  EXPECT_TRUE(server.clientClosed);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(LiveSessionTest, ATrackThatIsNotInstalledClosesTheConnectionWithOneMessage) {
  // The setup frame names a track that is not in the missing folder, and the server then stays
  // silent.
  TestServer server(live::frame(6, live::text("Far Away")) + live::frame(5, live::text("nowhere") + live::text("cars67")),
                    TestServer::Then::StaySilent);
  auto session = join(server.port());
  ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
  EXPECT_EQ(host.messages, std::vector<std::string>{"not able to load track (nowhere), maybe not installed?"});
  // The connection ends because of that report, not because of the server, as the server never
  // closes.
  ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
  ASSERT_TRUE(server.finished(5000));
  EXPECT_TRUE(server.clientClosed) << "the tick closed the connection";
  tickSome(*session, 5);
  EXPECT_EQ(host.messages.size(), 1u) << "nothing more when the connection ends";
}

// Two hundred chat frames keep the receive thread busy handing frames over, so teardown comes in
// the middle of that work and still has to end the thread.
TEST_F(LiveSessionTest, TeardownWhileFramesArriveEndsTheThread) {
  Bytes script;
  for (int i = 0; i < 200; ++i) script = script + live::frame(3, live::text("chat line " + std::to_string(i)));
  TestServer server(script, TestServer::Then::StaySilent, 64);
  auto session = join(server.port());
  tickSome(*session, 3);
  session.reset();
  ASSERT_TRUE(server.finished(5000));
  EXPECT_TRUE(server.clientClosed);
}

// Sockets that connect only when told to; a shutdown ends a pending connect, as the real ones do.
class HangingConnectNet final : public ForwardingNet {
 public:
  // Every call that is not overridden here goes to the real sockets.
  explicit HangingConnectNet(Net& real) : ForwardingNet(real) {}
  // Waits for a shutdown far longer than the session's own wait (bounded all the same).
  bool connect(NetSocket, uint32_t, uint16_t, uint32_t) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches a shutdown that came before the wait began, and the 30 s limit
    // keeps a broken test from hanging forever.
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return shutDown_; });
    ++connectsEnded;
    // The connect always fails, whether it was ended by a shutdown or by the 30 s limit.
    return false;
  }
  void shutdown(NetSocket s) override {
    real_.shutdown(s);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The flag is set under the lock and the waiters are woken after it is released, so a
      // connect that is waiting sees the change.
      shutDown_ = true;
      ++shutdowns;
    }
    changed_.notify_all();
  }
  void close(NetSocket s) override {
    ++closes;
    real_.close(s);
  }
  // These counters are atomic because the connecting thread writes them while the test thread
  // reads them.
  std::atomic<int> shutdowns{0}, closes{0}, connectsEnded{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shutDown_ = false;
};

TEST_F(LiveSessionTest, AConnectThatHangsIsEndedAfterTheWaitAsConnectionFailed) {
  HangingConnectNet hanging(posix);
  LiveEnvironment hangingEnv{hanging, clock, host, zemFolder.c_str(), delay};
  auto session = std::make_unique<LiveSession>(hangingEnv, LiveServer{live::kLoopback, 9, ""});
  // The session's own wait ran out while it was being built, and that wait is what shut the socket
  // down.
  EXPECT_EQ(hanging.shutdowns.load(), 1) << "the wait of 6000 ms ran out";
  ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection failed"});
  // Teardown after the failure neither shuts the socket down a second time nor closes it twice.
  session.reset();
  EXPECT_EQ(hanging.shutdowns.load(), 1) << "shut down once";
  EXPECT_EQ(hanging.closes.load(), 1) << "closed once";
  EXPECT_EQ(hanging.connectsEnded.load(), 1);
}

// Receives that ignore a shutdown until the test lets them go: the receive thread outlives teardown.
class StuckReceiveNet final : public ForwardingNet {
 public:
  explicit StuckReceiveNet(Net& real) : ForwardingNet(real) {}
  int receive(NetSocket, void* buffer, int size) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Each receive blocks until release() is called; a shutdown of the real socket does not wake
    // it.
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
    // A chat frame arrives after the session is gone: the thread still decodes into its state.
    static const Bytes late = live::frame(3, live::text("late"));
    // After the single late frame, or when the buffer cannot hold it, the receive returns 0, so
    // the thread takes the connection as closed and ends.
    if (delivered_ || size < static_cast<int>(late.size())) return 0;
    delivered_ = true;
    std::memcpy(buffer, late.data(), late.size());
    return static_cast<int>(late.size());
  }
  void close(NetSocket s) override {
    real_.close(s);
    closes.fetch_add(1);
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  std::atomic<int> closes{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false, delivered_ = false;
};

TEST_F(LiveSessionTest, AThreadThatOutlivesTeardownKeepsWhatItUses) {
  TestServer server({}, TestServer::Then::StaySilent);
  StuckReceiveNet stuck(posix);
  LiveEnvironment shortWait{stuck, clock, host, zemFolder.c_str(), delay, 100};
  auto session = std::make_unique<LiveSession>(shortWait, LiveServer{live::kLoopback, server.port(), ""});
  ASSERT_TRUE(session->hasReceiveThread());
  session.reset();  // gives up on the thread after 100 ms and lets it go
  stuck.release();  // the thread decodes one more frame, then ends and frees its state itself
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The close made by the thread that was let go is the sign that it has finished on its own; the
  // test polls for it for up to 10 s.
  while (stuck.closes.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(stuck.closes.load(), 1);
  ASSERT_TRUE(server.finished(10000));
  EXPECT_TRUE(server.clientClosed);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the thread return
}

}  // namespace
