#pragma once
// A small live race server for tests, on 127.0.0.1 only: it accepts one client, reads the handshake
// up to its NUL, sends its script in small pieces and then closes or stays silent until the client
// goes, or resets the connection. Every wait is bounded, so a test that goes wrong still ends.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace live {

class TestServer {
 public:
  // Close: shuts its sending side down. Reset: aborts the connection (a TCP reset: lingering off,
  // then close), whatever is still unsent or unread.
  enum class Then { Close, StaySilent, Reset };

  // `pauseMs` passes between two pieces; the server stops sending as soon as the client goes.
  TestServer(std::vector<uint8_t> script, Then then, size_t pieceSize = 5, uint32_t pauseMs = 0);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const { return port_; }
  // Waits (bounded) until the server thread has finished.
  bool finished(uint32_t timeoutMs) { return done_.wait(timeoutMs); }
  // Valid once finished: the handshake bytes, and whether any byte followed them.
  std::string handshake;
  size_t bytesAfterHandshake = 0;
  bool clientClosed = false;  // the client closed its end while the server waited

 private:
  void serve();

  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<uint8_t> script_;
  Then then_;
  size_t pieceSize_;
  uint32_t pauseMs_;
  Event done_;
  std::thread thread_;
};

// A listener on 127.0.0.1 that never accepts. With `fullBacklog` its accept queue is filled by
// connections of its own first, so a further connect is not answered at all; without, the system
// completes connects on its behalf and they then wait for data that never comes.
class StalledListener {
 public:
  explicit StalledListener(bool fullBacklog);
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  uint16_t port() const { return port_; }
  // With a full backlog: true once a further connect was seen to stay unanswered.
  bool full() const { return full_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

// A port on 127.0.0.1 where nothing listens (taken from a listener that was closed again).
uint16_t closedPort();

constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order (little-endian host)

}  // namespace live
