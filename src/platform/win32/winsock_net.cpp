/*
 * Implements the Net seam over Winsock 1.1 IPv4 TCP sockets. start and stop bracket every other
 * call; a socket from open is joined to an address by connect within a timeout, then send, receive
 * and waitReadable move data. shutdown, which another thread may call, first records the socket in
 * a small ring of atomic slots. connect and receive check that ring between 50 ms select slices.
 * close clears the socket's marks before closing it.
 */
#include "platform/win32/winsock_net.h"

#include <mstcpip.h>

#include <cstring>

namespace {

constexpr uint32_t kSliceMs = 50;  // a pending connect or receive checks for a shutdown this often

SOCKET sock(NetSocket s) { return static_cast<SOCKET>(s); }

// Splits milliseconds into select's timeval: 1250 ms gives 1 s and 250000 µs.
timeval timeFor(uint32_t ms) {
  timeval t;
  t.tv_sec = static_cast<long>(ms / 1000);
  t.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return t;
}

}  // namespace

bool WinsockNet::start() {
  WSADATA data;
  // Any nonzero result from WSAStartup means the library is not usable, and start reports false.
  return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

void WinsockNet::stop() { WSACleanup(); }

NetSocket WinsockNet::open() {
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<NetSocket>(s);
}

// Scans all eight slots; the acquire load pairs with the release store in shutdown.
bool WinsockNet::wasShutDown(NetSocket s) const {
  for (const auto& slot : shutDown_)
    if (slot.load(std::memory_order_acquire) == s) return true;
  return false;
}

// Non-blocking connect, then select in short slices until connected, failed, shut down or out of time;
// the socket is blocking again afterwards for the receive loop.
bool WinsockNet::connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = ip;
  u_long nonBlocking = 1;
  if (ioctlsocket(sock(s), FIONBIO, &nonBlocking) != 0) return false;
  bool connected = ::connect(sock(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
    const DWORD started = GetTickCount();
    for (;;) {
      if (wasShutDown(s)) break;
      // Unsigned subtraction keeps the elapsed time right even when the tick count wraps between
      // the two reads.
      const uint32_t spent = GetTickCount() - started;
      if (spent >= timeoutMs) break;
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(sock(s), &writable);
      FD_SET(sock(s), &failed);
      const uint32_t left = timeoutMs - spent;
      // The last slice is cut to the time left: with 120 ms left the wait is 50 ms, with 20 ms
      // left it is 20 ms.
      timeval wait = timeFor(left < kSliceMs ? left : kSliceMs);
      const int n = ::select(0, nullptr, &writable, &failed, &wait);
      // A select error or a reported failure ends the wait with connected still false.
      if (n < 0 || FD_ISSET(sock(s), &failed)) break;
      if (n > 0 && FD_ISSET(sock(s), &writable)) {
        // A shutdown that arrives during the final wait still makes the connect fail.
        connected = !wasShutDown(s);
        break;
      }
    }
  }
  u_long blocking = 0;
  ioctlsocket(sock(s), FIONBIO, &blocking);
  return connected;
}

int WinsockNet::send(NetSocket s, const void* data, int size) {
  const int n = ::send(sock(s), static_cast<const char*>(data), size, 0);
  // SOCKET_ERROR becomes -1, so callers need no Winsock constants.
  return n == SOCKET_ERROR ? -1 : n;
}

// Waits in short slices, so that a shutdown from another thread ends the wait: on Winsock a shutdown
// need not wake a receive that is already blocked.
int WinsockNet::receive(NetSocket s, void* buffer, int size) {
  for (;;) {
    if (wasShutDown(s)) return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sock(s), &readable);
    timeval wait = timeFor(kSliceMs);
    const int n = ::select(0, &readable, nullptr, nullptr, &wait);
    if (n < 0) return -1;
    if (n > 0) break;
  }
  // Reached only once select reports the socket readable, so recv does not block here; 0 means the
  // peer closed.
  const int n = ::recv(sock(s), static_cast<char*>(buffer), size, 0);
  return n == SOCKET_ERROR ? -1 : n;
}

int WinsockNet::waitReadable(NetSocket s, uint32_t timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(sock(s), &readable);
  timeval wait = timeFor(timeoutMs);
  const int n = ::select(0, &readable, nullptr, nullptr, &wait);
  if (n < 0) return -1;
  // 1 readable, 0 timed out, -1 error.
  return n == 0 ? 0 : 1;
}

void WinsockNet::shutdown(NetSocket s) {
  // Each shutdown takes the next slot in turn, so the ninth overwrites the first and only the
  // eight latest are remembered. The mark is published before ::shutdown runs, so a waiter that
  // wakes finds it.
  shutDown_[nextShutDown_.fetch_add(1, std::memory_order_relaxed) % kShutDownSlots].store(s, std::memory_order_release);
  ::shutdown(sock(s), SD_BOTH);
}

void WinsockNet::close(NetSocket s) {
  for (auto& slot : shutDown_) {
    // Clears only slots still holding this socket; a later socket given the same handle value is
    // then not taken as shut down.
    NetSocket expected = s;
    slot.compare_exchange_strong(expected, kNoSocket, std::memory_order_acq_rel);
  }
  closesocket(sock(s));
}

bool WinsockNet::resolve(const char* host, uint32_t& ip) {
  const hostent* found = gethostbyname(host);
  // Accepts only an IPv4 answer that has at least one address. The first address is taken and kept
  // in network byte order, as connect stores it.
  if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list[0]) return false;
  std::memcpy(&ip, found->h_addr_list[0], 4);
  return true;
}

// The system sends ten probes before it gives the connection up.
bool WinsockNet::keepAlive(NetSocket s, uint32_t idleMs, uint32_t intervalMs) {
  // Turns keep-alive on; both times are in milliseconds: idle time before the first probe, then
  // the gap between probes.
  tcp_keepalive values{};
  values.onoff = 1;
  values.keepalivetime = idleMs;
  values.keepaliveinterval = intervalMs;
  DWORD returned = 0;
  return WSAIoctl(sock(s), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
}
