#pragma once
// The Net seam on POSIX sockets: the native build's implementation, used by native tests, tools
// and benchmarks. The Win32 build uses Winsock instead.
#include "platform/net.h"

class PosixNet final : public Net {
 public:
  bool start() override { return true; }
  void stop() override {}
  NetSocket open() override;
  bool connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) override;
  int send(NetSocket s, const void* data, int size) override;
  int receive(NetSocket s, void* buffer, int size) override;
  int waitReadable(NetSocket s, uint32_t timeoutMs) override;
  void shutdown(NetSocket s) override;
  void close(NetSocket s) override;
  bool resolve(const char* host, uint32_t& ip) override;
  bool keepAlive(NetSocket s, uint32_t idleMs, uint32_t intervalMs) override;
};
