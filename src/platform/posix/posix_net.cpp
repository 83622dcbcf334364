/*
 * Implements Net over POSIX sockets, with each NetSocket holding a file descriptor that fd() turns
 * back into an int. Connect switches the socket to non-blocking only for the time it waits, so
 * that the time-out can apply. Send and receive are single blocking calls. A shutdown from another
 * thread ends a pending receive or the wait of a connect.
 */
#include "platform/posix/posix_net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
int fd(NetSocket s) { return static_cast<int>(s); }
}  // namespace

NetSocket PosixNet::open() {
  // SOCK_CLOEXEC keeps the descriptor out of any program started through exec.
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return s < 0 ? kNoSocket : NetSocket{s};
}

// Non-blocking connect and a poll with the time-out, then back to blocking for the receive loop. A
// shutdown from another thread ends the poll with an error or hang-up.
bool PosixNet::connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = ip;
  const int flags = ::fcntl(fd(s), F_GETFL, 0);
  // The original flags are restored after the attempt, whatever its outcome, so later receives
  // block.
  if (flags < 0 || ::fcntl(fd(s), F_SETFL, flags | O_NONBLOCK) < 0) return false;
  bool connected = ::connect(fd(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // EINPROGRESS means the connection is under way. It completes when the socket turns writable,
  // and SO_ERROR then holds 0 on success.
  if (!connected && errno == EINPROGRESS) {
    pollfd p{fd(s), POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // poll takes an int time-out, so larger values are capped at 0x7FFFFFFF.
    connected = ::poll(&p, 1, static_cast<int>(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs)) == 1 &&
                (p.revents & POLLOUT) && ::getsockopt(fd(s), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  ::fcntl(fd(s), F_SETFL, flags);
  return connected;
}

int PosixNet::send(NetSocket s, const void* data, int size) {
  if (size < 0) return -1;
  // MSG_NOSIGNAL turns a send to a closed peer into -1 instead of a SIGPIPE signal.
  const ssize_t n = ::send(fd(s), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  return n < 0 ? -1 : static_cast<int>(n);
}

int PosixNet::receive(NetSocket s, void* buffer, int size) {
  if (size < 0) return -1;
  ssize_t n;
  // A receive interrupted by a signal is retried rather than reported as an error.
  do n = ::recv(fd(s), buffer, static_cast<size_t>(size), 0);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

int PosixNet::waitReadable(NetSocket s, uint32_t timeoutMs) {
  pollfd p{fd(s), POLLIN, 0};
  const int n = ::poll(&p, 1, static_cast<int>(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs));
  if (n < 0) return -1;
  return n == 0 ? 0 : 1;
}

void PosixNet::shutdown(NetSocket s) { ::shutdown(fd(s), SHUT_RDWR); }

void PosixNet::close(NetSocket s) { ::close(fd(s)); }

bool PosixNet::resolve(const char* host, uint32_t& ip) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  // Only the first address of the list is used.
  ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

// The count of probes is ten, as Windows has it fixed.
bool PosixNet::keepAlive(NetSocket s, uint32_t idleMs, uint32_t intervalMs) {
  const int on = 1;
  // The options take whole seconds, rounded down with a floor of one: 2500 ms becomes 2, and 400
  // ms becomes 1.
  const int idle = static_cast<int>(idleMs / 1000 > 0 ? idleMs / 1000 : 1);
  const int interval = static_cast<int>(intervalMs / 1000 > 0 ? intervalMs / 1000 : 1);
  const int count = 10;
  return ::setsockopt(fd(s), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(fd(s), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         ::setsockopt(fd(s), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
         ::setsockopt(fd(s), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0;
}
