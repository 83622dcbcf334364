// Watching a live race: joined through the connect dialog, the main window is titled with the
// server's name and shows the track with cars that move once the online delay has passed; the
// chat window shows the server's lines; each server joined from the menu gets a history item just
// above "&Exit Kervio" that joins it again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver/connect_dialog.h"
#include "driver/image.h"
#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/windows.h"

namespace {

// The map below the title line that the live session draws at its top left.
Image belowTitleLine(const Image& map) { return cropImage(map, 0, 16, map.width, map.height - 16); }

// Track outline (black lines) and car markers with their names (coloured).
bool showsTrackAndCars(const Image& map) {
  return shareOfColour(map, RGB(0, 0, 0)) > 0.002 && colouredPixelCount(map) > 100;
}

class LiveRace : public LiveTest {
 protected:
  void joinRace() {
    ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
    ASSERT_NO_FATAL_FAILURE(connectTo("race"));
    ASSERT_TRUE(waitForTitle(std::string("Kervio - ") + kRaceServerName));
  }

  // The label of a history item once it reads `expected` (the server names itself a moment after
  // the dialog has closed).
  ::testing::AssertionResult historyItemIs(const Probe& probe, int index, const std::string& expected) {
    std::string label;
    if (waitFor([&] { return (label = probe.menuLabel(kFirstHistoryCommand + index)) == expected; }, kWindowWaitMs, 100))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "history item " << index << " reads \"" << label << "\", expected \""
                                         << expected << "\"";
  }
};

TEST_F(LiveRace, ConnectDialogShowsTheTrackAndMovingCars) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  // The empty map area, once the new window has painted it.
  Image empty;
  ASSERT_TRUE(waitFor(
      [&] { return captureMapArea(empty) && shareOfColour(empty, GetSysColor(COLOR_WINDOW)) > 0.99; },
      kWindowWaitMs, 200))
      << "the map area is not empty before joining";
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  EXPECT_TRUE(waitForTitle(std::string("Kervio - ") + kRaceServerName));

  // The cars show after the first motion message and the online delay.
  Image first;
  const bool drawn = waitFor([&] { return captureMapArea(first) && showsTrackAndCars(first); }, kWindowWaitMs, 250);
  saveScreenshot("live_race.png", first);
  ASSERT_TRUE(drawn) << "black " << shareOfColour(first, RGB(0, 0, 0)) << ", coloured " << colouredPixelCount(first);
  EXPECT_FALSE(sameImage(first, empty));

  // Cars move: a later picture of the map differs from the first.
  Image later;
  EXPECT_TRUE(waitFor(
      [&] {
        return captureMapArea(later) && showsTrackAndCars(later) &&
               !sameImage(belowTitleLine(later), belowTitleLine(first));
      },
      kShortWaitMs + 5000, 500))
      << "the cars stand still";
  saveScreenshot("live_race_later.png", later);
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(LiveRace, ChatWindowShowsTheServersLines) {
  ASSERT_NO_FATAL_FAILURE(joinRace());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  EXPECT_EQ(probe.menuState(command::kChatWindow) & (MF_GRAYED | MF_DISABLED), 0u) << "chat window greyed";
  ASSERT_TRUE(postCommand(mainWindow_, command::kChatWindow));
  HWND chat = waitForTopLevel(kervio_.processId(), kChatWindowClass, nullptr, kWindowWaitMs);
  ASSERT_NE(chat, nullptr) << "no window of class " << kChatWindowClass;
  const std::string chatTitle = std::string("chat - ") + kRaceServerName;
  EXPECT_TRUE(waitFor([&] { return windowText(chat) == chatTitle; }, kShortWaitMs)) << windowText(chat);

  // The server greets every client with chat lines ("race on live: ...", "welcome to ...").
  Image picture;
  const bool lines =
      waitFor([&] { return captureClientArea(chat, picture) && shareOfCommonestColour(picture) < 0.995; },
              kWindowWaitMs, 250);
  saveScreenshot("live_chat.png", picture);
  EXPECT_TRUE(lines) << "the chat window is blank";
  EXPECT_TRUE(closeKervio(0));
}

// Two servers joined from the menu: the later one on top, both just above "&Exit Kervio"; the
// lower item opens the dialog filled in for its server, and OK joins it again and moves it on top.
TEST_F(LiveRace, HistoryItemsStandAboveExitAndJoinAgain) {
  ASSERT_NO_FATAL_FAILURE(joinRace());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  EXPECT_TRUE(historyItemIs(probe, 0, kRaceServerName));
  const int exitAt = probe.menuPosition(command::kExit);
  ASSERT_GT(exitAt, 0) << "no \"&Exit Kervio\" in the first drop-down";
  EXPECT_EQ(probe.menuPosition(kFirstHistoryCommand), exitAt - 1);

  ASSERT_NO_FATAL_FAILURE(connectTo("locked", kLockedPassword));
  EXPECT_TRUE(waitForTitle(std::string("Kervio - ") + kLockedServerName));
  EXPECT_TRUE(historyItemIs(probe, 0, kLockedServerName));
  EXPECT_TRUE(historyItemIs(probe, 1, kRaceServerName));
  EXPECT_EQ(probe.menuPosition(kFirstHistoryCommand), exitAt - 1);
  EXPECT_EQ(probe.menuPosition(kFirstHistoryCommand + 1), exitAt);
  EXPECT_EQ(probe.menuPosition(command::kExit), exitAt + 1);

  HWND dialog = openConnectDialog(kervio_.processId(), mainWindow_, kFirstHistoryCommand + 1, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "the history item opens no connect dialog";
  EXPECT_EQ(windowText(GetDlgItem(dialog, kAddressEdit)), kLoopback);
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), std::to_string(serverPort("race")));
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPasswordEdit)), "");
  ASSERT_TRUE(postCommand(dialog, IDOK));
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  EXPECT_TRUE(waitForTitle(std::string("Kervio - ") + kRaceServerName));
  EXPECT_TRUE(historyItemIs(probe, 0, kRaceServerName));
  EXPECT_TRUE(historyItemIs(probe, 1, kLockedServerName));
  EXPECT_EQ(probe.menuPosition(kFirstHistoryCommand + 2), -1) << "an item too many";
  Image map;
  EXPECT_TRUE(waitFor([&] { return captureMapArea(map) && showsTrackAndCars(map); }, kWindowWaitMs, 250))
      << "no race after joining again";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
