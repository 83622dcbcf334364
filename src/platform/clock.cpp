/*
 * Tick count from the steady clock, truncated to 32 bits, so it wraps about every 49.7 days.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

uint32_t SteadyClock::tickMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
