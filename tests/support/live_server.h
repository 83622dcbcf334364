#pragma once
// A small live race server for tests, on 127.0.0.1 only: it accepts one client, reads the handshake
// up to its NUL, sends its script in small pieces and then closes or stays silent until the client
// goes. Every wait is bounded, so a test that goes wrong still ends.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace live {

class TestServer {
 public:
  enum class Then { Close, StaySilent };

  TestServer(std::vector<uint8_t> script, Then then, size_t pieceSize = 5);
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
  Event done_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (taken from a listener that was closed again).
uint16_t closedPort();

constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order (little-endian host)

}  // namespace live
