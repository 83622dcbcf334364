// Kervio at the DPI of the Wine session it runs in (--dpi=N; run.sh runs this file once more in a
// session of its own at 120, 144 and 192 DPI): the standings window's text grid in the fixed-pitch
// font scaled to the DPI, the session clock drawn in that font, toolbar buttons that fit the
// scaled pictures and the timeline text whole inside the toolbar. At 96 DPI every size is the
// stock font's and the toolbar's own. Pictures are saved under --screenshots as dpi-N-*.png.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/map_area.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

constexpr char kStandingsClass[] = "Kervio Standings Window";
constexpr int kPlaceId = 33161;
constexpr int kStandingsColumns = 41, kStandingsRows = 20;

// The driver is not DPI aware: Wine gives it the sizes of a DPI-aware program's windows scaled
// back to 96 DPI. While this lives, the calling thread sees the real pixels.
class RealPixels {
 public:
  RealPixels() {
    old_ = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (!old_) old_ = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);  // Wine 8
  }
  ~RealPixels() {
    if (old_) SetThreadDpiAwarenessContext(old_);
  }
  bool ok() const { return old_ != nullptr; }

 private:
  DPI_AWARENESS_CONTEXT old_ = nullptr;
};

// The stock fixed-pitch font's face at `dpi`, as the program makes it, measured on the screen.
TEXTMETRICA fixedFontAt(int dpi) {
  LOGFONTA font{};
  GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof font, &font);
  font.lfHeight = MulDiv(font.lfHeight, dpi, 96);
  font.lfWidth = MulDiv(font.lfWidth, dpi, 96);
  HFONT made = dpi == 96 ? nullptr : CreateFontIndirectA(&font);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, made ? static_cast<HGDIOBJ>(made) : GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  if (made) DeleteObject(made);
  return metrics;
}

bool dark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

// The box around the dark pixels of a picture; empty when there is none.
RECT inkBounds(const Image& image) {
  RECT ink{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (dark(image.pixel(x, y))) {
        ink.left = std::min<LONG>(ink.left, x);
        ink.top = std::min<LONG>(ink.top, y);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
  return ink.right > 0 ? ink : RECT{0, 0, 0, 0};
}

using Dpi = ReplayTest;

TEST_F(Dpi, WindowsAndTextsFollowTheSessionsDpi) {
  const int dpi = e2eOptions().dpi;
  const std::string shot = "dpi-" + std::to_string(dpi) + "-";
  RealPixels realPixels;
  ASSERT_TRUE(realPixels.ok());
  {
    HDC screen = GetDC(nullptr);
    const int sessionDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(sessionDpi, dpi) << "the Wine session is not at " << dpi << " DPI";
  }
  const TEXTMETRICA font = fixedFontAt(dpi), stock = fixedFontAt(96);
  ASSERT_GT(font.tmHeight, 0);

  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kPlay));

  // The session clock line at the map area's top left, in the scaled font.
  const RECT area = mapAreaInWindow(mainWindow_);
  const int clockRows = 2 + font.tmHeight + 2;
  Image window, clock;
  ASSERT_TRUE(waitFor(
      [&] {
        if (!bringToFront(mainWindow_, kShortWaitMs)) return false;
        // Painted again before each capture: right after the open dialog closes, the screen can
        // still hold its pixels where the clock line goes.
        RedrawWindow(mainWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (!captureWindow(mainWindow_, window)) return false;
        clock = cropImage(mapAreaOf(window, area), 0, 0, 20 * font.tmAveCharWidth, clockRows);
        return inkBounds(clock).bottom > 0;
      },
      kWindowWaitMs))
      << "no session clock";
  const RECT clockInk = inkBounds(clock);
  EXPECT_GE(clockInk.bottom - clockInk.top, font.tmHeight * 6 / 10) << "the clock is drawn smaller than its font";
  EXPECT_LE(clockInk.bottom - clockInk.top, font.tmHeight);
  if (dpi > 96) {
    EXPECT_GT(clockInk.bottom - clockInk.top, stock.tmHeight * 7 / 10 * dpi / 96 * 9 / 10);
  }
  saveScreenshot(shot + "main.png", window);

  // Toolbar buttons fit the pictures: 16 x 15 scaled, 7 pixels more each way.
  HWND toolbar = GetDlgItem(mainWindow_, kToolbarId);
  ASSERT_NE(toolbar, nullptr);
  const LRESULT button = SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0);
  EXPECT_EQ(LOWORD(button), MulDiv(16, dpi, 96) + 7);
  EXPECT_EQ(HIWORD(button), MulDiv(15, dpi, 96) + 7);

  // The timeline text lies inside the toolbar and its ink ends before the control's edges.
  HWND place = GetDlgItem(toolbar, kPlaceId);
  ASSERT_NE(place, nullptr) << describeWindowTree(mainWindow_);
  ASSERT_TRUE(waitFor([&] { return windowText(place).rfind("session ", 0) == 0; }, kWindowWaitMs));
  RECT bar{}, text{};
  GetClientRect(toolbar, &bar);
  GetWindowRect(place, &text);
  MapWindowPoints(nullptr, toolbar, reinterpret_cast<POINT*>(&text), 2);
  EXPECT_TRUE(text.left >= 0 && text.top >= 0 && text.right <= bar.right && text.bottom <= bar.bottom)
      << "the timeline text lies outside the toolbar";
  Image placePicture;
  ASSERT_TRUE(captureWindow(place, placePicture));
  const RECT ink = inkBounds(placePicture);
  EXPECT_GT(ink.right, 0) << "no timeline text drawn";
  EXPECT_LE(ink.right, placePicture.width - 3) << "the timeline text is cut at the right";
  EXPECT_TRUE(ink.top > 0 && ink.bottom < placePicture.height) << "the timeline text is cut at the top or bottom";

  // The standings window holds its text grid in the scaled font.
  ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
  HWND standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(standings, nullptr);
  const int width = kStandingsColumns * font.tmMaxCharWidth + 4, height = kStandingsRows * font.tmHeight + 4;
  RECT client{};
  EXPECT_TRUE(waitFor([&] { return GetClientRect(standings, &client) && client.right == width && client.bottom == height; },
                      kWindowWaitMs))
      << "client " << client.right << " x " << client.bottom << ", text grid " << width << " x " << height;
  const int width96 = kStandingsColumns * stock.tmMaxCharWidth + 4, height96 = kStandingsRows * stock.tmHeight + 4;
  if (dpi >= 144) {
    EXPECT_GE(client.right, 1.4 * width96);
    EXPECT_GE(client.bottom, 1.4 * height96);
  }
  Image standingsPicture;
  if (bringToFront(standings, kShortWaitMs) && captureWindow(standings, standingsPicture))
    saveScreenshot(shot + "standings.png", standingsPicture);
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
