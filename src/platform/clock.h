#pragma once
// Clock: the millisecond tick count (unsigned 32 bits, wrapping) and sleeping.
#include <atomic>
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

// A clock that moves only when told: for playback and motion tests. Safe to read and move from
// several threads (a live session's receive thread reads it while the test moves it).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint32_t start = 1000) : now_(start) {}
  uint32_t tickMs() override { return now_.load(std::memory_order_acquire); }
  void sleepMs(uint32_t ms) override { now_.fetch_add(ms, std::memory_order_acq_rel); }
  void set(uint32_t now) { now_.store(now, std::memory_order_release); }
  void advance(uint32_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }

 private:
  std::atomic<uint32_t> now_;
};
