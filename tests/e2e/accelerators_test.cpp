// Keyboard accelerators of the main window, typed through the real keyboard input path.
#include <gtest/gtest.h>

#include "driver/input.h"
#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/windows.h"

namespace {

constexpr char kInfoTitle[] = "Info";

// Each character in the Values list runs the same test body.
class InfoAccelerator : public KervioTest, public ::testing::WithParamInterface<char> {};

TEST_P(InfoAccelerator, AltWithTheCharacterOpensInfo) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  // Typed keys go to the window in front, so the main window is brought forward first.
  ASSERT_TRUE(bringToFront(mainWindow_, kShortWaitMs)) << "cannot bring the main window forward";
  ASSERT_TRUE(sendAltCharacter(GetParam()));
  HWND dialog = waitForDialog(kervio_.processId(), kInfoTitle, kShortWaitMs);
  ASSERT_NE(dialog, nullptr) << "Alt+" << GetParam() << " did not open the Info dialog";
  // The dialog must belong to the main window rather than stand on its own.
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow_);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, InfoAccelerator, ::testing::Values('?', '/'),
                         [](const auto& info) {
                           // Test names must be identifiers, so each character is given a word.
                           return std::string(info.param == '?' ? "Question" : "Slash");
                         });

using InfoCommand = KervioTest;

TEST_F(InfoCommand, MenuCommandOpensInfoAndOkClosesIt) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  // The command is posted straight to the window, so this checks the command without menus or
  // keys.
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kInfo, 0));
  HWND dialog = waitForDialog(kervio_.processId(), kInfoTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  bool namesKervio = false;
  // Passes when any static text begins with "Kervio"; rfind from position 0 tests only the prefix.
  for (const std::string& text : staticTexts(dialog))
    namesKervio = namesKervio || text.rfind("Kervio", 0) == 0;
  EXPECT_TRUE(namesKervio) << describeWindowTree(dialog);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
