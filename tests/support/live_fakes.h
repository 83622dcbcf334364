#pragma once
// Test stand-ins around a live session: a socket library that will not start (the session then
// stays idle, and tests feed its inbox directly) and motion and chat parts that record their calls.
#include <string>
#include <vector>

#include "live/live_parts.h"
#include "platform/net.h"

namespace live {

class IdleNet final : public Net {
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

struct MotionCalls {
  int decodes = 0;
  int releases = 0;
  int resets = 0;
  uint32_t lastNow = 0;
  uint32_t lastDelay = 0;
};

// Counts the calls; release puts slot 0's car at a fixed place, seen.
class RecordingMotion final : public MotionPort {
 public:
  explicit RecordingMotion(MotionCalls& calls) : calls_(calls) {}
  void decode(const uint8_t*, size_t, uint32_t) override { ++calls_.decodes; }
  bool release(uint32_t now, uint32_t delay, DriverSlots& drivers) override {
    ++calls_.releases;
    calls_.lastNow = now;
    calls_.lastDelay = delay;
    if (drivers[0]) {
      drivers[0]->trackPos = 5000;
      drivers[0]->seen = 1;
    }
    return true;
  }
  void requestReset() override { ++calls_.resets; }

 private:
  MotionCalls& calls_;
};

class RecordingChat final : public ChatPort {
 public:
  explicit RecordingChat(std::vector<std::string>& texts) : texts_(texts) {}
  void add(const char* text, size_t length) override { texts_.emplace_back(text, length); }
  void draw(Surface&) const override {}

 private:
  std::vector<std::string>& texts_;
};

}  // namespace live
