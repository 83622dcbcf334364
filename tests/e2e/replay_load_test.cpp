// Opening replays: through "&Load Replay..." and by dropping files on the main window. A usable
// replay titles the windows, enables the replay commands and is drawn; anything else gives
// "could not load replay or track" and leaves no race source.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/image.h"
#include "driver/map_area.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

// Pixels with a colour of their own (not grey, not the window colour): car markers and names.
size_t colouredPixels(const Image& image) {
  size_t count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      COLORREF c = image.pixel(x, y);
      int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (std::max({r, g, b}) - std::min({r, g, b}) > 40) ++count;
    }
  return count;
}

// The session clock line at the top left of the map area: text pixels (grey where smoothed) on the
// window colour.
bool clockLineShows(const Image& map) {
  const Image strip = cropImage(map, 0, 0, 160, 16);
  return (1.0 - shareOfColour(strip, GetSysColor(COLOR_WINDOW))) * strip.width * strip.height > 60;
}

using LoadReplay = ReplayTest;

TEST_F(LoadReplay, ThroughTheDialogTitlesEnablesAndDrawsTheRace) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  EXPECT_TRUE(replayCommandsAre(false));
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  ASSERT_TRUE(waitForReplayTitle("race.rpy"));
  EXPECT_TRUE(replayCommandsAre(true));
  EXPECT_TRUE(chatWindowIsDisabled());

  // Track outline (black lines), cars (coloured markers and names) and the clock line.
  Image map;
  const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
  bool drawn = waitFor(
      [&] {
        return captureMapArea(map) && shareOfColour(map, RGB(0, 0, 0)) > 0.002 && colouredPixels(map) > 100 &&
               clockLineShows(map);
      },
      kWindowWaitMs, 250);
  saveScreenshot("replay_loaded.png", map);
  ASSERT_TRUE(drawn) << "black " << shareOfColour(map, RGB(0, 0, 0)) << ", coloured " << colouredPixels(map)
                     << ", clock line " << clockLineShows(map);
  EXPECT_GT(shareOfColour(map, windowColour), 0.8) << "the map area is mostly not background";
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(LoadReplay, CancelledDialogKeepsThePlayingReplay) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  ASSERT_TRUE(waitForReplayTitle("race.rpy"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kLoadReplay));
  HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow_);
  ASSERT_TRUE(postCommand(dialog, IDCANCEL));
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  // The program acts on the dialog's answer a moment after it vanishes: watch the title for a
  // while (a read that times out while the program is busy says nothing).
  std::string title;
  EXPECT_TRUE(holdsFor(
      [&] {
        std::string now = windowText(mainWindow_);
        if (!now.empty()) title = now;
        return now.empty() || now == "Kervio - race.rpy";
      },
      1500))
      << "title \"" << title << "\"";
  ASSERT_TRUE(waitFor([&] { return !(title = windowText(mainWindow_)).empty(); }, kShortWaitMs));
  EXPECT_EQ(title, "Kervio - race.rpy");
  EXPECT_TRUE(replayCommandsAre(true));
  EXPECT_TRUE(closeKervio(0));
}

struct BadFileCase {
  const char* name;
  const char* file;
};

const BadFileCase kBadFiles[] = {
    {"NotAReplay", "not a replay.rpy"},
    {"Empty", "empty.rpy"},
    {"TrackNotInstalled", "missing track.rpy"},
};

class LoadUnusableReplay : public ReplayTest, public ::testing::WithParamInterface<BadFileCase> {};

// The replay that played before is gone as well: no source, plain titles, plain map area.
TEST_P(LoadUnusableReplay, SaysSoAndLeavesNoSource) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  ASSERT_TRUE(waitForReplayTitle("race.rpy"));
  ASSERT_NO_FATAL_FAILURE(loadReplay(GetParam().file));
  ASSERT_TRUE(dismissCouldNotLoad());
  EXPECT_TRUE(waitForTitle("Kervio"));
  EXPECT_TRUE(replayCommandsAre(false));
  EXPECT_TRUE(chatWindowIsDisabled());
  Image map;
  const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(waitFor([&] { return captureMapArea(map) && shareOfColour(map, windowColour) > 0.99; },
                      kShortWaitMs, 200))
      << "the map area still shows a race";
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(LoadReplay, LoadUnusableReplay, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct DropCase {
  const char* name;
  std::vector<const char*> files;
  const char* loaded;  // the replay that plays afterwards; null: "could not load"
};

const DropCase kDrops[] = {
    {"OneReplay", {"race.rpy"}, "race.rpy"},
    {"TwoFilesLoadOnlyTheFirst", {"meeting.rpy", "race.rpy"}, "meeting.rpy"},
    {"NotAReplay", {"not a replay.rpy"}, nullptr},
    {"NotAReplayFirstOfTwo", {"not a replay.rpy", "race.rpy"}, nullptr},
};

class DropFiles : public ReplayTest, public ::testing::WithParamInterface<DropCase> {};

// Each drop lands on a window that already plays another replay, which the drop replaces.
TEST_P(DropFiles, OpensTheFirstFile) {
  const DropCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  ASSERT_TRUE(waitForReplayTitle("race.rpy"));
  // A title that tells whether the drop changed anything: a failed drop resets it to "Kervio".
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutA(mainWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Kervio - before the drop"),
                                  SMTO_ABORTIFHUNG, kShortWaitMs, &ignored));
  ASSERT_EQ(windowText(mainWindow_), "Kervio - before the drop");
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  std::vector<std::string> paths;
  for (const char* file : c.files) paths.push_back(replayPath(file));
  ASSERT_TRUE(probe.dropFiles(paths));
  if (c.loaded) {
    EXPECT_TRUE(waitForReplayTitle(c.loaded));
    EXPECT_TRUE(replayCommandsAre(true));
  } else {
    ASSERT_TRUE(dismissCouldNotLoad());
    EXPECT_TRUE(waitForTitle("Kervio"));
    EXPECT_TRUE(replayCommandsAre(false));
  }
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(LoadReplay, DropFiles, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
