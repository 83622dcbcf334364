#pragma once
// Where the main, standings, chat and results windows stood: their place and size on the screen
// and whether they were open, kept under "Software\Kervio" (one binary value per window) and
// restored at the next start when the place is still on a screen.
#include <cstddef>
#include <cstdint>

#include "platform/settings_store.h"

enum class RememberedWindow : uint8_t { Main, Standings, Chat, Results };
constexpr int kRememberedWindows = 4;

struct WindowPlace {
  int32_t left = 0, top = 0, width = 0, height = 0;  // the window's normal (not maximised) rectangle
  bool open = false;       // open when the program last knew (the main window: always)
  bool maximized = false;  // the main window was maximised
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// A screen's work area, in screen pixels (right and bottom exclusive).
struct ScreenArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// "MainWindowPlace", "StandingsWindowPlace", "ChatWindowPlace", "ResultsWindowPlace".
const char* windowPlaceValueName(RememberedWindow window);

// The stored value: 20 bytes, little-endian: left, top, width, height (signed 32-bit) and a word of
// flags (bit 0 open, bit 1 maximised).
constexpr uint32_t kWindowPlaceSize = 20;
void encodeWindowPlace(const WindowPlace& place, uint8_t (&bytes)[kWindowPlaceSize]);
// False for anything else than 20 bytes of binary with a size of 1 to 32767 pixels each way.
bool decodeWindowPlace(uint32_t type, const uint8_t* bytes, uint32_t size, WindowPlace& place);

// Reads a window's value; false when it is missing or not a place (the window opens at the default).
bool readWindowPlace(Settings& settings, RememberedWindow window, WindowPlace& place);
// Writes it into the existing key (it is not created); a failure is ignored (the place is only a
// convenience).
void writeWindowPlace(Settings& settings, RememberedWindow window, const WindowPlace& place);

// Whether a person can reach the window at `place`: its title strip (the top 20 pixels, at least
// 40 pixels of it across) lies on one of the screens' work areas.
constexpr int32_t kTitleStripHeight = 20;
constexpr int32_t kTitleStripMinWidth = 40;
bool placeOnScreen(const WindowPlace& place, const ScreenArea* screens, size_t count);
