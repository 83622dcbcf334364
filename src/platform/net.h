#pragma once
// Net: the TCP client calls of a live session and of the list-server query. The Win32 build
// implements it with Winsock (version 1.1); the native build with POSIX sockets, so that the live
// core and its receive thread run in native tests against real TCP on 127.0.0.1.
#include <cstdint>

// A TCP socket, opaque to the core.
using NetSocket = intptr_t;
constexpr NetSocket kNoSocket = -1;

class Net {
 public:
  virtual ~Net() = default;
  // Starts the socket library; false when it cannot start. stop() only after a successful start().
  virtual bool start() = 0;
  virtual void stop() = 0;
  // A new TCP/IPv4 socket, or kNoSocket.
  virtual NetSocket open() = 0;
  // Connects to `ip` (network byte order) and `port` (host order). Gives up after `timeoutMs`;
  // also returns false at once when another thread shuts the socket down meanwhile.
  virtual bool connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) = 0;
  // One send call: the count sent, or -1.
  virtual int send(NetSocket s, const void* data, int size) = 0;
  // One blocking receive of at most `size` bytes: the count, 0 when the peer closed, -1 on error.
  virtual int receive(NetSocket s, void* buffer, int size) = 0;
  // Waits at most `timeoutMs` until the socket is readable: 1 readable, 0 time-out, -1 error.
  virtual int waitReadable(NetSocket s, uint32_t timeoutMs) = 0;
  // Shuts both directions down; a receive blocked on another thread then returns.
  virtual void shutdown(NetSocket s) = 0;
  virtual void close(NetSocket s) = 0;
  // Turns TCP keep-alive on: after `idleMs` without a byte from the peer, probes `intervalMs` apart
  // (ten at most), so that a peer gone without a word fails a pending receive. False where that
  // cannot be set; a Net without keep-alive leaves the socket as it is.
  virtual bool keepAlive(NetSocket, uint32_t /*idleMs*/, uint32_t /*intervalMs*/) { return false; }
  // Looks a host name up: its first IPv4 address in network byte order, false when none.
  virtual bool resolve(const char* host, uint32_t& ip) = 0;
};
