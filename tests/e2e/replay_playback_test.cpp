// A replay that plays: Pause stops the session clock and Play resumes it, the standings window
// fills with the race order after "next Session", the picture drawn in parts while playing equals a
// whole repaint (also after minimising), and the map follows the window's size.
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

// The box around the black pixels of a map picture outside the clock line: the track outline
// (and the black cars on it); empty without any.
RECT blackBox(const Image& image) {
  RECT box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixel(x, y) == RGB(0, 0, 0) && (y >= 16 || x >= 160)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box.right < 0 ? RECT{} : box;
}

class ReplayPlayback : public ReplayTest {
 protected:
  void startReplay(const char* file) {
    ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
    ASSERT_NO_FATAL_FAILURE(loadReplay(file));
    ASSERT_TRUE(waitForReplayTitle(file));
  }

  // The session clock line: the top left strip of the map area.
  bool captureClock(Image& clock) {
    Image map;
    if (!captureMapArea(map)) return false;
    clock = cropImage(map, 0, 0, 160, 16);
    return clock.width > 0 && shareOfDark(clock) > 0;
  }

  // Waits until two pictures of the clock line taken `apartMs` apart are equal; `clock` is the last.
  bool clockSettles(Image& clock, unsigned apartMs) {
    return waitFor(
        [&] {
          Image first;
          if (!captureClock(first)) return false;
          Sleep(apartMs);
          return captureClock(clock) && samePicture(first, clock);
        },
        kWindowWaitMs, 50);
  }

  // Waits until the clock line differs from `before`.
  bool clockMovesOn(const Image& before) {
    Image now;
    return waitFor([&] { return captureClock(now) && !samePicture(now, before); }, kShortWaitMs + 2000, 200);
  }
};

TEST_F(ReplayPlayback, PauseStopsTheClockAndPlayResumesIt) {
  ASSERT_NO_FATAL_FAILURE(startReplay("race.rpy"));
  Image playing;
  ASSERT_TRUE(waitFor([&] { return captureClock(playing); }, kWindowWaitMs, 200)) << "no clock line";
  ASSERT_TRUE(clockMovesOn(playing)) << "the clock does not run while playing";

  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  Image paused;
  ASSERT_TRUE(clockSettles(paused, 1100)) << "the clock still runs after Pause";
  saveScreenshot("replay_paused_clock.png", paused);
  // Two pictures a second apart, several times over: the clock stands.
  EXPECT_TRUE(holdsFor(
      [&] {
        Image now;
        return captureClock(now) && samePicture(now, paused);
      },
      2500, 500));

  ASSERT_TRUE(postCommand(mainWindow_, command::kPlay));
  EXPECT_TRUE(clockMovesOn(paused)) << "the clock does not run again after Play";
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(ReplayPlayback, StandingsShowTheRaceOrderAfterNextSession) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
  HWND standings = waitForTopLevel(kervio_.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(standings, nullptr);
  EXPECT_EQ(windowText(standings), "standings - meeting.rpy");
  ASSERT_TRUE(postCommand(mainWindow_, command::kNextSession));

  RECT windowRect{}, client{};
  GetWindowRect(standings, &windowRect);
  GetClientRect(standings, &client);
  POINT origin{0, 0};
  ClientToScreen(standings, &origin);
  const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
  Image picture, area;
  // Lines of text fill a good part of the client area once the race order is there.
  bool filled = waitFor(
      [&] {
        if (!bringToFront(standings, kShortWaitMs) || !captureWindow(standings, picture)) return false;
        area = cropImage(picture, origin.x - windowRect.left, origin.y - windowRect.top, client.right, client.bottom);
        return area.width > 0 && shareOfColour(area, windowColour) < 0.97;
      },
      kWindowWaitMs, 250);
  saveScreenshot("standings_after_next_session.png", picture);
  EXPECT_TRUE(filled) << "share of background " << shareOfColour(area, windowColour);
  EXPECT_TRUE(closeKervio(0));
}

// While playing only the changed parts of the map are repainted. After a while of fast play the
// picture equals a repaint of the whole window, made by minimising and restoring it: no marker is
// left behind where a car was, and the map transform survives the minimised state.
TEST_F(ReplayPlayback, PictureAfterPlayingEqualsAFullRepaint) {
  ASSERT_NO_FATAL_FAILURE(startReplay("race.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kForward));
  Image map;
  ASSERT_TRUE(waitFor([&] { return captureMapArea(map); }, kShortWaitMs));
  Sleep(4000);  // the cars spread around the track at speed 5
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  Image played;
  ASSERT_TRUE(waitFor(
      [&] {
        Image first;
        if (!captureMapArea(first)) return false;
        Sleep(500);
        return captureMapArea(played) && samePicture(first, played);
      },
      kWindowWaitMs, 100))
      << "no still picture after Pause";
  PostMessageA(mainWindow_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(waitFor([&] { return IsIconic(mainWindow_) != FALSE; }, kShortWaitMs)) << "not minimised";
  PostMessageA(mainWindow_, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(waitFor([&] { return IsIconic(mainWindow_) == FALSE; }, kShortWaitMs)) << "not restored";
  Image repainted;
  const bool same = waitFor([&] { return captureMapArea(repainted) && samePicture(repainted, played); }, kShortWaitMs, 200);
  saveScreenshot("replay_played_fast.png", played);
  if (!same) saveScreenshot("replay_repainted_whole.png", repainted);
  EXPECT_TRUE(same) << "the picture after playing differs from a full repaint";
  EXPECT_GT(shareOfColour(played, RGB(0, 0, 0)), 0.002);
  EXPECT_TRUE(closeKervio(0));
}

struct SizeCase {
  const char* name;
  int width, height;
};

const SizeCase kSizes[] = {{"Wide", 1000, 560}, {"Tall", 560, 800}, {"Small", 420, 320}};

class MapFollowsWindowSize : public ReplayPlayback, public ::testing::WithParamInterface<SizeCase> {};

// The track fills the map area along its tighter direction and stays inside it, off its edges.
// Paused at the start, the cars stand on the grid, inside the outline's box.
TEST_P(MapFollowsWindowSize, TrackIsRefittedToTheMapArea) {
  const SizeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startReplay("race.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  ASSERT_TRUE(SetWindowPos(mainWindow_, nullptr, 20, 20, c.width, c.height, SWP_NOZORDER));
  Image map;
  RECT box{};
  const bool fitted = waitFor(
      [&] {
        if (!captureMapArea(map)) return false;
        box = blackBox(map);
        const double wide = double(box.right - box.left) / map.width, high = double(box.bottom - box.top) / map.height;
        const bool inside = box.left > 0 && box.top > 0 && box.right < map.width && box.bottom < map.height;
        return std::max(wide, high) > 0.8 && inside;
      },
      kWindowWaitMs, 250);
  saveScreenshot(std::string("replay_resized_") + c.name + ".png", map);
  EXPECT_TRUE(fitted) << "outline box " << box.left << "," << box.top << " - " << box.right << "," << box.bottom
                      << " in a map area of " << map.width << " x " << map.height;
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(ReplayPlayback, MapFollowsWindowSize, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
