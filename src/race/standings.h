#pragma once
// Standings text: lap-time formatting and the arithmetic that sizes a window to a grid of
// fixed-pitch character cells (the standings and chat windows). RaceOrder::drawStandings, which
// draws the lines themselves, lives in standings.cpp.
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

// Big enough for every lap time text, including the largest u32 value (13 characters).
constexpr size_t kLapTimeTextSize = 16;

// Writes the lap time text of `ms` into `out` (always terminated when cap > 0): "    -.--" for the
// invalid lap, otherwise rounded to hundredths, 8 characters below an hour and 11 from an hour on.
void formatLapTime(char* out, size_t cap, uint32_t ms);

// The standings window's grid.
constexpr int kStandingsColumns = 41;
constexpr int kStandingsRows = 20;

// Text grids (standings, results) start 2 pixels from the left and top of their window. The text
// line under pixel row `y`, or -1 above the first.
int textLineAt(int y, int lineHeight);

// The band that makes the followed driver's line stand out: the pale colour fills the whole width
// of a grid of `columns` characters (with its margins) behind text line `line`; the text is then
// drawn over it as on any other line.
constexpr Rgb kFollowBandColour{255, 236, 140};
void drawFollowBand(Surface& surface, int line, int columns);

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The client area that holds `columns` x `rows` characters of the fixed-pitch font, with a 2-pixel
// margin on each side.
WindowSize textClientSize(int columns, int rows, int maxCharWidth, int lineHeight);

// The outer window size whose client area is textClientSize; `frameWidth`/`frameHeight` are the
// window's current outer size less its client size (borders, caption).
WindowSize textWindowSize(int columns, int rows, int maxCharWidth, int lineHeight, int frameWidth,
                          int frameHeight);
