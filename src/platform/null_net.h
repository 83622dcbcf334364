#pragma once
// A socket library that will not start: a live session made with it stays idle, without a receive
// thread, and tests, benchmarks and fuzz targets feed its inbox directly.
#include "platform/net.h"

class NullNet final : public Net {
 public:
  bool start() override { return false; }
  void stop() override {}
  NetSocket open() override { return kNoSocket; }
  bool connect(NetSocket, uint32_t, uint16_t, uint32_t) override { return false; }
  int send(NetSocket, const void*, int) override { return -1; }
  int receive(NetSocket, void*, int) override { return -1; }
  int waitReadable(NetSocket, uint32_t) override { return -1; }
  void shutdown(NetSocket) override {}
  void close(NetSocket) override {}
  bool resolve(const char*, uint32_t&) override { return false; }
};
