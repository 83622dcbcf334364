// The base of every scenario: a clean "Software\Kervio" key before the test, helpers that
// start kervio.exe and wait for its main window, and the end of the program after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/kervio_process.h"
#include "driver/temp_folder.h"

class KervioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores "Path2Zem" for `zem_`, so that the program starts without asking for the folder.
  void rememberZemFolder();
  // Starts kervio.exe with these arguments and waits for its visible main window (null on timeout).
  HWND startKervio(const std::string& arguments = std::string());
  // Ends the program through its window and waits for exit; the exit code, or a failure.
  ::testing::AssertionResult closeKervio(DWORD expectedExitCode = 0);

  KervioProcess kervio_;
  ZemFolder zem_;
  HWND mainWindow_ = nullptr;
};

// Command IDs of the main window (menu and toolbar).
namespace command {
constexpr int kInfo = 104;
constexpr int kExit = 105;
constexpr int kLoadReplay = 32771;
constexpr int kConnect = 32773;
constexpr int kPathToZem = 32774;
constexpr int kAlwaysOnTop = 32785;
constexpr int kChatWindow = 32789;
constexpr int kOnlineDelay = 32790;
constexpr int kStandings = 32791;
constexpr int kPlay = 32794;
constexpr int kPause = 32795;
constexpr int kForward = 32798;
constexpr int kNextSession = 32801;
constexpr int kServerlist = 32806;
constexpr int kListServer = 32807;
constexpr int kWebsite = 32808;
}  // namespace command

constexpr int kToolbarId = 134;
constexpr int kFileNameCombo = 0x47C;  // the open-file dialog's file name box
constexpr char kZemDialogTitle[] = "select path to Zem";
