// Remembered windows: the main, standings and results windows are moved, the results window is
// closed; the next start puts the main window and the standings window back where they were (the
// standings window open again, the results window not), and a place off every screen opens at the
// default place.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"

namespace {

constexpr int kResultsWindow = 33181;
constexpr char kStandingsClass[] = "Kervio Standings Window";
constexpr char kResultsClass[] = "Kervio Results Window";

struct StoredPlace {
  int32_t left = 0, top = 0, width = 0, height = 0;
  uint32_t flags = 0;
};

bool readPlace(const char* name, StoredPlace& place) {
  std::vector<uint8_t> bytes;
  if (!readKervioBinary(name, bytes) || bytes.size() != 20) return false;
  auto word = [&](int i) {
    return uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
  };
  place = StoredPlace{int32_t(word(0)), int32_t(word(4)), int32_t(word(8)), int32_t(word(12)), word(16)};
  return true;
}

std::vector<uint8_t> placeBytes(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t flags) {
  std::vector<uint8_t> bytes;
  for (uint32_t v : {uint32_t(left), uint32_t(top), uint32_t(width), uint32_t(height), flags})
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  return bytes;
}

bool windowAt(HWND window, int left, int top) {
  RECT r{};
  return GetWindowRect(window, &r) && r.left == left && r.top == top;
}

using WindowPlaces = KervioTest;

TEST_F(WindowPlaces, WindowsOpenWhereTheyWereAndOffScreenPlacesAtTheDefault) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(SetWindowPos(mainWindow_, nullptr, 60, 40, 700, 500, SWP_NOZORDER));
  ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
  HWND standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(standings, nullptr);
  ASSERT_TRUE(SetWindowPos(standings, nullptr, 780, 30, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
  ASSERT_TRUE(postCommand(mainWindow_, kResultsWindow));
  HWND results = waitForTopLevel(kervio_.processId(), kResultsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(SetWindowPos(results, nullptr, 300, 420, 0, 0, SWP_NOZORDER | SWP_NOSIZE));

  // Written as the windows moved, not at the end.
  StoredPlace place;
  EXPECT_TRUE(waitFor([&] {
    return readPlace("MainWindowPlace", place) && place.left == 60 && place.top == 40 && place.width == 700 &&
           place.height == 500;
  }, kShortWaitMs)) << place.left << ", " << place.top << " " << place.width << " x " << place.height;
  EXPECT_TRUE(waitFor([&] { return readPlace("StandingsWindowPlace", place) && place.left == 780 && place.top == 30 && (place.flags & 1); },
                      kShortWaitMs));
  EXPECT_TRUE(waitFor([&] { return readPlace("ResultsWindowPlace", place) && place.left == 300 && place.top == 420 && (place.flags & 1); },
                      kShortWaitMs));
  // The user closes the results window: it stays closed at the next start.
  PostMessageA(results, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitForWindowGone(results, kWindowWaitMs));
  EXPECT_TRUE(waitFor([&] { return readPlace("ResultsWindowPlace", place) && (place.flags & 1) == 0; }, kShortWaitMs));
  ASSERT_TRUE(closeKervio(0));

  ASSERT_TRUE(startKervio());
  RECT r{};
  ASSERT_TRUE(GetWindowRect(mainWindow_, &r));
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 700);
  EXPECT_EQ(r.bottom - r.top, 500);
  standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(standings, nullptr) << "the standings window does not open again";
  EXPECT_TRUE(waitFor([&] { return windowAt(standings, 780, 30); }, kShortWaitMs));
  EXPECT_TRUE(holdsFor([&] { return findTopLevel(kervio_.processId(), kResultsClass) == nullptr; }, 1000))
      << "the closed results window opens again";
  ASSERT_TRUE(closeKervio(0));

  // Places no screen shows (the display is 1280 x 1024): the windows open at the default places.
  ASSERT_TRUE(setKervioBinary("MainWindowPlace", placeBytes(5000, 40, 700, 500, 1)));
  ASSERT_TRUE(setKervioBinary("StandingsWindowPlace", placeBytes(100, -2000, 300, 300, 1)));
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(GetWindowRect(mainWindow_, &r));
  EXPECT_LT(r.left, 1280 - 40) << "the main window opens off the screen";
  standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(standings, nullptr);
  ASSERT_TRUE(GetWindowRect(standings, &r));
  EXPECT_GE(r.top, 0) << "the standings window opens above the screen";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
