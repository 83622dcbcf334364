#pragma once
// The Net seam on Winsock, version 1.1: the live session's connection and the list-server query.
#include <winsock2.h>

#include <atomic>

#include "platform/net.h"

class WinsockNet final : public Net {
 public:
  WinsockNet() {
    for (auto& slot : shutDown_) slot.store(kNoSocket);
  }
  bool start() override;
  void stop() override;
  NetSocket open() override;
  bool connect(NetSocket s, uint32_t ip, uint16_t port, uint32_t timeoutMs) override;
  int send(NetSocket s, const void* data, int size) override;
  int receive(NetSocket s, void* buffer, int size) override;
  int waitReadable(NetSocket s, uint32_t timeoutMs) override;
  void shutdown(NetSocket s) override;
  void close(NetSocket s) override;
  bool resolve(const char* host, uint32_t& ip) override;
  bool keepAlive(NetSocket s, uint32_t idleMs, uint32_t intervalMs) override;

 private:
  // Sockets shut down by another thread: a shutdown need not wake a connect or a receive that is
  // already waiting on Winsock, so both wait in short slices and look here in between.
  static constexpr int kShutDownSlots = 8;
  bool wasShutDown(NetSocket s) const;
  std::atomic<NetSocket> shutDown_[kShutDownSlots];
  std::atomic<unsigned> nextShutDown_{0};
};
