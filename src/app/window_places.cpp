/*
 * Turns a window's place into the 20-byte binary settings value and back: encoding writes five
 * little-endian words, decoding checks type, size and sides before it hands a place back, and
 * readWindowPlace and writeWindowPlace wrap the two around a settings key. placeOnScreen decides
 * whether a restored place can still be reached.
 */
#include "app/window_places.h"

#include <algorithm>

namespace {

// Little-endian whatever the host's byte order, so the stored value reads back the same on any
// build.
void put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

constexpr int32_t kMaxSide = 32767;
constexpr uint32_t kOpenFlag = 1;
constexpr uint32_t kMaximizedFlag = 2;

}  // namespace

const char* windowPlaceValueName(RememberedWindow window) {
  switch (window) {
    case RememberedWindow::Main:
      return "MainWindowPlace";
    case RememberedWindow::Standings:
      return "StandingsWindowPlace";
    case RememberedWindow::Chat:
      return "ChatWindowPlace";
    case RememberedWindow::Results:
      return "ResultsWindowPlace";
  }
  // A value outside the enumeration falls back to the main window's name.
  return "MainWindowPlace";
}

void encodeWindowPlace(const WindowPlace& place, uint8_t (&bytes)[kWindowPlaceSize]) {
  // A negative coordinate is stored as its two's-complement bits, and decoding casts it back: a
  // left of -8 is stored as 0xFFFFFFF8 and read as -8.
  put32(bytes, static_cast<uint32_t>(place.left));
  put32(bytes + 4, static_cast<uint32_t>(place.top));
  put32(bytes + 8, static_cast<uint32_t>(place.width));
  put32(bytes + 12, static_cast<uint32_t>(place.height));
  put32(bytes + 16, (place.open ? kOpenFlag : 0) | (place.maximized ? kMaximizedFlag : 0));
}

bool decodeWindowPlace(uint32_t type, const uint8_t* bytes, uint32_t size, WindowPlace& place) {
  if (type != settings_type::Binary || size != kWindowPlaceSize || bytes == nullptr) return false;
  // The place is built in a local copy and assigned only once it is valid, so a rejected value
  // leaves the caller's place unchanged.
  WindowPlace p;
  p.left = static_cast<int32_t>(get32(bytes));
  p.top = static_cast<int32_t>(get32(bytes + 4));
  p.width = static_cast<int32_t>(get32(bytes + 8));
  p.height = static_cast<int32_t>(get32(bytes + 12));
  const uint32_t flags = get32(bytes + 16);
  p.open = (flags & kOpenFlag) != 0;
  p.maximized = (flags & kMaximizedFlag) != 0;
  // Only the sides are checked here; left and top may be any 32-bit value, and placeOnScreen
  // judges them.
  if (p.width < 1 || p.width > kMaxSide || p.height < 1 || p.height > kMaxSide) return false;
  place = p;
  return true;
}

bool readWindowPlace(Settings& settings, RememberedWindow window, WindowPlace& place) {
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return false;
  uint8_t bytes[kWindowPlaceSize + 1] = {};  // one byte more: a longer value does not fit
  uint32_t type = settings_type::None;
  uint32_t size = sizeof bytes;
  if (key->read(windowPlaceValueName(window), type, bytes, size) != ReadStatus::Ok) return false;
  return decodeWindowPlace(type, bytes, size, place);
}

void writeWindowPlace(Settings& settings, RememberedWindow window, const WindowPlace& place) {
  // Only into an existing key: a place alone never makes the program's key (a first start that
  // is cancelled leaves none behind).
  std::unique_ptr<SettingsKey> key = settings.openForWriting();
  if (!key) return;
  uint8_t bytes[kWindowPlaceSize];
  encodeWindowPlace(place, bytes);
  key->write(windowPlaceValueName(window), settings_type::Binary, bytes, sizeof bytes);
}

bool placeOnScreen(const WindowPlace& place, const ScreenArea* screens, size_t count) {
  // In 64 bits: a hostile value near the 32-bit limits cannot wrap into a screen.
  const int64_t left = place.left, top = place.top, right = left + place.width;
  for (size_t i = 0; i < count; ++i) {
    const ScreenArea& s = screens[i];
    // The horizontal overlap of the title strip with the screen: a window at left 100 and width
    // 300 on a screen from 0 to 1920 overlaps by 300, which is at least 40.
    const int64_t across = std::min<int64_t>(right, s.right) - std::max<int64_t>(left, s.left);
    // The strip's whole 20-pixel height must lie inside the screen: its top at or below the
    // screen's top, and its top plus 20 at or above the screen's bottom.
    if (across >= kTitleStripMinWidth && top >= s.top && top + kTitleStripHeight <= s.bottom) return true;
  }
  return false;
}
