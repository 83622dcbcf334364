// The replay timeline in the toolbar: the position slider spans the whole file with a tick at the
// session change and is disabled without a replay; the keys move by their seconds and stop at the
// ends; a jump with the slider shows the very picture that playing to the same frame shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/poll.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

constexpr int kSliderId = 33160;
constexpr int kPlaceId = 33161;
constexpr int kFramesPerSecond = 36;

class Timeline : public ReplayTest {
 protected:
  void startReplay(const char* file) {
    ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
    ASSERT_NO_FATAL_FAILURE(findTimeline());
    ASSERT_NO_FATAL_FAILURE(loadReplay(file));
    ASSERT_TRUE(waitForReplayTitle(file));
  }

  void findTimeline() {
    toolbar_ = GetDlgItem(mainWindow_, kToolbarId);
    ASSERT_NE(toolbar_, nullptr);
    slider_ = GetDlgItem(toolbar_, kSliderId);
    place_ = GetDlgItem(toolbar_, kPlaceId);
    ASSERT_NE(slider_, nullptr) << describeWindowTree(mainWindow_);
    ASSERT_NE(place_, nullptr) << describeWindowTree(mainWindow_);
    EXPECT_EQ(windowClass(slider_), TRACKBAR_CLASSA);
  }

  int sliderValue() const { return int(SendMessageA(slider_, TBM_GETPOS, 0, 0)); }
  int sliderTop() const { return int(SendMessageA(slider_, TBM_GETRANGEMAX, 0, 0)); }
  std::string place() const { return windowText(place_); }

  // Posts a key to a window of the program, as the keyboard would deliver it there.
  void key(HWND window, WPARAM virtualKey) const { PostMessageA(window, WM_KEYDOWN, virtualKey, 1); }
  bool valueBecomes(int expected) const {
    return waitFor([&] { return sliderValue() == expected; }, kShortWaitMs + 2000);
  }

  // The slider's notifications as its parent (the toolbar) gets them when the thumb is dragged to
  // `value`: the position while held, then where it was let go, then the end of the drag.
  void holdThumbAt(int value) const {
    SendMessageA(slider_, TBM_SETPOS, TRUE, value);
    SendMessageA(toolbar_, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, value), reinterpret_cast<LPARAM>(slider_));
  }
  void letGoOfThumb(int value) const {
    SendMessageA(toolbar_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), reinterpret_cast<LPARAM>(slider_));
    SendMessageA(toolbar_, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider_));
  }

  // A picture of the standings window's client area, raised first.
  bool captureStandings(Image& picture) const {
    Image window;
    if (!standings_ || !bringToFront(standings_, kShortWaitMs) || !captureWindow(standings_, window)) return false;
    RECT frame{}, client{};
    GetWindowRect(standings_, &frame);
    GetClientRect(standings_, &client);
    POINT origin{0, 0};
    ClientToScreen(standings_, &origin);
    picture = cropImage(window, origin.x - frame.left, origin.y - frame.top, client.right, client.bottom);
    return picture.width > 0;
  }

  HWND toolbar_ = nullptr, slider_ = nullptr, place_ = nullptr, standings_ = nullptr;
};

// Without a replay the slider is there, inside the toolbar, and disabled; a replay enables it over
// its whole length with one tick where the race begins (the training is 20 s of 110 s).
TEST_F(Timeline, SliderSpansTheLoadedReplayAndIsDisabledWithout) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(findTimeline());
  EXPECT_FALSE(IsWindowEnabled(slider_));
  EXPECT_EQ(place(), "");
  RECT bar{}, slider{};
  GetWindowRect(toolbar_, &bar);
  GetWindowRect(slider_, &slider);
  EXPECT_TRUE(slider.left >= bar.left && slider.top >= bar.top && slider.right <= bar.right && slider.bottom <= bar.bottom)
      << "the slider lies outside the toolbar";
  EXPECT_GT(slider.right - slider.left, 50);
  key(mainWindow_, VK_END);  // no replay: nothing to move, nothing breaks
  EXPECT_TRUE(holdsFor([&] { return sliderValue() == 0 && !IsWindowEnabled(slider_); }, 500));

  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(slider_) != FALSE; }, kShortWaitMs));
  const int top = sliderTop();
  EXPECT_GE(top, 109 * kFramesPerSecond);
  EXPECT_LE(top, 111 * kFramesPerSecond);
  // Ticks: the first, the last and the session change.
  ASSERT_EQ(SendMessageA(slider_, TBM_GETNUMTICS, 0, 0), 3);
  const int mark = int(SendMessageA(slider_, TBM_GETTIC, 0, 0));
  EXPECT_GE(mark, 19 * kFramesPerSecond);
  EXPECT_LE(mark, 21 * kFramesPerSecond);
  EXPECT_TRUE(waitFor([&] { return place().rfind("session 1 00:0", 0) == 0; }, kShortWaitMs)) << place();
  Image window;
  if (bringToFront(mainWindow_, kShortWaitMs) && captureWindow(mainWindow_, window)) saveScreenshot("timeline_toolbar.png", window);
  EXPECT_TRUE(closeKervio(0));
}

// Paused, every key moves by its amount and stops at the ends; the replay stays paused. Keys sent
// to the slider go to the main window too, not to the control's own steps.
TEST_F(Timeline, KeysMoveByTheirSecondsAndStopAtTheEnds) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  const int top = sliderTop();
  ASSERT_GT(top, 3000);
  struct Step {
    HWND window;
    WPARAM key;
    int value;
    const char* place;
  };
  const int tenSeconds = 10 * kFramesPerSecond, minute = 60 * kFramesPerSecond;
  const Step steps[] = {
      {mainWindow_, VK_HOME, 0, "session 1 00:00"},
      {mainWindow_, VK_LEFT, 0, "session 1 00:00"},  // at the start already
      {mainWindow_, VK_RIGHT, tenSeconds, "session 1 00:10"},
      {mainWindow_, VK_NEXT, tenSeconds + minute, nullptr},
      {mainWindow_, VK_PRIOR, tenSeconds, "session 1 00:10"},
      {mainWindow_, VK_PRIOR, 0, "session 1 00:00"},  // stops at the start
      {slider_, VK_RIGHT, tenSeconds, "session 1 00:10"},
      {slider_, VK_LEFT, 0, nullptr},
      {mainWindow_, VK_END, top, nullptr},
      {mainWindow_, VK_RIGHT, top, nullptr},  // at the end already
      {mainWindow_, VK_NEXT, top, nullptr},
      {mainWindow_, VK_LEFT, top - tenSeconds, nullptr},
      {mainWindow_, VK_END, top, nullptr},
      {mainWindow_, VK_PRIOR, top - minute, nullptr},
  };
  for (const Step& s : steps) {
    key(s.window, s.key);
    // Ten seconds on and back again (back and on near the end) show that this key moved exactly
    // where expected, also where it did not move the slider at all.
    const bool roomAhead = s.value + tenSeconds <= top;
    const int probe = roomAhead ? s.value + tenSeconds : s.value - tenSeconds;
    key(mainWindow_, roomAhead ? VK_RIGHT : VK_LEFT);
    ASSERT_TRUE(valueBecomes(probe)) << "key " << s.key << ": " << sliderValue() << " instead of " << probe;
    key(mainWindow_, roomAhead ? VK_LEFT : VK_RIGHT);
    ASSERT_TRUE(valueBecomes(s.value)) << "key " << s.key << ": " << sliderValue() << " instead of " << s.value;
    if (s.place) {
      EXPECT_TRUE(waitFor([&] { return place() == s.place; }, kShortWaitMs)) << place();
    }
  }
  EXPECT_TRUE(holdsFor([&] { return sliderValue() == top - minute; }, 1000, 100)) << "the replay plays after the keys";
  EXPECT_TRUE(closeKervio(0));
}

// Played into the race and paused, the map and the standings show some picture; from the start,
// the slider dragged to the same frame shows the same map while the thumb is held, and the same
// map and standings after it is let go.
TEST_F(Timeline, AJumpWithTheSliderShowsWhatPlayingShows) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kStandings));
  standings_ = waitForTopLevel(kervio_.processId(), "Kervio Standings Window", nullptr, kWindowWaitMs);
  ASSERT_NE(standings_, nullptr);
  // Side by side, so that raising one never leaves the other covered in its picture.
  ASSERT_TRUE(SetWindowPos(mainWindow_, nullptr, 0, 0, 760, 560, SWP_NOZORDER));
  ASSERT_TRUE(SetWindowPos(standings_, nullptr, 0, 580, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
  ASSERT_TRUE(waitFor([&] {
    RECT r{};
    return GetWindowRect(standings_, &r) && r.top == 580;
  }, kShortWaitMs));
  const int mark = int(SendMessageA(slider_, TBM_GETTIC, 0, 0));
  ASSERT_GT(mark, 0);
  ASSERT_TRUE(postCommand(mainWindow_, command::kForward));
  ASSERT_TRUE(waitFor([&] { return sliderValue() > mark; }, kWindowWaitMs, 50))
      << "playback does not reach the race: " << sliderValue();
  // Fast play ends where the race begins; on into it until the cars have crossed the line.
  ASSERT_TRUE(postCommand(mainWindow_, command::kForward));
  ASSERT_TRUE(waitFor([&] { return sliderValue() > mark + 40 * kFramesPerSecond; }, kWindowWaitMs, 50))
      << "playback does not go on into the race: " << sliderValue();
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  Image played;
  ASSERT_TRUE(stillMap(played)) << "no still picture after Pause";
  const int frame = sliderValue();
  const std::string playedPlace = place();
  Image playedStandings;
  ASSERT_TRUE(captureStandings(playedStandings));
  EXPECT_EQ(playedPlace.rfind("session 2 ", 0), 0u) << playedPlace;

  key(mainWindow_, VK_HOME);
  ASSERT_TRUE(valueBecomes(0));
  Image start;
  ASSERT_TRUE(stillMap(start));
  EXPECT_FALSE(samePicture(start, played)) << "the start looks like the race: the test shows nothing";
  Image startStandings;
  EXPECT_TRUE(waitFor([&] { return captureStandings(startStandings) && !samePicture(startStandings, playedStandings); },
                      kShortWaitMs, 200))
      << "the standings do not change with the jump to the start";
  saveScreenshot("timeline_start_standings.png", startStandings);
  saveScreenshot("timeline_played_standings.png", playedStandings);

  holdThumbAt(frame);
  Image held;
  const bool follows = waitFor([&] { return captureMapArea(held) && samePicture(held, played); }, kShortWaitMs, 100);
  saveScreenshot("timeline_played.png", played);
  if (!follows) saveScreenshot("timeline_held.png", held);
  EXPECT_TRUE(follows) << "the map does not show the played frame while the thumb is held";
  letGoOfThumb(frame);
  Image jumped;
  ASSERT_TRUE(stillMap(jumped));
  EXPECT_TRUE(samePicture(jumped, played)) << "the picture after the jump differs from the played one";
  Image jumpedStandings;
  const bool sameStandings = waitFor(
      [&] { return captureStandings(jumpedStandings) && samePicture(jumpedStandings, playedStandings); }, kShortWaitMs,
      200);
  if (!sameStandings) saveScreenshot("timeline_jumped_standings.png", jumpedStandings);
  EXPECT_TRUE(sameStandings) << "the standings after the jump differ from the played ones";
  EXPECT_EQ(sliderValue(), frame);
  EXPECT_EQ(place(), playedPlace);
  EXPECT_TRUE(closeKervio(0));
}

// A click on the slider, halfway along its channel: the thumb and the replay go there (not one
// page step towards it), and the paused replay stays there. The button goes down and up on the
// slider itself, as a mouse click delivers it there; a click through the real mouse depends on
// which window the window system has in front, which a loaded machine does not settle in time.
TEST_F(Timeline, AClickOnTheSliderMovesPlaybackThere) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));
  key(mainWindow_, VK_HOME);
  ASSERT_TRUE(valueBecomes(0));
  const int top = sliderTop();
  RECT r{};
  ASSERT_TRUE(GetClientRect(slider_, &r));
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 3);
  ASSERT_TRUE(PostMessageA(slider_, WM_LBUTTONDOWN, MK_LBUTTON, at));
  ASSERT_TRUE(PostMessageA(slider_, WM_LBUTTONUP, 0, at));
  ASSERT_TRUE(waitFor([&] { return sliderValue() > top / 4; }, kShortWaitMs)) << sliderValue();
  const int value = sliderValue();
  EXPECT_NEAR(value, top / 2, top / 10);
  // The replay is where the thumb is: ten seconds on from there is where Right goes.
  key(mainWindow_, VK_RIGHT);
  EXPECT_TRUE(valueBecomes(value + 10 * kFramesPerSecond)) << sliderValue() << " after " << value;
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
