#pragma once
// The socket of one client: writes whole frames (cut into small pieces, or with junk bytes
// before them, when the fault options ask for it), watches for the client leaving, and closes
// the socket when it goes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config.h"

class Connection {
 public:
  Connection(int fd, const ServerConfig& config);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // False once the client is gone or a write stalled for 5 seconds.
  bool send(const std::vector<uint8_t>& frame);
  // Writes the bytes as they are, as fast as the client takes them: no pieces, no junk, and a
  // client that reads slowly is waited for (a flood outlasts the 5-second stall) until it has not
  // taken a byte for `kPatientStallMs`. False once the client is gone.
  bool sendPatiently(const uint8_t* data, size_t size);
  // Aborts the connection with a TCP reset: lingering off, then close, whatever is unsent.
  void reset();
  // Waits `ms` milliseconds, reading and dropping whatever the client sends; false when the
  // client closed, the socket failed or the server stops.
  bool wait(int ms);

 private:
  static constexpr int kPatientStallMs = 60000;

  bool writeAll(const uint8_t* data, size_t size, int stallLimitMs = 0);
  // Sleeps between two pieces of a frame; false when the server stops meanwhile.
  bool pause() const;

  int fd_;
  int chunk_;
  int pauseMs_;
  bool garbage_;
  bool failed_ = false;
  uint32_t junkCount_ = 0;
};
