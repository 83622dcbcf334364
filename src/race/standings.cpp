#include "race/standings.h"

#include <cstdio>
#include <cstring>

#include "platform/surface.h"
#include "race/race_order.h"

namespace {

constexpr int kNameField = 14;
constexpr int kLongNameField = 18;
constexpr size_t kLineSize = 128;  // longest line: 18-character name and two 13-character times
constexpr int kTextX = 2;
constexpr int kTextY = 2;

// Blanks that pad a display name to its field: 14 columns, or 18 for a longer name.
const char* namePadding(size_t nameLength) {
  static constexpr char kBlanks[] = "                  ";  // 18 blanks
  size_t pad = 0;
  if (nameLength <= kNameField)
    pad = kNameField - nameLength;
  else if (nameLength <= kLongNameField)
    pad = kLongNameField - nameLength;
  return kBlanks + (sizeof kBlanks - 1 - pad);
}

// Leader line: "Lap" goes just before the count, which %3d right-aligns; a wider count starts one
// column earlier. A long name field shifts the whole line, and "Lap" with it, so the car code is
// never overwritten.
void markLeaderLaps(char* line, size_t length, uint32_t laps, size_t fieldShift) {
  size_t column = laps < 10 ? 26 : laps < 100 ? 25 : 24;
  column += fieldShift;
  if (column + 3 <= length) std::memcpy(line + column, "Lap", 3);
}

}  // namespace

void formatLapTime(char* out, size_t cap, uint32_t ms) {
  if (out == nullptr || cap == 0) return;
  if (ms == 0xFFFFFFFFu) {
    std::snprintf(out, cap, "    -.--");
    return;
  }
  // In 64 bits so that times near the top of the range do not wrap to zero when rounded.
  const uint64_t h = (static_cast<uint64_t>(ms) + 5) / 10;
  const int hours = static_cast<int>(h / 360000);
  const int minutes = static_cast<int>((h % 360000) / 6000);
  const int seconds = static_cast<int>((h % 6000) / 100);
  const int hundredths = static_cast<int>(h % 100);
  if (hours > 0)
    std::snprintf(out, cap, "%2d:%02d:%02d.%02d", hours, minutes, seconds, hundredths);
  else if (minutes > 0)
    std::snprintf(out, cap, "%2d:%02d.%02d", minutes, seconds, hundredths);
  else
    std::snprintf(out, cap, "   %2d.%02d", seconds, hundredths);
}

WindowSize textClientSize(int columns, int rows, int maxCharWidth, int lineHeight) {
  return {columns * maxCharWidth + 4, rows * lineHeight + 4};
}

WindowSize textWindowSize(int columns, int rows, int maxCharWidth, int lineHeight, int frameWidth,
                          int frameHeight) {
  const WindowSize client = textClientSize(columns, rows, maxCharWidth, lineHeight);
  return {client.width + frameWidth, client.height + frameHeight};
}

int textLineAt(int y, int lineHeight) { return y < kTextY || lineHeight <= 0 ? -1 : (y - kTextY) / lineHeight; }

void drawFollowBand(Surface& surface, int line, int columns) {
  const int height = surface.lineHeight();
  const int top = kTextY + line * height;
  const int width = textClientSize(columns, 0, surface.maxCharWidth(), height).width;
  const Rgb pen = surface.setPen(kFollowBandColour);
  for (int y = top; y < top + height; ++y) {
    surface.moveTo(0, y);
    surface.lineTo(width, y);
  }
  surface.setPen(pen);
}

// A place is listed when a driver holds its slot and the car has what the mode shows: a best lap
// in training, a crossing in the race.
bool RaceOrder::listsPlace(int place, const DriverSlots& drivers) const {
  if (place < 0 || place >= kSlots) return false;
  const uint8_t slot = order[place];
  if (slot >= kSlots || !drivers[slot]) return false;  // a slot without a driver is not a car to list
  return mode == 0 ? standings[slot].bestLap != 0 : standings[slot].lastCrossing != 0;
}

int RaceOrder::standingsLineOf(int slot, const DriverSlots& drivers) const {
  for (int p = 0; p < kSlots; ++p)
    if (order[p] == slot) return listsPlace(p, drivers) ? p : -1;
  return -1;
}

int RaceOrder::slotOnStandingsLine(int line, const DriverSlots& drivers) const {
  return listsPlace(line, drivers) ? order[line] : -1;
}

void RaceOrder::drawStandings(Surface& surface, const DriverSlots& drivers) const {
  surface.setTextColour(Rgb{0, 0, 0});
  const int lineHeight = surface.lineHeight();
  const uint8_t leaderSlot = order[0] < kSlots ? order[0] : 0;
  const CarStanding& leader = standings[leaderSlot];

  for (int p = 0; p < kSlots; ++p) {
    if (!listsPlace(p, drivers)) continue;
    const uint8_t slot = order[p];
    const Driver* driver = drivers[slot].get();
    const CarStanding& s = standings[slot];

    const size_t nameLength = strnlen(driver->displayName, sizeof driver->displayName - 1);
    const char* name = driver->displayName;
    const char* pad = namePadding(nameLength);
    const char* code = driver->carCode != nullptr ? driver->carCode : "??? ";
    char best[kLapTimeTextSize];
    char line[kLineSize];
    int written = -1;

    if (mode == 0) {
      char last[kLapTimeTextSize];
      formatLapTime(best, sizeof best, s.bestLap);
      formatLapTime(last, sizeof last, s.lastLap);
      written = std::snprintf(line, sizeof line, "%2d. %s%s %s %s %s", p + 1, name, pad, code, best, last);
    } else {
      formatLapTime(best, sizeof best, s.bestLap);
      if (p == 0) {
        written = std::snprintf(line, sizeof line, " 1. %s%s %s     %3u  %s", name, pad, code, s.laps, best);
        if (written > 0) {
          const size_t length = static_cast<size_t>(written) < sizeof line ? written : sizeof line - 1;
          const size_t field = nameLength + std::strlen(pad);
          markLeaderLaps(line, length, s.laps, field > kNameField ? field - kNameField : 0);
        }
      } else if (s.laps == leader.laps) {
        char gap[kLapTimeTextSize];
        formatLapTime(gap, sizeof gap, s.lastCrossing - leader.lastCrossing);
        written = std::snprintf(line, sizeof line, "%2d. %s%s %s%s  %s", p + 1, name, pad, code, gap, best);
      } else {
        const long long down = static_cast<long long>(s.laps) - static_cast<long long>(leader.laps);
        written = std::snprintf(line, sizeof line, "%2d. %s%s %s   %4lldL  %s", p + 1, name, pad, code, down, best);
      }
    }
    if (written <= 0) continue;
    const size_t length = static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
    surface.text(kTextX, kTextY + p * lineHeight, std::string_view(line, length));
  }
}
