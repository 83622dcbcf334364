// Help for a new user: the toolbar buttons name their commands in tooltips (the menu text without
// the "&"), and "&Keys..." in the Help menu lists the keys of the timeline and the results window.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/windows.h"

namespace {

constexpr int kKeys = 33183;

// Moves the real mouse to a point of the screen, as a person's hand would.
bool moveMouseTo(POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = LONG((at.y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return SendInput(1, &input, sizeof input) == 1;
}

// The text of a tooltip of the process that shows, or empty.
std::string shownTooltip(DWORD processId) {
  for (HWND tip : topLevelWindows(processId, TOOLTIPS_CLASSA)) {
    const std::string text = windowText(tip);
    if (!text.empty()) return text;
  }
  return {};
}

using Help = KervioTest;

TEST_F(Help, ToolbarTooltipsNameTheCommandsAndKeysListsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(SetWindowPos(mainWindow_, nullptr, 20, 20, 800, 500, SWP_NOZORDER));
  HWND toolbar = GetDlgItem(mainWindow_, kToolbarId);
  ASSERT_NE(toolbar, nullptr);
  const LRESULT size = SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0);
  const int width = LOWORD(size), height = HIWORD(size);
  ASSERT_GT(width, 0);
  // The first three buttons stand side by side from the toolbar's left edge.
  const char* const tips[] = {"Load Replay...", "Connect to Server...", "Serverlist..."};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(tips[i]);
    ASSERT_TRUE(bringToFront(mainWindow_, kShortWaitMs));
    POINT at{i * width + width / 2, height / 2};
    ClientToScreen(toolbar, &at);
    // Off the toolbar first, so that the tooltip of the button before goes.
    ASSERT_TRUE(moveMouseTo(POINT{at.x, at.y + 200}));
    EXPECT_TRUE(waitFor([&] { return shownTooltip(kervio_.processId()) != tips[i]; }, kShortWaitMs));
    // The mouse rests on the button: each move would start the tooltip's delay again.
    std::string shown;
    bool named = false;
    for (int attempt = 0; attempt < 3 && !named; ++attempt) {
      // A toolbar shows its tips only while its window is active: make sure it still is.
      if (attempt > 0) {
        ASSERT_TRUE(bringToFront(mainWindow_, kShortWaitMs));
        ASSERT_TRUE(moveMouseTo(POINT{at.x, at.y + 200}));
      }
      ASSERT_TRUE(moveMouseTo(at));
      named = waitFor([&] {
        shown = shownTooltip(kervio_.processId());
        return shown == tips[i];
      }, 4000, 100);
    }
    EXPECT_TRUE(named) << "the tooltip shows \"" << shown << "\"";
  }

  // "&Keys..." stands in the Help menu after "&Website..." and opens the list of keys.
  {
    Probe probe;
    ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
    EXPECT_EQ(probe.menuLabel(kKeys), "&Keys...");
    EXPECT_EQ(probe.menuLabel(command::kWebsite), "&Website...");
    EXPECT_EQ(probe.menuLabel(command::kInfo), "&Info...");
  }
  ASSERT_TRUE(postCommand(mainWindow_, kKeys));
  HWND dialog = waitForDialog(kervio_.processId(), "Keys", kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no dialog \"Keys\"";
  std::string all;
  for (const std::string& text : staticTexts(dialog)) all += text + "\n";
  for (const char* key : {"Left", "Right", "Page Up", "Page Down", "Home", "End", "Tab", "Escape"})
    EXPECT_NE(all.find(key), std::string::npos) << key << " is missing from:\n" << all;
  for (const char* what : {"10 seconds", "60 seconds", "start of the file", "last frame", "training or race",
                           "stop following"})
    EXPECT_NE(all.find(what), std::string::npos) << what << " is missing from:\n" << all;
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
