/*
 * Two polling loops timed with GetTickCount64: waitFor returns true as soon as the condition
 * holds, and holdsFor returns false as soon as it fails. Each checks the condition before looking
 * at the deadline, so a duration of 0 still makes one check.
 */
#include "driver/poll.h"

#include <windows.h>

bool waitFor(const std::function<bool()>& condition, unsigned timeoutMs, unsigned intervalMs) {
  ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    // Sleeping between checks gives the program time to act without spinning the CPU.
    Sleep(intervalMs);
  }
}

bool holdsFor(const std::function<bool()>& condition, unsigned durationMs, unsigned intervalMs) {
  ULONGLONG deadline = GetTickCount64() + durationMs;
  for (;;) {
    if (!condition()) return false;
    if (GetTickCount64() >= deadline) return true;
    Sleep(intervalMs);
  }
}
