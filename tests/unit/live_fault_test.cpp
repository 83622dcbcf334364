// Hostile race servers on 127.0.0.1: a reset inside a frame, one byte a second, megabytes of
// garbage, a flood of frames while the window thread ticks, frames that claim more than is sent,
// status codes without a message, and teardown while connecting and while receiving. Whatever the
// server does, the receive thread ends, at most one message is shown, and teardown ends in its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/posix/posix_net.h"
#include "platform/recording.h"
#include "support/forwarding_net.h"
#include "support/live_server.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;
using live::TestServer;

// The teardown bound handed to every LiveEnvironment below; each hostile case ends in endAndCheck,
// which expects endReceiveThread to report success within it.
constexpr uint32_t kTeardownBoundMs = 3000;

// Each test runs a real POSIX socket session against a local hostile server and drives the
// window-thread side by hand with liveTick. The host records every title and message the session
// shows, and the looped tests share it across their cases, so they clear its messages first.
class LiveFault : public ::testing::Test {
 protected:
  // Every session here joins a loopback server on the given port through the fixture's shared
  // environment.
  std::unique_ptr<LiveSession> join(uint16_t port) {
    return std::make_unique<LiveSession>(env, LiveServer{live::kLoopback, port, ""});
  }
  // Ticks (with short real pauses) until `done` holds or 5 s have passed; checks the queues' bounds
  // on every tick.
  bool tickUntil(LiveSession& session, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      tickAndCheck(session);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Keeps ticking for a fixed span whatever the state, so that anything the receive thread queued
  // late, such as a second message, reaches the host before the checks.
  void tickFor(LiveSession& session, std::chrono::milliseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
      tickAndCheck(session);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Runs after every tick. The chat queue's fill level must stay strictly below its size, while
  // the timing and motion queues and the chat lines may reach their capacity but never pass it,
  // however fast frames arrive.
  void tickAndCheck(LiveSession& session) {
    ASSERT_TRUE(session.liveTick());
    LiveInbox& in = session.inbox();
    EXPECT_LT(in.chat.fillLevel(), ChatQueue::kSize);
    EXPECT_LE(in.timing.count(), TimingQueue::kCapacity);
    EXPECT_LE(session.motion().queue().waiting(), MotionQueue::kCapacity);
    EXPECT_LE(session.chatLines.count(), static_cast<size_t>(ChatLines::kLineSlots));
  }
  // What every hostile case ends with: teardown ends the thread within its bound, and at most one
  // message was shown.
  void endAndCheck(std::unique_ptr<LiveSession>& session) {
    // The thread is ended explicitly first so its bound is checked on its own. The session is
    // destroyed before the messages are counted, so anything shown during destruction counts too.
    EXPECT_TRUE(session->endReceiveThread()) << "the receive thread ended within the teardown's bound";
    session.reset();
    EXPECT_LE(host.messages.size(), 1u);
  }

  PosixNet net;
  FakeClock clock{1000};  // the receive thread's pauses pass at once
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  std::string zemFolder = "/nonexistent-zem";
  LiveEnvironment env{net, clock, host, zemFolder.c_str(), delay, kTeardownBoundMs, 1000};
};

// Chat frames are type 3 with a text payload. A frame is the 6-byte magic, a type byte and a
// length byte, 8 header bytes in all, then the payload.
Bytes chatFrame(const std::string& s) { return live::frame(3, live::text(s)); }

TEST_F(LiveFault, AResetInsideAFrameEndsTheConnection) {
  const Bytes half = chatFrame("this frame is cut by the reset");
  struct Case {
    Bytes script;
    size_t pieceSize;
  };
  // The cut frame is cut at three points: 5 bytes in (inside the 6-byte magic), 7 bytes in (after
  // the type byte) and 13 bytes in (5 payload bytes). The piece sizes vary how those bytes reach
  // the socket.
  const Case cases[] = {
      {chatFrame("before") + Bytes(half.begin(), half.begin() + 13), 4},  // inside the payload
      {chatFrame("before") + Bytes(half.begin(), half.begin() + 5), 1},   // inside the magic
      {Bytes(half.begin(), half.begin() + 7), 64},                        // inside the header
  };
  for (const auto& c : cases) {
    host.messages.clear();
    TestServer server(c.script, TestServer::Then::Reset, c.pieceSize);
    auto session = join(server.port());
    // The reset alone must end the receive thread, before any teardown.
    ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
    tickFor(*session, std::chrono::milliseconds(20));
    EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
    // Every shown line is checked instead of a count, because the third case has no whole frame
    // before the cut and the cut frame's text must never appear.
    for (size_t i = 0; i < session->chatLines.count(); ++i) EXPECT_EQ(session->chatLines.line(i), "before");
    endAndCheck(session);
    // The server must also have finished its script within 5 s.
    EXPECT_TRUE(server.finished(5000));
  }
}

TEST_F(LiveFault, OneByteASecondIsTornDownInItsBound) {
  const Bytes script = chatFrame("slow") + chatFrame("never complete");
  // One-byte pieces a second apart: in 2.5 s of ticking about three bytes arrive, fewer than the
  // first frame's 8-byte header.
  TestServer server(script, TestServer::Then::Close, 1, 1000);
  auto session = join(server.port());
  tickFor(*session, std::chrono::milliseconds(2500));
  EXPECT_FALSE(session->receiveThreadEnded()) << "still receiving, a byte at a time";
  EXPECT_EQ(session->chatLines.count(), 0u) << "no frame is complete yet";
  endAndCheck(session);  // teardown while receiving
  // Teardown by the viewer is not a lost connection, so no message is shown at all, not even
  // "connection closed".
  EXPECT_TRUE(host.messages.empty());
  ASSERT_TRUE(server.finished(5000));
  // The server must have seen the client close its side of the connection.
  EXPECT_TRUE(server.clientClosed);
}

TEST_F(LiveFault, TenMegabytesOfGarbageAreSkipped) {
  Bytes garbage(10 * 1000 * 1000);
  // A fixed-seed linear congruential generator, so every run sends the same 10,000,000 bytes; each
  // byte takes bits 16 to 23 of the state.
  uint32_t state = 12345;
  for (auto& b : garbage) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  // Near-magics in the middle: "Kervi" without its last letter, again and again.
  for (size_t at = 1000; at + 6 < garbage.size(); at += 7919) std::memcpy(&garbage[at], "KerviX", 6);
  // Any real magic the generator made by chance is broken, so that no frame hides in the garbage.
  for (size_t at = 0; at + 6 <= garbage.size(); ++at)
    if (std::memcmp(&garbage[at], "Kervio", 6) == 0) garbage[at] = 'k';
  // The garbage and one real chat frame are sent in 64 KiB pieces, then the server closes.
  TestServer server(garbage + chatFrame("after the garbage"), TestServer::Then::Close, 65536);
  auto session = join(server.port());
  ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
  tickFor(*session, std::chrono::milliseconds(20));
  // Exactly one line: neither the 1,263 inserted "KerviX" starts nor any garbage byte may yield a
  // frame.
  ASSERT_EQ(session->chatLines.count(), 1u);
  EXPECT_EQ(session->chatLines.line(0), "after the garbage");
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
  endAndCheck(session);
}

// One of five kinds per frame: chat, timing records, motion, a driver item, the server name.
Bytes floodFrame(int i) {
  // i % 5 picks the kind, so each kind comes 2,000 times in 10,000 frames, and the last frame,
  // 9,999, is a server name.
  switch (i % 5) {
    case 0:
      return chatFrame("line " + std::to_string(i));
    case 1: {
      Bytes records;
      for (int r = 0; r < 10; ++r) records = records + live::timingRecord(static_cast<uint8_t>(r), 1, 1000u * i, 900);
      return live::frame(7, records);
    }
    case 2: {
      Bytes codes;
      for (int k = 0; k < 4; ++k) codes = codes + Bytes{0x80, 0x00, 0x00, static_cast<uint8_t>(k + 1)};
      // Four motion codes per frame, with a first time of i × 1000, so each motion frame is later
      // than the one before.
      return live::frame(2, live::motionPayload(static_cast<uint32_t>(i) * 1000u, 1, codes));
    }
    case 3:
      return live::frame(4, live::driverItem("Ann", "Flood" + std::to_string(i % 100), 1, static_cast<uint8_t>(i % 32)));
    default:
      // A new server name every fifth frame; the host's title list shows which one was handled
      // last.
      return live::frame(6, live::text("Server " + std::to_string(i)));
  }
}

TEST_F(LiveFault, TenThousandFramesAsFastAsTheSocketTakesThemWhileTheWindowThreadTicks) {
  constexpr int kFrames = 10000;
  Bytes script;
  for (int i = 0; i < kFrames; ++i) {
    const Bytes f = floodFrame(i);
    script.insert(script.end(), f.begin(), f.end());
  }
  // The whole stream goes out in 64 KiB pieces as fast as the socket takes it, while this thread
  // ticks every 2 ms.
  TestServer server(std::move(script), TestServer::Then::Close, 65536);
  auto session = join(server.port());
  ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
  tickFor(*session, std::chrono::milliseconds(50));  // drains what the last frames queued
  ASSERT_FALSE(host.titles.empty());
  // 9,999 % 5 = 4, so the last title being "Server 9999" shows the stream was cut into frames
  // right to its end.
  EXPECT_EQ(host.titles.back(), "Server " + std::to_string(kFrames - 1)) << "the stream was cut into frames to its end";
  // Once drained, the tick has taken every timing record from the inbox.
  EXPECT_EQ(session->inbox().timing.count(), 0u);
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
  endAndCheck(session);
}

TEST_F(LiveFault, AFrameThatClaimsMoreThanIsSentIsNeverDispatched) {
  // A chat frame with 200 characters of text, cut short in the cases below.
  const Bytes full = chatFrame(std::string(200, 'x'));
  struct Case {
    const char* what;
    Bytes script;
  };
  // The first two headers claim length byte 255, a 1,028-byte frame. The first sends none of the
  // payload; the second sends 8 + 1,019 = 1,027 bytes, one byte short. The others cut 4, 1 or 9
  // bytes from the end of a real frame.
  const Case cases[] = {
      {"longest frame, payload missing", Bytes{'K', 'e', 'r', 'v', 'i', 'o', 3, 255}},
      {"longest frame, most of it sent",
       Bytes{'K', 'e', 'r', 'v', 'i', 'o', 3, 255} + Bytes(1019, 'y')},
      {"one word short", Bytes(full.begin(), full.end() - 4)},
      {"one byte short", Bytes(full.begin(), full.end() - 1)},
      {"a whole frame, then a cut one", chatFrame("whole") + Bytes(full.begin(), full.end() - 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    // Sent in 100-byte pieces, then the server closes, with the last frame still incomplete.
    TestServer server(c.script, TestServer::Then::Close, 100);
    auto session = join(server.port());
    ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
    tickFor(*session, std::chrono::milliseconds(20));
    // Only the last case has a whole frame, so any shown line must be its text.
    for (size_t i = 0; i < session->chatLines.count(); ++i) EXPECT_EQ(session->chatLines.line(i), "whole");
    EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
    endAndCheck(session);
  }
}

TEST_F(LiveFault, AStatusOutsideTheKnownCodesShowsNoMessage) {
  for (const uint8_t code : {4, 9, 128, 254, 255}) {
    SCOPED_TRACE(static_cast<int>(code));
    host.messages.clear();
    // A type 0 frame whose whole payload is the code, sent in 3-byte pieces.
    TestServer server(live::frame(0, {code}), TestServer::Then::Close, 3);
    auto session = join(server.port());
    ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
    tickFor(*session, std::chrono::milliseconds(20));
    EXPECT_TRUE(host.messages.empty());
    // The session keeps the unknown code as its status, unchanged.
    EXPECT_EQ(static_cast<uint8_t>(session->status()), code);
    RecordingSurface surface;
    // Drawing the overlay must make no surface calls for such a status.
    session->drawLiveOverlay(surface);
    EXPECT_TRUE(surface.calls.empty()) << "no title line";
    endAndCheck(session);
  }
}

TEST_F(LiveFault, TeardownWhileConnectingToAListenerWithAFullBacklog) {
  // A listener whose backlog is filled, so a new connect is left pending. On systems that answer
  // every connect anyway, there is nothing to test.
  live::StalledListener listener(true);
  if (!listener.full()) GTEST_SKIP() << "the system answered every connect; no full backlog to test";
  // Set on the shared environment before the session is made.
  env.connectWaitMs = 300;
  auto session = join(listener.port());  // gives up waiting after 300 ms; the connect is still pending
  // The receive thread exists with the connect still pending, so the teardown below ends a thread
  // that is still connecting.
  EXPECT_TRUE(session->hasReceiveThread());
  endAndCheck(session);
}

TEST_F(LiveFault, AListenerThatNeverAcceptsIsTornDownWhileReceiving) {
  // A listener that never accepts but has room in its backlog: the connect can complete, and
  // receives then wait with nothing sent.
  live::StalledListener listener(false);
  auto session = join(listener.port());
  tickFor(*session, std::chrono::milliseconds(100));
  // After 100 ms the thread is still waiting and the status stays Ok, so silence alone is not
  // treated as a failure.
  EXPECT_FALSE(session->receiveThreadEnded());
  EXPECT_EQ(session->status(), SessionStatus::Ok);
  endAndCheck(session);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(LiveFault, AFullBacklogGivesConnectionFailedOnce) {
  live::StalledListener listener(true);
  if (!listener.full()) GTEST_SKIP() << "the system answered every connect; no full backlog to test";
  env.connectWaitMs = 300;
  auto session = join(listener.port());
  // The pending connect gives up after 300 ms and must show a message.
  ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
  // The extra ticks give any second message time to arrive, so the check below proves the message
  // came once.
  tickFor(*session, std::chrono::milliseconds(20));
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection failed"});
  endAndCheck(session);
}

// Real sockets, but the receives are scripted: a race setup naming a track that is not installed,
// then, held back until the test lets it go, a Status frame that was still on its way.
class LateStatusNet final : public ForwardingNet {
 public:
  // Every call except receive goes to the real network, so the session connects over a real
  // socket.
  explicit LateStatusNet(Net& real) : ForwardingNet(real) {}
  // Each call hands out a whole frame or nothing. Step 0 is the race setup; step 1 waits up to 5 s
  // for release() and then gives a Status frame with code 1; every later step returns 0, as a
  // closed socket's receive does.
  int receive(NetSocket, void* buffer, int size) override {
    Bytes next;
    if (step_ == 0) {
      next = live::frame(5, live::text("nowhere") + live::text("cars67"));
    } else if (step_ == 1) {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate handles both a release that came before the wait and a spurious wakeup.
      changed_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
      next = live::frame(0, {1});
    }
    ++step_;
    // A frame larger than the caller's buffer is not split; the call returns 0 instead.
    if (next.empty() || size < static_cast<int>(next.size())) return 0;
    std::memcpy(buffer, next.data(), next.size());
    return static_cast<int>(next.size());
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    // The flag is set under the lock and the waiter is woken after the lock is dropped, so the
    // receive thread sees released_ true when it wakes.
    changed_.notify_all();
  }

 private:
  int step_ = 0;  // receive thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_; set only by release().
  bool released_ = false;
};

TEST_F(LiveFault, AStatusStillOnItsWayAfterAMissingTrackShowsNoSecondMessage) {
  // A real server that sends nothing; every received byte comes from LateStatusNet instead.
  TestServer server({}, TestServer::Then::StaySilent);
  LateStatusNet late(net);
  LiveEnvironment lateEnv{late, clock, host, zemFolder.c_str(), delay, kTeardownBoundMs, 1000};
  auto session = std::make_unique<LiveSession>(lateEnv, LiveServer{live::kLoopback, server.port(), ""});
  // The missing track's message is shown while the Status frame is still held back.
  ASSERT_TRUE(tickUntil(*session, [&] { return !host.messages.empty(); }));
  // Only now is the Status frame let through, after the track message has been shown.
  late.release();
  ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
  tickFor(*session, std::chrono::milliseconds(20));
  // Still just the one message: the late Status adds none.
  EXPECT_EQ(host.messages, std::vector<std::string>{"not able to load track (nowhere), maybe not installed?"});
  RecordingSurface surface;
  session->drawLiveOverlay(surface);
  EXPECT_TRUE(surface.calls.empty()) << "no title line once the connection was ended";
  endAndCheck(session);
}

}  // namespace
