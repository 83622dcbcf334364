#include "connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Junk that never holds the six bytes of a frame magic; it starts like one, so a reader has to
// step over it byte by byte.
constexpr uint8_t kJunk[] = {'K', 'e', 'r', 'v', 'i', 'K', 'E', 'R', 'V', 'I', 'O', 0, 0xFF, 'j', 'u', 'n', 'k'};

}  // namespace

Connection::Connection(int fd, const ServerConfig& config)
    : fd_(fd), chunk_(config.chunk), pauseMs_(config.pauseMs), garbage_(config.garbage) {
  timeval timeout{5, 0};
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

Connection::~Connection() {
  if (fd_ < 0) return;
  shutdown(fd_, SHUT_WR);
  close(fd_);
}

void Connection::reset() {
  if (fd_ < 0) return;
  const linger abort{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd_);
  fd_ = -1;
  failed_ = true;
}

// A send that times out (SO_SNDTIMEO, 5 s) fails the connection, unless `stallLimitMs` allows a
// longer wait for a client that is still there but reads slowly.
bool Connection::writeAll(const uint8_t* data, size_t size, int stallLimitMs) {
  auto lastProgress = std::chrono::steady_clock::now();
  while (size > 0 && !failed_) {
    const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stallLimitMs > 0 && !gStop.load() &&
        std::chrono::steady_clock::now() - lastProgress < std::chrono::milliseconds(stallLimitMs))
      continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    lastProgress = std::chrono::steady_clock::now();
    data += n;
    size -= static_cast<size_t>(n);
  }
  return !failed_;
}

bool Connection::sendPatiently(const uint8_t* data, size_t size) {
  if (fd_ < 0) return false;
  return writeAll(data, size, kPatientStallMs);
}

bool Connection::pause() const {
  // In short slices, so that a server told to stop does not sit out a long pause.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs_);
  while (!gStop.load()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
  }
  return false;
}

bool Connection::send(const std::vector<uint8_t>& frame) {
  if (fd_ < 0) return false;
  std::vector<uint8_t> out;
  if (garbage_) {
    const size_t n = 1 + junkCount_++ % sizeof kJunk;
    out.assign(kJunk, kJunk + n);
  }
  out.insert(out.end(), frame.begin(), frame.end());
  if (chunk_ <= 0) return writeAll(out.data(), out.size());
  for (size_t pos = 0; pos < out.size(); pos += static_cast<size_t>(chunk_)) {
    if (pos > 0 && !pause()) return false;
    if (!writeAll(out.data() + pos, std::min(out.size() - pos, static_cast<size_t>(chunk_)))) return false;
  }
  return true;
}

bool Connection::wait(int ms) {
  if (fd_ < 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!failed_ && !gStop.load()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return true;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) failed_ = true;
    if (ready <= 0) continue;
    uint8_t drop[256];
    const ssize_t n = recv(fd_, drop, sizeof drop, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) failed_ = true;
  }
  return false;
}
