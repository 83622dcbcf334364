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
  // Waits `ms` milliseconds, reading and dropping whatever the client sends; false when the
  // client closed, the socket failed or the server stops.
  bool wait(int ms);

 private:
  bool writeAll(const uint8_t* data, size_t size);

  int fd_;
  int chunk_;
  bool garbage_;
  bool failed_ = false;
  uint32_t junkCount_ = 0;
};
