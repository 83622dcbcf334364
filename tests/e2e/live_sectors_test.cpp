// The Sectors window in a live race: opened from the View menu while the demo race server's race
// runs, it fills as laps complete: the table with the session's best in purple and the comparison
// of two laps.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/windows.h"

namespace {

constexpr int kSectorsWindow = 33182;
constexpr char kSectorsClass[] = "Kervio Sectors Window";
constexpr COLORREF kSessionBest = RGB(128, 0, 160);
constexpr COLORREF kLapA = RGB(200, 0, 0);
constexpr COLORREF kLapB = RGB(0, 0, 200);
// The race server's laps take about 20 s: the first crossing, a lap, the online delay.
constexpr unsigned kLapsWaitMs = 90000;

class LiveSectors : public LiveTest {};

TEST_F(LiveSectors, TheWindowShowsTheRaceLapsAsTheyComplete) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  ASSERT_TRUE(waitForTitle(std::string("Kervio - ") + kRaceServerName));

  ASSERT_TRUE(postCommand(mainWindow_, kSectorsWindow));
  HWND sectors = waitForTopLevel(kervio_.processId(), kSectorsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(sectors, nullptr) << "no sectors window after command " << kSectorsWindow;
  EXPECT_TRUE(waitFor([&] { return windowText(sectors) == std::string("sectors - ") + kRaceServerName; }))
      << windowText(sectors);

  Image picture;
  const bool shown = waitFor(
      [&] {
        return bringToFront(sectors, kShortWaitMs) && captureWindow(sectors, picture) &&
               shareOfColour(picture, kSessionBest) > 0 && shareOfColour(picture, kLapA) > 0 &&
               shareOfColour(picture, kLapB) > 0;
      },
      kLapsWaitMs, 500);
  saveScreenshot("live_sectors_window.png", picture);
  ASSERT_TRUE(shown) << "purple " << shareOfColour(picture, kSessionBest) << ", lap a "
                     << shareOfColour(picture, kLapA) << ", lap b " << shareOfColour(picture, kLapB);
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
