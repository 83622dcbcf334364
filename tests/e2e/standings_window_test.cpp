// The standings window: opened from View > Standings, one at a time, fixed to 41 x 20 characters of
// the fixed-pitch font, empty without a race source, topmost with "always on top", reopened after
// closing.
#include <gtest/gtest.h>

#include <windows.h>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/kervio_fixture.h"
#include "driver/options.h"
#include "driver/png_writer.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"

namespace {

// Window class name that waitForTopLevel and topLevelWindows match to find the standings window
// among the Kervio process's top-level windows.
constexpr char kStandingsClass[] = "Kervio Standings Window";

struct CellSize {
  int width = 0;
  int height = 0;
};

// The fixed-pitch font's widest character and line height, as the program reads them.
CellSize fixedFontCell() {
  // Stays 0 x 0 if GetTextMetricsA fails, and the first test's width assertion then stops the test
  // rather than expecting a zero-sized grid.
  CellSize cell;
  HDC dc = GetDC(nullptr);
  // The stock fixed font is selected into the screen DC so that its metrics are read, and the old
  // object is put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA metrics{};
  if (GetTextMetricsA(dc, &metrics)) cell = {metrics.tmMaxCharWidth, metrics.tmHeight};
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return cell;
}

// A client rectangle always starts at 0,0, so right and bottom are its width and height.
bool clientIs(HWND window, int width, int height) {
  RECT client{};
  return GetClientRect(window, &client) && client.right == width && client.bottom == height;
}

bool isTopmost(HWND window) { return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class StandingsWindow : public KervioTest {
 protected:
  // Gives nullptr when the command cannot be posted or no window of the class appears within
  // kWindowWaitMs.
  HWND openStandings() {
    if (!postCommand(mainWindow_, command::kStandings)) return nullptr;
    return waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  }
};

TEST_F(StandingsWindow, OpensOnceWithItsTitleStyleAndTextGridSize) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  HWND standings = openStandings();
  ASSERT_NE(standings, nullptr) << "no standings window after command 32791";
  EXPECT_EQ(windowText(standings), "standings window");
  const LONG_PTR style = GetWindowLongPtrA(standings, GWL_STYLE);
  // All three bits must be set; the next check requires both resize bits to be clear.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(GetParent(standings), nullptr);
  EXPECT_FALSE(isTopmost(standings));

  const CellSize cell = fixedFontCell();
  ASSERT_GT(cell.width, 0);
  // Forty-one columns by twenty lines plus 4 pixels, e.g. an 8 x 12 cell gives 332 x 244.
  const int width = 41 * cell.width + 4, height = 20 * cell.height + 4;
  EXPECT_TRUE(waitFor([&] { return clientIs(standings, width, height); }, kShortWaitMs))
      << "client area is not " << width << " x " << height;

  // A resize from outside snaps back to the grid.
  RECT outer{};
  GetWindowRect(standings, &outer);
  // Widens the window by 57 and shortens it by 33 without moving it or changing its z-order, so
  // only a size correction by the program can restore the client size.
  SetWindowPos(standings, nullptr, 0, 0, outer.right - outer.left + 57, outer.bottom - outer.top - 33,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(waitFor([&] { return clientIs(standings, width, height); }, kShortWaitMs)) << "size did not stay fixed";

  // The command again brings the same window back instead of making a second one.
  ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
  // The count must stay at exactly one for the whole second, so a second window created late also
  // fails.
  EXPECT_TRUE(holdsFor([&] { return topLevelWindows(kervio_.processId(), kStandingsClass).size() == 1; }, 1000));
  EXPECT_TRUE(IsWindow(standings));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(StandingsWindow, WithoutRaceSourceShowsAnEmptyList) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  HWND standings = openStandings();
  ASSERT_NE(standings, nullptr);
  ASSERT_TRUE(bringToFront(standings, kShortWaitMs));
  RECT windowRect{}, client{};
  GetWindowRect(standings, &windowRect);
  GetClientRect(standings, &client);
  POINT origin{0, 0};
  ClientToScreen(standings, &origin);
  const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
  Image image;
  // captureWindow takes the whole window with its frame, so the picture is cropped by the client
  // origin's offset from the window corner before at least 99.9% of it must be the window colour.
  bool plain = waitFor(
      [&] {
        return captureWindow(standings, image) &&
               shareOfColour(cropImage(image, origin.x - windowRect.left, origin.y - windowRect.top, client.right,
                                       client.bottom),
                             windowColour) > 0.999;
      },
      kShortWaitMs, 100);
  // Written before the expectation so that a failing picture is kept too.
  if (!e2eOptions().screenshotDir.empty()) {
    EXPECT_TRUE(writePng(e2eOptions().screenshotDir + "\\standings_window_empty.png", image));
  }
  EXPECT_TRUE(plain) << "the client area is not plain window colour";
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(StandingsWindow, ClosingForgetsItAndTheCommandOpensANewOne) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  HWND first = openStandings();
  ASSERT_NE(first, nullptr);
  // Posted rather than sent so the test does not wait on the window's message loop; the handle's
  // disappearance is awaited next.
  PostMessageA(first, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitForWindowGone(first, kWindowWaitMs));
  HWND second = openStandings();
  ASSERT_NE(second, nullptr) << "the standings window did not open again after closing";
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(StandingsWindow, IsTopmostWhenAlwaysOnTopIsOn) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  // Stored before start so the program starts with "always on top" on.
  ASSERT_TRUE(setKervioDword("onTop", 1));
  ASSERT_TRUE(startKervio());
  HWND standings = openStandings();
  ASSERT_NE(standings, nullptr);
  EXPECT_TRUE(waitFor([&] { return isTopmost(standings); }, kShortWaitMs));
  // Switching "always on top" off clears it on the standings window too.
  ASSERT_TRUE(postCommand(mainWindow_, command::kAlwaysOnTop));
  EXPECT_TRUE(waitFor([&] { return !isTopmost(standings); }, kShortWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
