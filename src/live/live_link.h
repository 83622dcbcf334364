#pragma once
// The receive side of a live session: the connection, the receive thread's loop and everything
// that thread touches. The session and its receive thread share ownership of it, so nothing the
// thread can still reach is freed before the thread has ended, even when teardown stops waiting.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "live/live_messages.h"
#include "live/motion.h"
#include "platform/event.h"
#include "platform/net.h"

class Clock;

class LiveLink {
 public:
  static constexpr uint32_t kConnectTimeoutMs = 6000;
  static constexpr uint32_t kPauseMs = 10;
  // Keep-alive on the connection: a server gone without a reset (a sleeping laptop, a dropped VPN,
  // a NAT that forgot the connection) fails the receive about 20 s after its last byte.
  static constexpr uint32_t kKeepAliveIdleMs = 10000;
  static constexpr uint32_t kKeepAliveIntervalMs = 1000;
  static constexpr size_t kPasswordSize = 50;

  LiveLink(Net& net, Clock& clock, uint32_t ip, uint16_t port, const char* password);
  LiveLink(const LiveLink&) = delete;
  LiveLink& operator=(const LiveLink&) = delete;

  // The receive thread: connect, handshake, receive and dispatch until the connection ends. Signals
  // connectDone once connecting is over and `ended` as its very last step.
  void run();
  // Any thread: ends the connection. Shuts the socket down once, so that a pending connect or
  // receive returns; a connect that has not started yet will not start.
  void endConnection();

  LiveInbox inbox;
  LiveMotion motion;
  Event connectDone;
  Event ended;

 private:
  void connectAndReceive();
  // Keeps the new socket unless endConnection came first (then false).
  bool adopt(NetSocket s);
  // Receive thread: shuts the socket down unless that was done and closes it. Only the receive
  // thread closes the socket, so no thread uses a closed handle.
  void closeSocket();

  Net& net_;
  Clock& clock_;
  const uint32_t ip_;
  const uint16_t port_;
  char password_[kPasswordSize] = {};

  std::atomic<bool> ending_{false};  // endConnection was called: frames still buffered are dropped
  std::mutex socketLock_;  // guards the three fields below; never held across a blocking call
  NetSocket socket_ = kNoSocket;
  bool shutDown_ = false;
  bool stopRequested_ = false;
};
