/*
 * ReplayTest steps for opening replays and checking how the program answers. Setup requires the
 * fixtures folder, and startWithFixtureZem points Path2Zem at it before starting the program.
 * loadReplay drives the open dialog; after that the title, command states, message box and map
 * pictures are checked by polling. Menu states are read through a Probe attached for each check
 * and toolbar states through messages to the toolbar control. Map pictures are taken by capturing
 * the raised window and cutting out the map area.
 */
#include "driver/replay_test.h"

#include <commctrl.h>

#include "driver/input.h"
#include "driver/map_area.h"
#include "driver/options.h"
#include "driver/png_writer.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/registry.h"
#include "driver/replay_dialog.h"
#include "driver/windows.h"

void ReplayTest::SetUp() {
  KervioTest::SetUp();
  // Without --fixtures every replay and Zem path below would be empty at its root, so each test
  // stops here.
  ASSERT_FALSE(e2eOptions().fixturesDir.empty()) << "run with --fixtures= (tests/e2e/make_fixtures.sh)";
}

std::string ReplayTest::replayPath(const std::string& fileName) {
  return e2eOptions().fixturesDir + "\\replays\\" + fileName;
}

void ReplayTest::startWithFixtureZem() {
  // Written before the program starts and points at the fixtures' own zem folder.
  ASSERT_TRUE(setKervioString("Path2Zem", e2eOptions().fixturesDir + "\\zem"));
  ASSERT_NE(startKervio(), nullptr);
}

void ReplayTest::loadReplay(const std::string& fileName) {
  std::string failure;
  ASSERT_TRUE(loadReplayThroughDialog(kervio_.processId(), mainWindow_, replayPath(fileName), kWindowWaitMs, &failure))
      << failure;
}

::testing::AssertionResult ReplayTest::waitForReplayTitle(const std::string& fileName) {
  return waitForTitle(titleForReplay(replayPath(fileName)));
}

::testing::AssertionResult ReplayTest::waitForTitle(const std::string& expected) {
  // A read can time out while the program is still busy closing a message box: poll.
  if (waitFor([&] { return windowText(mainWindow_) == expected; }, kWindowWaitMs)) return ::testing::AssertionSuccess();
  // The failure shows the title as it is now, read again after the wait.
  return ::testing::AssertionFailure() << "title \"" << windowText(mainWindow_) << "\", expected \"" << expected << "\"";
}

namespace {

// Toolbar button and menu item of one command agree with `enabled`.
::testing::AssertionResult commandIs(HWND mainWindow, const Probe& probe, int id, bool enabled) {
  HWND toolbar = GetDlgItem(mainWindow, kToolbarId);
  if (!toolbar) return ::testing::AssertionFailure() << "no toolbar";
  // TB_ISBUTTONENABLED finds the button by command ID, so the toolbar and the menu are checked
  // with the same id.
  const bool buttonEnabled = SendMessageA(toolbar, TB_ISBUTTONENABLED, id, 0) != 0;
  if (buttonEnabled != enabled)
    return ::testing::AssertionFailure() << "toolbar button " << id << (buttonEnabled ? " enabled" : " disabled");
  const UINT state = probe.menuState(id);
  if (state == 0xFFFFFFFFu) return ::testing::AssertionFailure() << "no menu item " << id;
  // Enabled means neither MF_GRAYED nor MF_DISABLED is set.
  const bool itemEnabled = (state & (MF_GRAYED | MF_DISABLED)) == 0;
  if (itemEnabled != enabled)
    return ::testing::AssertionFailure() << "menu item " << id << (itemEnabled ? " enabled" : " greyed");
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ReplayTest::replayCommandsAre(bool enabled) {
  Probe probe;
  // A fresh probe is attached for this check. The loop stops at the first command that disagrees.
  if (!probe.attach(mainWindow_, kWindowWaitMs)) return ::testing::AssertionFailure() << "kvhook.dll does not answer";
  for (int id : kReplayCommands) {
    ::testing::AssertionResult result = commandIs(mainWindow_, probe, id, enabled);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReplayTest::chatWindowIsDisabled() {
  Probe probe;
  if (!probe.attach(mainWindow_, kWindowWaitMs)) return ::testing::AssertionFailure() << "kvhook.dll does not answer";
  return commandIs(mainWindow_, probe, command::kChatWindow, false);
}

::testing::AssertionResult ReplayTest::dismissCouldNotLoad() {
  HWND box = waitForDialog(kervio_.processId(), "Kervio", kWindowWaitMs);
  if (!box) return ::testing::AssertionFailure() << "no message box \"Kervio\"";
  std::vector<std::string> texts = staticTexts(box);
  bool hasText = false;
  // At least one static text must match the message exactly; other texts are allowed.
  for (const std::string& text : texts) hasText = hasText || text == kCouldNotLoad;
  if (!hasText) return ::testing::AssertionFailure() << "message box without \"" << kCouldNotLoad << "\":\n" << describeWindowTree(box);
  // The box must be owned by the main window; belonging to the same process is not enough.
  if (GetWindow(box, GW_OWNER) != mainWindow_) return ::testing::AssertionFailure() << "message box not owned by the main window";
  // The result of posting OK is not checked, because the wait for the box to go covers it.
  postCommand(box, IDOK);
  if (!waitForWindowGone(box, kWindowWaitMs)) return ::testing::AssertionFailure() << "message box stays after OK";
  return ::testing::AssertionSuccess();
}

bool ReplayTest::captureMapArea(Image& image) {
  // The capture fails when the window cannot be raised within kShortWaitMs.
  if (!bringToFront(mainWindow_, kShortWaitMs)) return false;
  Image window;
  if (!captureWindow(mainWindow_, window)) return false;
  image = mapAreaOf(window, mapAreaInWindow(mainWindow_));
  // An empty cut, of width 0, counts as failure.
  return image.width > 0;
}

bool ReplayTest::stillMap(Image& picture, unsigned settleMs) {
  return waitFor(
      [&] {
        Image first;
        if (!captureMapArea(first)) return false;
        Sleep(settleMs);
        return captureMapArea(picture) && samePicture(first, picture);
      },
      kWindowWaitMs, 50);
}

void ReplayTest::saveScreenshot(const std::string& name, const Image& image) {
  // Without --screenshots nothing is written and nothing is checked.
  if (e2eOptions().screenshotDir.empty()) return;
  EXPECT_TRUE(writePng(e2eOptions().screenshotDir + "\\" + name, image)) << name;
}
