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

int listenOnLoopback(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1;
}

}  // namespace

TestServer::TestServer(std::vector<uint8_t> script, Then then, size_t pieceSize)
    : script_(std::move(script)), then_(then), pieceSize_(pieceSize ? pieceSize : 1) {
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
  while (handshake.size() < 100 && readable(client, kWaitMs) && ::recv(client, &c, 1, 0) == 1) {
    handshake.push_back(c);
    if (c == 0) break;
  }
  for (size_t at = 0; at < script_.size(); at += pieceSize_) {
    const size_t n = std::min(pieceSize_, script_.size() - at);
    if (::send(client, script_.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
  }
  if (then_ == Then::Close) ::shutdown(client, SHUT_WR);
  // Wait (bounded) for the client to go, counting anything it still sends.
  uint8_t buffer[256];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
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

uint16_t closedPort() {
  uint16_t port = 0;
  const int fd = listenOnLoopback(port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace live
