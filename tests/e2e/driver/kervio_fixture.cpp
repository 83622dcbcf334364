/*
 * Implements the KervioTest fixture. SetUp requires the executable path and the Zem folder, and
 * deletes the registry key. startKervio and closeKervio wrap KervioProcess; startKervio stores the
 * main window that closeKervio posts to. TearDown kills whatever process is left and deletes the
 * key again.
 */
#include "driver/kervio_fixture.h"

#include "driver/options.h"
#include "driver/poll.h"
#include "driver/registry.h"

void KervioTest::SetUp() {
  // An ASSERT failing in SetUp stops the test before its body runs.
  ASSERT_FALSE(e2eOptions().kervioPath.empty());
  ASSERT_TRUE(zem_.ok()) << "cannot make a Zem folder under the temporary folder";
  ASSERT_TRUE(deleteKervioKey()) << "cannot remove HKCU\\Software\\Kervio";
}

void KervioTest::TearDown() {
  // When closeKervio already saw the program end, kill only closes its handles.
  kervio_.kill();
  // The key is deleted again so the next test starts from a clean state; the result is not checked
  // here.
  deleteKervioKey();
}

void KervioTest::rememberZemFolder() {
  ASSERT_TRUE(setKervioString("Path2Zem", zem_.path()));
}

HWND KervioTest::startKervio(const std::string& arguments) {
  if (!kervio_.start(e2eOptions().kervioPath, arguments)) {
    ADD_FAILURE() << "CreateProcess failed for " << e2eOptions().kervioPath << ": "
                  << GetLastError();
    return nullptr;
  }
  // mainWindow_ is replaced on every start and becomes null on timeout.
  mainWindow_ = kervio_.waitForMainWindow(kWindowWaitMs);
  if (!mainWindow_) ADD_FAILURE() << "no visible main window of class RPYVIEW";
  return mainWindow_;
}

::testing::AssertionResult KervioTest::closeKervio(DWORD expectedExitCode) {
  if (!mainWindow_) return ::testing::AssertionFailure() << "no main window";
  // Posting, not sending, keeps the driver from blocking while the program handles its own close.
  PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
  DWORD exitCode = 0;
  if (!kervio_.waitForExit(kWindowWaitMs, &exitCode))
    return ::testing::AssertionFailure() << "kervio did not end after WM_CLOSE";
  if (exitCode != expectedExitCode)
    return ::testing::AssertionFailure() << "exit code " << exitCode;
  return ::testing::AssertionSuccess();
}
