// The first start, without "Software\Kervio": the main window, then the Zem folder choice.
#include <gtest/gtest.h>

#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"
#include "driver/file_dialog.h"

namespace {

using FirstStart = KervioTest;

TEST_F(FirstStart, ShowsMainWindowThenAsksForZemFolderAndCancelEndsWithExitCode0) {
  ASSERT_TRUE(startKervio());
  EXPECT_EQ(windowText(mainWindow_), "Kervio");
  // The dialog is found by its caption, kZemDialogTitle, among the process's "#32770" windows.
  HWND dialog = waitForDialog(kervio_.processId(), kZemDialogTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no dialog \"select path to Zem\"";
  // Owned by the main window, so the choice comes after, and over, that window.
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow_);
  ASSERT_TRUE(postCommand(dialog, IDCANCEL));
  // Starts at a non-zero value so that a 0 can only come from waitForExit.
  DWORD exitCode = 1234;
  ASSERT_TRUE(kervio_.waitForExit(kWindowWaitMs, &exitCode)) << "still running after Cancel";
  EXPECT_EQ(exitCode, 0u);
  std::string folder;
  // Cancelling must store nothing under "Path2Zem".
  EXPECT_FALSE(readKervioString("Path2Zem", folder)) << "stored " << folder;
}

TEST_F(FirstStart, ChoosingZemExeStoresItsFolderAndKeepsRunning) {
  ASSERT_TRUE(startKervio());
  HWND dialog = waitForDialog(kervio_.processId(), kZemDialogTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(chooseFileInDialog(dialog, zem_.zemExe(), kShortWaitMs))
      << describeWindowTree(dialog);
  std::string stored;
  DWORD type = 0;
  // Polled, because the value may be written only after the dialog has returned the chosen file.
  ASSERT_TRUE(waitFor([&] { return readKervioString("Path2Zem", stored, &type); }, kShortWaitMs))
      << "no \"Path2Zem\" after choosing " << zem_.zemExe();
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The stored value is the folder, zem_.path(), not the chosen exe's path.
  EXPECT_EQ(stored, zem_.path());
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  // Choosing a file does not end the program, unlike Cancel.
  EXPECT_TRUE(kervio_.running());
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
