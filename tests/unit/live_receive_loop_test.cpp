// The receive thread's loop run on the test's own thread against a scripted socket: the single
// handshake send, the pauses (10 ms after connecting, 10 ms per frame, 20 ms per pass), the room
// offered to each receive, and a socket shut down and closed exactly once on every way out.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "live/live_link.h"
#include "platform/clock.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;

class ScriptedNet final : public Net {
 public:
  bool start() override { return true; }
  void stop() override {}
  NetSocket open() override { return opens ? NetSocket{7} : kNoSocket; }
  bool connect(NetSocket, uint32_t ip, uint16_t port, uint32_t) override {
    connectedTo = {ip, port};
    return connects;
  }
  int send(NetSocket, const void* data, int size) override {
    sends.emplace_back(static_cast<const char*>(data), size);
    return sendResult < 0 ? size : sendResult;
  }
  int receive(NetSocket, void* buffer, int size) override {
    offered.push_back(size);
    receivedAt.push_back(clock->tickMs());
    if (chunks.empty()) return 0;
    Bytes chunk = chunks.front();
    chunks.pop_front();
    if (static_cast<int>(chunk.size()) > size) return -1;
    std::memcpy(buffer, chunk.data(), chunk.size());
    return static_cast<int>(chunk.size());
  }
  int waitReadable(NetSocket, uint32_t) override { return 1; }
  void shutdown(NetSocket) override { ++shutdowns; }
  void close(NetSocket) override { ++closes; }
  bool resolve(const char*, uint32_t&) override { return false; }

  FakeClock* clock = nullptr;
  bool opens = true, connects = true;
  int sendResult = -1;  // -1: everything is sent
  std::deque<Bytes> chunks;
  std::pair<uint32_t, uint16_t> connectedTo{};
  std::vector<std::string> sends;
  std::vector<int> offered;
  std::vector<uint32_t> receivedAt;
  int shutdowns = 0, closes = 0;
};

TEST(LiveReceiveLoop, PausesAndRoomFollowTheFramesOfEachPass) {
  FakeClock clock(1000);
  ScriptedNet net;
  net.clock = &clock;
  const Bytes a = live::frame(3, live::text("one")), b = live::frame(3, live::text("two")),
              c = live::frame(3, live::text("three")), d = live::frame(3, Bytes(200, 'd'));
  net.chunks = {a + b + c, Bytes(d.begin(), d.begin() + 100), Bytes(d.begin() + 100, d.end()) + c};
  LiveLink link(net, clock, 0x0100007F, 4711, "pw");
  link.run();

  EXPECT_EQ(net.connectedTo, (std::pair<uint32_t, uint16_t>{0x0100007F, 4711}));
  EXPECT_EQ(net.sends, std::vector<std::string>{std::string("Zaeiyv alquftm:pw\0", 18)});
  // 10 ms after connecting; then 3 frames and a pass (50 ms); no frame and a pass (20 ms); two
  // frames and a pass (40 ms) before the receive that finds the connection closed.
  EXPECT_EQ(net.receivedAt, (std::vector<uint32_t>{1010, 1060, 1080, 1120}));
  EXPECT_EQ(net.offered, (std::vector<int>{2000, 2000, 1900, 2000}));
  EXPECT_EQ(net.shutdowns, 1);
  EXPECT_EQ(net.closes, 1);
  EXPECT_TRUE(link.connectDone.isSet());
  EXPECT_TRUE(link.ended.isSet());
  EXPECT_EQ(link.inbox.currentStatus(), SessionStatus::Ok);
  uint8_t text[255];
  std::vector<size_t> lengths;
  while (size_t n = link.inbox.chat.take(text)) lengths.push_back(n);
  EXPECT_EQ(lengths, (std::vector<size_t>{4, 4, 8, 200, 8}));
}

TEST(LiveReceiveLoop, FailuresBeforeReceivingSetTheStatusAndCloseOnce) {
  struct Case {
    const char* what;
    bool opens, connects;
    int sendResult;
    SessionStatus status;
    int closes;
  };
  const Case cases[] = {
      {"no socket", false, true, -1, SessionStatus::Ok, 0},
      {"connect fails", true, false, -1, SessionStatus::ConnectFailed, 1},
      {"handshake not sent", true, true, 0, SessionStatus::ConnectFailed, 1},
  };
  for (const auto& c : cases) {
    FakeClock clock(1000);
    ScriptedNet net;
    net.clock = &clock;
    net.opens = c.opens;
    net.connects = c.connects;
    net.sendResult = c.sendResult;
    LiveLink link(net, clock, 0x0100007F, 4711, "");
    link.run();
    EXPECT_EQ(link.inbox.currentStatus(), c.status) << c.what;
    EXPECT_EQ(net.closes, c.closes) << c.what;
    EXPECT_TRUE(net.offered.empty()) << c.what;
    EXPECT_TRUE(link.connectDone.isSet()) << c.what;
    EXPECT_TRUE(link.ended.isSet()) << c.what;
  }
}

TEST(LiveReceiveLoop, AConnectionEndedBeforeTheThreadStartsIsNeverMade) {
  FakeClock clock(1000);
  ScriptedNet net;
  net.clock = &clock;
  LiveLink link(net, clock, 0x0100007F, 4711, "");
  link.endConnection();  // the wait for the connection ran out first
  link.run();
  EXPECT_EQ(net.connectedTo.second, 0) << "no connect";
  EXPECT_EQ(net.closes, 1);
  EXPECT_EQ(net.shutdowns, 0);
  EXPECT_EQ(link.inbox.currentStatus(), SessionStatus::ConnectFailed);
}

// A fake clock that ends the link's connection at its third pause, as teardown does from the
// window thread while the receive thread works through a buffer of frames.
class EndingClock final : public Clock {
 public:
  uint32_t tickMs() override { return clock.tickMs(); }
  void sleepMs(uint32_t ms) override {
    clock.sleepMs(ms);
    if (++sleeps == 3 && link) link->endConnection();
  }
  FakeClock clock{1000};
  LiveLink* link = nullptr;
  int sleeps = 0;
};

TEST(LiveReceiveLoop, FramesLeftInTheBufferAreDroppedOnceTheConnectionIsEnding) {
  EndingClock clock;
  ScriptedNet net;
  net.clock = &clock.clock;
  Bytes full;  // 166 frames of 12 bytes: one receive of 1992 bytes
  for (int i = 0; i < 166; ++i) full = full + live::frame(3, live::text("x"));
  net.chunks = {full};
  LiveLink link(net, clock, 0x0100007F, 4711, "");
  clock.link = &link;
  link.run();

  // After connecting (1 pause) two frames were handed over (2 pauses), then the end came: the other
  // 164 frames go without a pause, and the pass ends with its own two.
  uint8_t text[255];
  int texts = 0;
  while (link.inbox.chat.take(text)) ++texts;
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(clock.sleeps, 5);
  EXPECT_EQ(clock.clock.tickMs(), 1050u);
  EXPECT_EQ(net.shutdowns, 1);
  EXPECT_EQ(net.closes, 1);
  EXPECT_TRUE(link.ended.isSet());
}

}  // namespace
