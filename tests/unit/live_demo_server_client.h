#pragma once
// For the race server tests: the server program started as a process on a free loopback port,
// and a plain socket client that logs in and cuts the stream into frames the way a viewer does.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace demo_server {

// Starts `<tools>/raceserver` with `args` plus --port 0 and --port-file; the process is ended
// (SIGTERM, then SIGKILL) when the object goes.
class ServerProcess {
 public:
  ServerProcess(const std::string& program, std::vector<std::string> args, const std::string& portFile);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // 0 when the server did not come up within 10 seconds.
  uint16_t port() const { return port_; }
  // Ends the server (SIGTERM; SIGKILL after 10 seconds) and returns its exit code: 0 for a clean
  // end, also when it had already ended by itself; -2 when a signal ended it or it never ran.
  // A sanitizer that found a fault in the server makes the code non-zero.
  int stop();

 private:
  pid_t pid_ = -1;
  int exitStatus_ = -2;
  uint16_t port_ = 0;
};

struct Frame {
  uint8_t type = 0;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> raw;  // magic, type, length and payload as received
};

class StreamClient {
 public:
  ~StreamClient();
  // Connects to 127.0.0.1 and sends the login with `password`.
  bool login(uint16_t port, const std::string& password);
  // The next whole frame; bytes before a frame magic are skipped and counted. False when the
  // server closed the connection or nothing complete came within `timeoutMs`.
  bool next(Frame& frame, int timeoutMs = 5000);
  // Reads until the server closes, at most `timeoutMs`; true when it closed.
  bool readToEnd(int timeoutMs);

  // Bytes received and not yet taken as a frame or skipped (the start of an incomplete frame).
  const std::vector<uint8_t>& pending() const { return buffer_; }

  bool closed = false;
  bool reset = false;  // the server aborted the connection (a TCP reset)
  size_t skipped = 0;
  size_t received = 0;

 private:
  bool fill(int timeoutMs);
  int fd_ = -1;
  std::vector<uint8_t> buffer_;
};

// The frames up to and including the first motion message, at most `limit` of them.
std::vector<Frame> framesBeforeMotion(StreamClient& client, size_t limit = 40);

// Short string of the stream: up to and including the first NUL, at most 16 bytes.
std::string shortString(const std::vector<uint8_t>& bytes, size_t& pos);

}  // namespace demo_server
