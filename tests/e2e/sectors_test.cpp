// The Sectors window on the meeting's replay: opened from the View menu, it says "working" while the
// laps are traced and then shows the sector table (the session's best in purple, the followed
// driver's row on the band) and the comparison of the followed driver's best lap; a hover over the
// chart crosses the place on the map, and a move away from the chart takes the cross away again.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

constexpr int kResultsWindow = 33181;
constexpr int kSectorsWindow = 33182;
constexpr char kResultsClass[] = "Kervio Results Window";
constexpr char kSectorsClass[] = "Kervio Sectors Window";
constexpr COLORREF kBand = RGB(255, 236, 140);
constexpr COLORREF kSessionBest = RGB(128, 0, 160);
constexpr COLORREF kLapA = RGB(200, 0, 0);
constexpr COLORREF kLapB = RGB(0, 0, 200);
constexpr COLORREF kCross = RGB(255, 0, 255);
// The picture's grid (results/sectors_view.h): two header rows and a row per slot above the chart.
constexpr int kResultsHeaderRows = 2;
constexpr int kSectorsTableRows = 2 + 32;

class Sectors : public ReplayTest {
 protected:
  HWND open(int command, const char* windowClass) {
    if (!postCommand(mainWindow_, command)) return nullptr;
    return waitForTopLevel(kervio_.processId(), windowClass, nullptr, kWindowWaitMs);
  }
};

TEST_F(Sectors, TheViewComparesTheFollowedDriversBestLapAndAHoverCrossesTheMap) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  {
    Probe probe;
    ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
    const UINT state = probe.menuState(kSectorsWindow);
    ASSERT_NE(state, 0xFFFFFFFFu) << "no menu item " << kSectorsWindow;
    EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u);
  }
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  PostMessageA(mainWindow_, WM_KEYDOWN, VK_END, 1);

  // Follow the race's winner: the first row of the results window.
  HWND results = open(kResultsWindow, kResultsClass);
  ASSERT_NE(results, nullptr);
  const TEXTMETRICA font = fixedFontMetrics();
  const int lh = font.tmHeight;
  ASSERT_TRUE(waitFor([&] { return windowText(results) == "results - meeting.rpy"; })) << windowText(results);
  PostMessageA(results, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 2 + kResultsHeaderRows * lh + lh / 2));
  PostMessageA(results, WM_LBUTTONUP, 0, MAKELPARAM(40, 2 + kResultsHeaderRows * lh + lh / 2));
  Image plain;
  ASSERT_TRUE(waitFor([&] { return stillMap(plain, 200) && shareOfColour(plain, kCross) > 0; }))
      << "following the first row puts no ring on the map";

  HWND sectors = open(kSectorsWindow, kSectorsClass);
  ASSERT_NE(sectors, nullptr) << "no sectors window after command " << kSectorsWindow;
  EXPECT_TRUE(waitFor([&] { return windowText(sectors) == "sectors - meeting.rpy"; })) << windowText(sectors);
  // Once the laps are traced: the table with the session's best in purple and the followed row on
  // the band, and the chart of the followed driver's best lap (red) against the session's best or
  // its own last lap (blue).
  Image picture;
  const bool shown = waitFor(
      [&] {
        return bringToFront(sectors, kShortWaitMs) && captureWindow(sectors, picture) &&
               shareOfColour(picture, kSessionBest) > 0 && shareOfColour(picture, kBand) > 0 &&
               shareOfColour(picture, kLapA) > 0 && shareOfColour(picture, kLapB) > 0;
      },
      kWindowWaitMs, 100);
  saveScreenshot("sectors_window.png", picture);
  ASSERT_TRUE(shown) << "purple " << shareOfColour(picture, kSessionBest) << ", band " << shareOfColour(picture, kBand)
                     << ", lap a " << shareOfColour(picture, kLapA) << ", lap b " << shareOfColour(picture, kLapB);

  // A hover over the middle of the chart: a cross on the map, in a box of its own size.
  const int chartTop = 2 + kSectorsTableRows * lh;
  const int chartX = 2 + 4 + (84 * font.tmMaxCharWidth - 2 - 8) / 2;
  PostMessageA(sectors, WM_MOUSEMOVE, 0, MAKELPARAM(chartX, chartTop + lh + 20));
  Image crossed;
  Difference d;
  ASSERT_TRUE(waitFor(
      [&] {
        if (!stillMap(crossed, 200)) return false;
        d = differenceOf(plain, crossed, kCross);
        return d.pixels > 0;
      },
      kWindowWaitMs, 100))
      << "the hover leaves the map as it was";
  saveScreenshot("sectors_hover_cross.png", crossed);
  EXPECT_LE(d.box.right - d.box.left, 16);
  EXPECT_LE(d.box.bottom - d.box.top, 16);
  EXPECT_GE(d.inColour, 20) << "the change is not the cross's colour";

  // A move over the table takes the cross away: the very picture from before.
  PostMessageA(sectors, WM_MOUSEMOVE, 0, MAKELPARAM(40, 2 + 3 * lh));
  Image again;
  EXPECT_TRUE(waitFor([&] { return stillMap(again, 200) && samePicture(again, plain); }, kWindowWaitMs, 100))
      << differenceOf(plain, again, kCross).pixels << " pixels still differ";

  // The command again raises the same window.
  ASSERT_TRUE(postCommand(mainWindow_, kSectorsWindow));
  EXPECT_TRUE(holdsFor([&] { return topLevelWindows(kervio_.processId(), kSectorsClass).size() == 1; }, 1000));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
