#include "live/live_link.h"

#include <cstring>

#include "live/frame_cutter.h"
#include "platform/clock.h"

namespace {

constexpr char kGreeting[] = "Zaeiyv alquftm:";

// Dispatches each frame as it is cut, then pauses, so that at most about 100 frames a second are
// handed over. Once the connection is being ended the frames left in the buffer are dropped without
// a pause: a buffer of 250 empty frames would otherwise hold teardown for 2.5 seconds.
class DispatchingSink final : public FrameSink {
 public:
  DispatchingSink(LiveInbox& inbox, Clock& clock, uint32_t pauseMs, const std::atomic<bool>& ending)
      : inbox_(inbox), clock_(clock), pauseMs_(pauseMs), ending_(ending) {}
  void frame(const uint8_t* frame, uint16_t length) override {
    if (ending_.load(std::memory_order_acquire)) return;
    dispatchFrame(inbox_, frame, length, clock_.tickMs());
    clock_.sleepMs(pauseMs_);
  }

 private:
  LiveInbox& inbox_;
  Clock& clock_;
  uint32_t pauseMs_;
  const std::atomic<bool>& ending_;
};

}  // namespace

LiveLink::LiveLink(Net& net, Clock& clock, uint32_t ip, uint16_t port, const char* password)
    : net_(net), clock_(clock), ip_(ip), port_(port) {
  if (password) std::strncpy(password_, password, kPasswordSize - 1);
  inbox.motion = &motion;
}

void LiveLink::run() {
  connectAndReceive();
  ended.set();
}

bool LiveLink::adopt(NetSocket s) {
  std::lock_guard<std::mutex> hold(socketLock_);
  if (stopRequested_) return false;
  socket_ = s;
  return true;
}

void LiveLink::endConnection() {
  std::lock_guard<std::mutex> hold(socketLock_);
  stopRequested_ = true;
  ending_.store(true, std::memory_order_release);
  if (socket_ != kNoSocket && !shutDown_) {
    net_.shutdown(socket_);
    shutDown_ = true;
  }
}

void LiveLink::closeSocket() {
  NetSocket s;
  {
    std::lock_guard<std::mutex> hold(socketLock_);
    s = socket_;
    socket_ = kNoSocket;
    if (s != kNoSocket && !shutDown_) net_.shutdown(s);
    shutDown_ = true;
  }
  if (s != kNoSocket) net_.close(s);
}

void LiveLink::connectAndReceive() {
  const NetSocket s = net_.open();
  if (s == kNoSocket) {
    connectDone.set();
    return;
  }
  if (!adopt(s)) {  // the wait for the connection ran out before the thread got here
    net_.close(s);
    inbox.setStatus(SessionStatus::ConnectFailed);
    connectDone.set();
    return;
  }
  if (!net_.connect(s, ip_, port_, kConnectTimeoutMs)) {
    closeSocket();
    inbox.setStatus(SessionStatus::ConnectFailed);
    connectDone.set();
    return;
  }
  net_.keepAlive(s, kKeepAliveIdleMs, kKeepAliveIntervalMs);
  uint8_t handshake[sizeof kGreeting + kPasswordSize];
  const size_t greeting = sizeof kGreeting - 1;
  const size_t password = std::strlen(password_);
  std::memcpy(handshake, kGreeting, greeting);
  std::memcpy(handshake + greeting, password_, password);
  handshake[greeting + password] = 0;
  if (net_.send(s, handshake, static_cast<int>(greeting + password + 1)) < 1) {
    closeSocket();
    inbox.setStatus(SessionStatus::ConnectFailed);
    connectDone.set();
    return;
  }
  connectDone.set();
  clock_.sleepMs(kPauseMs);

  FrameCutter cutter;
  DispatchingSink sink(inbox, clock_, kPauseMs, ending_);
  for (;;) {
    const int n = net_.receive(s, cutter.space(), cutter.room());
    if (n <= 0) break;
    cutter.commit(static_cast<uint16_t>(n), sink);
    clock_.sleepMs(kPauseMs);
    clock_.sleepMs(kPauseMs);
  }
  closeSocket();
}
