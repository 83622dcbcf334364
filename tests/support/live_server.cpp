/*
 * Runs the loopback test servers on POSIX sockets: a TestServer's constructor opens a listener on
 * a system-chosen port and starts a thread that serves one client, so port() is usable at once and
 * the destructor joins that thread before closing the listener. serve() accepts, reads the
 * handshake, sends the script piece by piece, then resets, shuts down or waits, and sets done_ on
 * every way out so finished() returns. StalledListener fills its own accept queue with nonblocking
 * connects, and closedPort borrows a port from a listener it closes again.
 */
#include "support/live_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace live {

namespace {

constexpr int kWaitMs = 10000;  // the longest the server waits for anything

// Binding to port 0 lets the system pick a free port, which getsockname reads back; port is
// written only on success, and -1 means no listener.
int listenOnLoopback(uint16_t& port, int backlog = 4) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// True only when poll reports the one descriptor ready; a timeout (0) and an error (-1) both give
// false.
bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1;
}

// Waits up to `ms` for the client; true when it closed its end (or the connection broke) meanwhile.
bool clientGoneWithin(int client, int ms) {
  if (!readable(client, ms)) return false;
  uint8_t byte;
  // MSG_PEEK leaves a waiting byte for later reads; after poll reported readable, 0 means the
  // client closed and a negative result a broken connection.
  return ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

}  // namespace

TestServer::TestServer(std::vector<uint8_t> script, Then then, size_t pieceSize, uint32_t pauseMs)
    : script_(std::move(script)), then_(then), pieceSize_(pieceSize ? pieceSize : 1), pauseMs_(pauseMs) {
  listener_ = listenOnLoopback(port_);
  thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
  thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

void TestServer::serve() {
  if (listener_ < 0 || !readable(listener_, kWaitMs)) {
    done_.set();
    return;
  }
  const int client = ::accept(listener_, nullptr, nullptr);
  if (client < 0) {
    done_.set();
    return;
  }
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The handshake: everything up to and including the first NUL (at most 100 bytes).
  char c = 1;
  // One byte at a time, so nothing after the NUL is consumed here; whatever the client sends later
  // is counted in bytesAfterHandshake.
  while (handshake.size() < 100 && readable(client, kWaitMs) && ::recv(client, &c, 1, 0) == 1) {
    handshake.push_back(c);
    if (c == 0) break;
  }
  bool gone = false;
  for (size_t at = 0; at < script_.size() && !gone; at += pieceSize_) {
    // No pause before the first piece, and waiting through clientGoneWithin instead of sleeping
    // lets the server stop as soon as the client leaves; a 12-byte script with pieceSize 5 goes
    // out as 5, 5 and 2 bytes.
    if (at > 0 && pauseMs_ > 0 && clientGoneWithin(client, static_cast<int>(pauseMs_))) gone = true;
    const size_t n = std::min(pieceSize_, script_.size() - at);
    // MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE; a short or failed send
    // ends the script.
    if (gone || ::send(client, script_.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
  }
  if (then_ == Then::Reset) {
    // Lingering on with a zero timeout makes the close below abort the connection instead of
    // closing it in order.
    const linger abort{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(client);
    done_.set();
    return;
  }
  if (then_ == Then::Close) ::shutdown(client, SHUT_WR);
  // Wait (bounded) for the client to go, counting anything it still sends.
  uint8_t buffer[256];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // Polling in 50 ms slices keeps the deadline checked regularly.
    if (!readable(client, 50)) continue;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) {
      clientClosed = true;
      break;
    }
    bytesAfterHandshake += static_cast<size_t>(n);
  }
  ::close(client);
  done_.set();
}

StalledListener::StalledListener(bool fullBacklog) {
  listener_ = listenOnLoopback(port_, fullBacklog ? 0 : 4);
  if (listener_ < 0 || !fullBacklog) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port_);
  // Connect until one connect stays unanswered: then the accept queue is full.
  for (int i = 0; i < 8 && !full_; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    fillers_.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
    pollfd p{fd, POLLOUT, 0};
    // A connect still pending after 300 ms means the accept queue is full; connects that complete
    // at once are kept and the loop tries again, at most 8 times.
    full_ = ::poll(&p, 1, 300) == 0;
  }
}

StalledListener::~StalledListener() {
  for (const int fd : fillers_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
}

// Returns 0 when no listener could be opened.
uint16_t closedPort() {
  uint16_t port = 0;
  const int fd = listenOnLoopback(port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace live
