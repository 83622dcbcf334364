/*
 * Converts between timeline positions and slider values. Up to kMaxSliderValue frames they are
 * equal; past that, positions scale down with 64-bit products. For length 2^19, position 3 gives
 * 3·2^18/2^19 = 1 (rounded down), and slider value 1 gives position 2 (rounded up).
 */
#include "app/timeline_scale.h"

#include <algorithm>
#include <cstdio>

#include "replay/replay_format.h"

int32_t sliderMaximum(uint32_t length) { return static_cast<int32_t>(std::min(length, kMaxSliderValue)); }

int32_t sliderFromPosition(uint32_t position, uint32_t length) {
  position = std::min(position, length);
  if (length <= kMaxSliderValue) return static_cast<int32_t>(position);
  return static_cast<int32_t>(uint64_t{position} * kMaxSliderValue / length);
}

uint32_t positionFromSlider(int32_t value, uint32_t length) {
  const int32_t top = sliderMaximum(length);
  const auto v = static_cast<uint32_t>(std::clamp(value, int32_t{0}, top));
  if (length <= kMaxSliderValue) return v;
  // Rounded up: the smallest position whose scaled value is v.
  return static_cast<uint32_t>((uint64_t{v} * length + kMaxSliderValue - 1) / kMaxSliderValue);
}

void formatTimelinePlace(uint32_t position, const std::vector<uint32_t>& marks, char* out, size_t outSize) {
  if (outSize == 0) return;
  uint32_t session = 1, start = 0;
  // The marks are walked in order, stopping at the first one past the position. With marks {100},
  // position 100 is session 2 at 00:00.
  for (uint32_t mark : marks) {
    if (mark > position) break;
    ++session;
    start = mark;
  }
  const uint32_t seconds = (position - start) / static_cast<uint32_t>(rpy::kFramesPerSecond);
  const unsigned hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
  if (hours > 0)
    std::snprintf(out, outSize, "session %u %u:%02u:%02u", unsigned{session}, hours, minutes, rest);
  else
    std::snprintf(out, outSize, "session %u %02u:%02u", unsigned{session}, minutes, rest);
}
