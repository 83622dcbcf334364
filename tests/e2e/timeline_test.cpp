// The replay timeline in the toolbar: the position slider spans the whole file with a tick at the
// session change and is disabled without a replay; the keys move by their seconds and stop at the
// ends; a jump with the slider shows the very picture that playing to the same frame shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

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

  // The slider as the screen shows it (the main window raised first).
  bool captureSlider(Image& picture) const {
    RECT r{};
    return bringToFront(mainWindow_, kShortWaitMs) && GetWindowRect(slider_, &r) && captureScreen(r, picture) &&
           picture.width > 0;
  }
  // The slider once two pictures 300 ms apart agree.
  bool stillSlider(Image& picture) const {
    Image last;
    return waitFor([&] {
      Image now;
      if (!captureSlider(now)) return false;
      const bool still = samePicture(now, last);
      last = now;
      if (still) picture = now;
      return still;
    }, kWindowWaitMs, 300);
  }
  // The slider shows what it draws from scratch: a still picture that stays the same once the whole
  // control is repainted (a thumb left behind by an earlier place would go).
  ::testing::AssertionResult sliderRepaintsTheSame(Image& picture) const {
    if (!stillSlider(picture)) return ::testing::AssertionFailure() << "the slider does not come to rest";
    RedrawWindow(slider_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    Image repainted;
    if (!stillSlider(repainted)) return ::testing::AssertionFailure() << "the slider does not come to rest";
    if (!samePicture(picture, repainted)) return ::testing::AssertionFailure() << "a repaint changes the slider";
    return ::testing::AssertionSuccess();
  }

  HWND toolbar_ = nullptr, slider_ = nullptr, place_ = nullptr, standings_ = nullptr;
};

// Whether two pictures of the same size differ in a column from `from` to `to` (exclusive).
bool differInColumns(const Image& a, const Image& b, int from, int to) {
  for (int x = std::max(from, 0); x < std::min(to, a.width); ++x)
    for (int y = 0; y < a.height; ++y)
      if (a.pixel(x, y) != b.pixel(x, y)) return true;
  return false;
}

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

// While a replay plays the slider's picture follows the thumb; after End the thumb stands at the
// right end, after Home at the left, and neither leaves a thumb behind at its old place.
TEST_F(Timeline, TheThumbMovesOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  ASSERT_TRUE(SetWindowPos(mainWindow_, nullptr, 0, 0, 900, 500, SWP_NOZORDER));
  ASSERT_TRUE(postCommand(mainWindow_, command::kForward));  // 5x: the thumb moves every few frames
  std::vector<Image> seen;
  waitFor([&] {
    Image now;
    if (captureSlider(now) && (seen.empty() || !samePicture(now, seen.back()))) seen.push_back(now);
    return seen.size() >= 4;
  }, kWindowWaitMs, 200);
  EXPECT_GE(seen.size(), 4u) << "the slider's picture does not follow playback (value " << sliderValue() << ")";
  ASSERT_TRUE(postCommand(mainWindow_, command::kPause));

  const int top = sliderTop();
  struct Place {
    WPARAM key;
    int value;
    Image picture;
  };
  Place places[] = {{VK_END, top, {}}, {VK_HOME, 0, {}}};
  for (Place& p : places) {
    key(mainWindow_, p.key);
    ASSERT_TRUE(valueBecomes(p.value));
    EXPECT_TRUE(sliderRepaintsTheSame(p.picture)) << "key " << p.key;
  }
  // Halfway, by keys from the start: the thumb leaves both ends.
  for (int i = 0; i < 5; ++i) key(mainWindow_, VK_NEXT);
  for (int i = 0; i < 5; ++i) key(mainWindow_, VK_PRIOR);
  key(mainWindow_, VK_NEXT);
  ASSERT_TRUE(valueBecomes(60 * kFramesPerSecond));
  Image middle;
  EXPECT_TRUE(sliderRepaintsTheSame(middle));
  const Image& end = places[0].picture;
  const Image& start = places[1].picture;
  ASSERT_EQ(end.width, middle.width);
  const int fifth = middle.width / 5;
  // Only the end differs from the other two on the right, only the start on the left.
  EXPECT_TRUE(differInColumns(end, middle, middle.width - fifth, middle.width)) << "no thumb at the right end";
  EXPECT_FALSE(differInColumns(end, middle, 0, fifth)) << "the thumb at the end shows at the left";
  EXPECT_TRUE(differInColumns(start, middle, 0, fifth)) << "no thumb at the left end";
  EXPECT_FALSE(differInColumns(start, middle, middle.width - fifth, middle.width)) << "the start shows at the right";
  saveScreenshot("timeline_thumb_end.png", end);
  saveScreenshot("timeline_thumb_middle.png", middle);

  // A drag with the mouse, as the control gets it: down on the thumb, moved, let go. Afterwards the
  // slider shows one thumb, where it was let go.
  RECT client{};
  ASSERT_TRUE(GetClientRect(slider_, &client));
  const int y = client.bottom / 3;
  int thumbX = -1;  // a column of the thumb in the middle picture: it differs from the start there
  for (int x = fifth; x < middle.width - fifth && thumbX < 0; ++x)
    if (differInColumns(middle, start, x, x + 1)) thumbX = x;
  ASSERT_GE(thumbX, 0) << "no thumb found in the middle";
  const int to = middle.width * 3 / 4;
  ASSERT_TRUE(PostMessageA(slider_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumbX + 2, y)));
  for (int x = thumbX + 2; x <= to; x += 20) ASSERT_TRUE(PostMessageA(slider_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)));
  ASSERT_TRUE(PostMessageA(slider_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y)));
  ASSERT_TRUE(PostMessageA(slider_, WM_LBUTTONUP, 0, MAKELPARAM(to, y)));
  ASSERT_TRUE(waitFor([&] { return sliderValue() > top * 3 / 5; }, kShortWaitMs)) << sliderValue();
  Image dragged;
  EXPECT_TRUE(sliderRepaintsTheSame(dragged)) << "a thumb is left behind after the drag";
  // Left of where it was let go the slider shows the channel alone, as with the thumb at the end.
  EXPECT_FALSE(differInColumns(dragged, end, 0, middle.width * 3 / 5)) << "a thumb stays behind";
  EXPECT_TRUE(differInColumns(dragged, end, middle.width * 3 / 5, middle.width - fifth)) << "no thumb where it was let go";
  saveScreenshot("timeline_thumb_dragged.png", dragged);
  EXPECT_TRUE(closeKervio(0));
}

// "next Session" into the race, then again to the end of the file, where no session follows: Home
// goes to the start of the file and plays the training from there at real time.
TEST_F(Timeline, AJumpEndsTheSearchForTheNextSession) {
  ASSERT_NO_FATAL_FAILURE(startReplay("meeting.rpy"));
  const int mark = int(SendMessageA(slider_, TBM_GETTIC, 0, 0));
  ASSERT_GT(mark, 0);
  ASSERT_TRUE(postCommand(mainWindow_, command::kNextSession));
  ASSERT_TRUE(waitFor([&] { return place().rfind("session 2 ", 0) == 0; }, kWindowWaitMs)) << place();
  ASSERT_TRUE(postCommand(mainWindow_, command::kNextSession));
  ASSERT_TRUE(valueBecomes(sliderTop()));
  key(mainWindow_, VK_HOME);
  EXPECT_TRUE(waitFor([&] { return place() == "session 1 00:00"; }, kShortWaitMs)) << place();
  EXPECT_TRUE(holdsFor([&] { return sliderValue() < mark; }, 2000)) << "the search went on: " << sliderValue();
  EXPECT_TRUE(waitFor([&] { return sliderValue() > 0; }, kShortWaitMs)) << "the training does not play on";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
