#pragma once
// Clock: the millisecond tick count (unsigned 32 bits, wrapping) and sleeping.
#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t tickMs() = 0;
  virtual void sleepMs(uint32_t ms) = 0;
};

// A tick count from the steady clock; the Win32 shell uses GetTickCount instead.
class SteadyClock final : public Clock {
 public:
  uint32_t tickMs() override;
  void sleepMs(uint32_t ms) override;
};

// A clock that moves only when told: for playback and motion tests.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint32_t start = 1000) : now_(start) {}
  uint32_t tickMs() override { return now_; }
  void sleepMs(uint32_t ms) override { now_ += ms; }
  void set(uint32_t now) { now_ = now; }
  void advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_;
};
