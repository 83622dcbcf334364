// The remembered places of the windows: the stored value's bytes, what counts as no place (a bad
// value from the registry), what counts as on a screen, and reading and writing through Settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/window_places.h"
#include "platform/memory_settings.h"

namespace {

// Encodes into a buffer of kWindowPlaceSize bytes and copies it out, so tests can compare bytes
// and feed them back to decodeWindowPlace.
std::vector<uint8_t> bytesOf(const WindowPlace& place) {
  uint8_t bytes[kWindowPlaceSize];
  encodeWindowPlace(place, bytes);
  return std::vector<uint8_t>(bytes, bytes + sizeof bytes);
}

TEST(WindowPlaces, TheValueIsTwentyLittleEndianBytes) {
  // The bytes are four little-endian int32 values followed by a word of flags: -8 gives F8 FF FF
  // FF, 300 gives 2C 01, 640 gives 80 02 and 0x1234 gives 34 12, and with both flags true the last
  // word is 3.
  const WindowPlace place{-8, 300, 640, 0x1234, true, true};
  EXPECT_EQ(bytesOf(place), (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0, 0x80, 0x02, 0, 0, 0x34,
                                                  0x12, 0, 0, 3, 0, 0, 0}));
  WindowPlace back;
  const std::vector<uint8_t> bytes = bytesOf(place);
  ASSERT_TRUE(decodeWindowPlace(settings_type::Binary, bytes.data(), uint32_t(bytes.size()), back));
  EXPECT_EQ(back, place);
  const WindowPlace closed{10, 20, 30, 40, false, false};
  const std::vector<uint8_t> closedBytes = bytesOf(closed);
  // With both flags false the last word is 0, and the round trip still restores the place.
  ASSERT_TRUE(decodeWindowPlace(settings_type::Binary, closedBytes.data(), 20, back));
  EXPECT_EQ(back, closed);
}

struct BadValue {
  const char* name;
  uint32_t type;
  std::vector<uint8_t> bytes;
};

// Decoding needs a Binary value of exactly 20 bytes with a positive width and height; a width of
// 32768 and a height of 0x7FFFFFFF are both refused.
TEST(WindowPlaces, ValuesThatAreNoPlaceAreRefused) {
  const std::vector<uint8_t> good = bytesOf(WindowPlace{10, 20, 300, 200, true, false});
  auto withSize = [&](int32_t width, int32_t height) { return bytesOf(WindowPlace{10, 20, width, height, true, false}); };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const BadValue cases[] = {
      {"a dword", settings_type::Dword, std::vector<uint8_t>(good.begin(), good.begin() + 4)},
      {"a string", settings_type::String, good},
      {"short", settings_type::Binary, std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"long", settings_type::Binary, longer},
      {"empty", settings_type::Binary, {}},
      {"zero width", settings_type::Binary, withSize(0, 200)},
      {"negative height", settings_type::Binary, withSize(300, -5)},
      {"huge width", settings_type::Binary, withSize(32768, 200)},
      {"huge height", settings_type::Binary, withSize(300, 0x7FFFFFFF)},
  };
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.name);
    // The place starts filled with a known value, so the test can show that a refused decode
    // leaves it unchanged.
    WindowPlace place{1, 2, 3, 4, true, true};
    EXPECT_FALSE(decodeWindowPlace(c.type, c.bytes.data(), uint32_t(c.bytes.size()), place));
    EXPECT_EQ(place, (WindowPlace{1, 2, 3, 4, true, true})) << "a refused value changed the place";
    MemorySettings settings;
    // The same bad bytes stored under the Standings name must make readWindowPlace fail as well.
    settings.setRaw("StandingsWindowPlace", c.type, c.bytes);
    EXPECT_FALSE(readWindowPlace(settings, RememberedWindow::Standings, place));
  }
}

struct ScreenCase {
  const char* name;
  WindowPlace place;
  bool onScreen;
};

TEST(WindowPlaces, APlaceCountsWhenItsTitleStripIsOnAScreen) {
  // Two screens side by side, the second one lower and smaller.
  const ScreenArea screens[] = {{0, 0, 1280, 1024}, {1280, 200, 2304, 968}};
  // At least 40 columns of the window must be on a screen: at x = -600 with width 640, 40 columns
  // show, and at x = -601 only 39 do. The title strip is 20 rows, so y = 1004 reaches the bottom
  // edge at 1024 exactly and y = 1005 does not fit. The cases at the 32-bit limits must come out
  // false even though adding the size would overflow.
  const ScreenCase cases[] = {
      {"inside the first", {100, 100, 640, 480}, true},
      {"at the top left corner", {0, 0, 640, 480}, true},
      {"bottom off the screen", {100, 900, 640, 480}, true},
      {"left part off the screen", {-600, 10, 640, 480}, true},
      {"only 39 pixels across", {-601, 10, 640, 480}, false},
      {"40 pixels at the right edge", {1240, 10, 640, 480}, true},
      {"title above the first", {100, -1, 640, 480}, false},
      {"title strip cut at the bottom", {100, 1005, 640, 480}, false},
      {"title strip just fits", {100, 1004, 640, 480}, true},
      {"on the second", {1500, 300, 400, 300}, true},
      {"beside the second, above it", {1500, 100, 400, 300}, false},
      {"below both", {100, 2000, 640, 480}, false},
      {"far right", {5000, 100, 640, 480}, false},
      {"at the 32-bit limits", {2147483647, 2147483647, 32767, 32767}, false},
      {"wrapping left", {-2147483647 - 1, 100, 32767, 480}, false},
  };
  for (const ScreenCase& c : cases)
    EXPECT_EQ(placeOnScreen(c.place, screens, 2), c.onScreen) << c.name;
  // With zero screens, no place is on a screen.
  EXPECT_FALSE(placeOnScreen(WindowPlace{100, 100, 640, 480}, screens, 0)) << "no screen";
}

TEST(WindowPlaces, EachWindowHasItsOwnValue) {
  MemorySettings settings;
  // The key counts as present, so writes go in; compare the test below, where a write alone
  // creates no key.
  settings.keyExists = true;
  const RememberedWindow windows[] = {RememberedWindow::Main, RememberedWindow::Standings, RememberedWindow::Chat,
                                      RememberedWindow::Results};
  const char* const names[] = {"MainWindowPlace", "StandingsWindowPlace", "ChatWindowPlace", "ResultsWindowPlace"};
  // Each window is read before it is written, so its read must fail. The values differ per window,
  // so a mix-up between windows shows.
  for (int i = 0; i < kRememberedWindows; ++i) {
    WindowPlace place;
    EXPECT_FALSE(readWindowPlace(settings, windows[i], place)) << "a place before any was written";
    writeWindowPlace(settings, windows[i], WindowPlace{i * 10, i * 20, 300 + i, 200 + i, i % 2 == 0, i == 0});
  }
  for (int i = 0; i < kRememberedWindows; ++i) {
    SCOPED_TRACE(names[i]);
    const MemorySettings::Value* value = settings.find(names[i]);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, settings_type::Binary);
    WindowPlace place;
    ASSERT_TRUE(readWindowPlace(settings, windows[i], place));
    EXPECT_EQ(place, (WindowPlace{i * 10, i * 20, 300 + i, 200 + i, i % 2 == 0, i == 0}));
  }
  // Exactly one value per window, with no extras.
  EXPECT_EQ(settings.values.size(), 4u);
}

TEST(WindowPlaces, APlaceAloneMakesNoKey) {
  MemorySettings settings;
  writeWindowPlace(settings, RememberedWindow::Main, WindowPlace{1, 2, 3, 4, true, false});
  EXPECT_FALSE(settings.keyExists);
  EXPECT_TRUE(settings.values.empty());
}

// A failed open or a failed write stores nothing and keeps the existing onTop value. After a good
// write, a failed open or a failed read makes readWindowPlace return false.
TEST(WindowPlaces, AStoreThatFailsLosesNothingElse) {
  MemorySettings settings;
  settings.setDword("onTop", 1);
  settings.failOpen = true;
  writeWindowPlace(settings, RememberedWindow::Main, WindowPlace{1, 2, 3, 4, true, false});
  settings.failOpen = false;
  settings.failWrite = true;
  writeWindowPlace(settings, RememberedWindow::Main, WindowPlace{1, 2, 3, 4, true, false});
  EXPECT_EQ(settings.find("MainWindowPlace"), nullptr);
  ASSERT_NE(settings.find("onTop"), nullptr);
  settings.failWrite = false;
  writeWindowPlace(settings, RememberedWindow::Main, WindowPlace{1, 2, 3, 4, true, false});
  settings.failOpen = true;
  WindowPlace place;
  EXPECT_FALSE(readWindowPlace(settings, RememberedWindow::Main, place));
  settings.failOpen = false;
  settings.failRead = true;
  EXPECT_FALSE(readWindowPlace(settings, RememberedWindow::Main, place));
}

}  // namespace
