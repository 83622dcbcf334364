// Following a driver in a paused replay: a click on a standings line rings that car's marker on the
// map and lays a band under its line; Escape takes both away again, leaving the very picture that
// was there before. In the results window a click on a row, Up and Down follow too, and a click on
// the followed row ends it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/map_area.h"
#include "driver/poll.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

constexpr char kStandingsClass[] = "Kervio Standings Window";
constexpr char kResultsClass[] = "Kervio Results Window";
constexpr int kResultsWindow = 33181;
constexpr COLORREF kRing = RGB(255, 0, 255);
constexpr COLORREF kBand = RGB(255, 236, 140);
constexpr int kResultsHeaderRows = 2;

// The fixed-pitch font's line height, as the program reads it.
int lineHeight() { return fixedFontMetrics().tmHeight; }

void click(HWND window, int x, int y) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void key(HWND window, WPARAM virtualKey) { PostMessageA(window, WM_KEYDOWN, virtualKey, 1); }

class Follow : public ReplayTest {
 protected:
  // The meeting's replay, paused at its last frame: the standings list the race, and nothing moves.
  void startPausedAtTheEnd() {
    ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
    ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
    ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
    ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
    key(mainWindow_, VK_END);
    ASSERT_TRUE(stillMap(plain_)) << "no still picture of the map";
    ASSERT_GT(shareOfDark(plain_), 0.001) << "no track on the map";
    saveScreenshot("follow_none.png", plain_);
  }

  // A picture of the map area once two captures 200 ms apart agree (the map is paused).
  bool stillMap(Image& map) { return ReplayTest::stillMap(map, 200); }
  // Waits until the map differs from the plain one by a ring: the change is no larger than the
  // ring's box and drawn in its colour. `map` is the last picture.
  ::testing::AssertionResult mapShowsARing(Image& map) {
    Difference d;
    const bool ring = waitFor(
        [&] {
          if (!stillMap(map)) return false;
          d = differenceOf(plain_, map, kRing);
          return d.pixels > 0;
        },
        kWindowWaitMs, 100);
    if (!ring) return ::testing::AssertionFailure() << "the map stays as it was";
    const LONG width = d.box.right - d.box.left, height = d.box.bottom - d.box.top;
    if (width > 26 || height > 26)
      return ::testing::AssertionFailure() << "the map changed in a box of " << width << " x " << height;
    if (d.inColour < 40)
      return ::testing::AssertionFailure() << "only " << d.inColour << " pixels of the ring colour";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult mapIsPlainAgain() {
    Image map;
    if (waitFor([&] { return stillMap(map) && samePicture(map, plain_); }, kWindowWaitMs, 100))
      return ::testing::AssertionSuccess();
    const Difference d = differenceOf(plain_, map, kRing);
    return ::testing::AssertionFailure() << d.pixels << " pixels still differ from the picture without following";
  }
  // The band colour in a window's picture, or its absence.
  ::testing::AssertionResult bandShows(HWND window, bool shown) {
    Image picture;
    if (waitFor([&] {
          return bringToFront(window, kShortWaitMs) && captureWindow(window, picture) &&
                 (shareOfColour(picture, kBand) > 0) == shown;
        },
                kShortWaitMs, 100))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (shown ? "no band in " : "a band stays in ") << windowText(window);
  }
  HWND open(int command, const char* windowClass) {
    if (!postCommand(mainWindow_, command)) return nullptr;
    return waitForTopLevel(kervio_.processId(), windowClass, nullptr, kWindowWaitMs);
  }

  Image plain_;
};

TEST_F(Follow, AStandingsLineRingsItsCarAndEscapeEndsIt) {
  ASSERT_NO_FATAL_FAILURE(startPausedAtTheEnd());
  HWND standings = open(command::kStandings, kStandingsClass);
  ASSERT_NE(standings, nullptr);
  const int lh = lineHeight();
  ASSERT_GT(lh, 0);
  ASSERT_TRUE(bandShows(standings, false));

  click(standings, 40, 2 + lh / 2);  // the leader's line
  Image ringed;
  EXPECT_TRUE(mapShowsARing(ringed));
  saveScreenshot("follow_standings_ring.png", ringed);
  EXPECT_TRUE(bandShows(standings, true));

  // Another line moves the ring; Escape in the standings window ends following.
  click(standings, 40, 2 + lh + lh / 2);
  Image moved;
  EXPECT_TRUE(waitFor([&] { return mapShowsARing(moved) && !samePicture(moved, ringed); }, kWindowWaitMs, 100))
      << "the ring stays on the first car";
  key(standings, VK_ESCAPE);
  EXPECT_TRUE(mapIsPlainAgain());
  EXPECT_TRUE(bandShows(standings, false));

  // The same line twice: the second click ends it. Escape in the main window, too.
  click(standings, 40, 2 + lh / 2);
  EXPECT_TRUE(mapShowsARing(ringed));
  click(standings, 40, 2 + lh / 2);
  EXPECT_TRUE(mapIsPlainAgain());
  click(standings, 40, 2 + lh / 2);
  EXPECT_TRUE(mapShowsARing(ringed));
  key(mainWindow_, VK_ESCAPE);
  EXPECT_TRUE(mapIsPlainAgain());
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(Follow, ResultsRowsAndArrowKeysFollowAndTheFollowedRowEndsIt) {
  ASSERT_NO_FATAL_FAILURE(startPausedAtTheEnd());
  HWND results = open(kResultsWindow, kResultsClass);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(waitFor([&] { return windowText(results) == "results - meeting.rpy"; })) << windowText(results);
  const int lh = lineHeight();
  auto rowY = [&](int row) { return 2 + (kResultsHeaderRows + row) * lh + lh / 2; };
  ASSERT_TRUE(bandShows(results, false));

  click(results, 40, rowY(0));
  Image first;
  EXPECT_TRUE(mapShowsARing(first));
  EXPECT_TRUE(bandShows(results, true));
  Image resultsPicture;
  ASSERT_TRUE(bringToFront(results, kShortWaitMs) && captureWindow(results, resultsPicture));
  saveScreenshot("follow_results.png", resultsPicture);

  key(results, VK_DOWN);  // the second row
  Image second;
  EXPECT_TRUE(waitFor([&] { return mapShowsARing(second) && !samePicture(second, first); }, kWindowWaitMs, 100))
      << "Down does not move the ring";
  key(results, VK_UP);  // back to the first
  EXPECT_TRUE(waitFor([&] {
    Image map;
    return stillMap(map) && samePicture(map, first);
  })) << "Up does not bring the ring back to the first car";

  click(results, 40, rowY(0));  // the followed row again
  EXPECT_TRUE(mapIsPlainAgain());
  EXPECT_TRUE(bandShows(results, false));
  // A row below the table chooses nobody. The main window is raised and repainted first (the
  // band check above raised the results window over it), then the map must stay as it is.
  click(results, 40, rowY(40));
  EXPECT_TRUE(mapIsPlainAgain());
  EXPECT_TRUE(holdsFor([&] {
    Image map;
    return captureMapArea(map) && samePicture(map, plain_);
  }, 1000));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
