/*
 * Turns a session clock value into the overlay's labelled hh:mm:ss line.
 */
#include "replay/session_clock.h"

#include <cstdio>

#include "replay/replay_format.h"

bool formatSessionClock(uint32_t clock, char* out, size_t outSize) {
  const uint32_t kind = rpy::sessionKind(clock);
  const char* label;
  if (kind == 0 && clock != 0)
    label = "Training";
  else if (kind == 1)
    label = "Race";
  else
    return false;
  const uint32_t hundredths = rpy::sessionHundredths(clock);
  // Hours are not wrapped: 450000 hundredths give 1 hour and 900 s, so the line reads 01:15:00.
  const auto hours = static_cast<int>(hundredths / 360000);
  const uint32_t secondsOfHour = (hundredths / 100) % 3600;
  const auto minutes = static_cast<int>(secondsOfHour / 60);
  const auto seconds = static_cast<int>(secondsOfHour % 60);
  std::snprintf(out, outSize, "%s: %02d:%02d:%02d", label, hours, minutes, seconds);
  return true;
}
