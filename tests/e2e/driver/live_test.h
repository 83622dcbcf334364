// The base of the live scenarios: the race servers that run.sh started on 127.0.0.1
// (--race-server=KIND:PORT), joining one through the connect dialog, the message boxes of the
// live session, and pictures of windows.
#pragma once

#include <windows.h>

#include <string>

#include "driver/image.h"
#include "driver/replay_test.h"

constexpr char kChatWindowClass[] = "Kervio Chat Window";
constexpr int kFirstHistoryCommand = 32775;
// What tests/e2e/race_servers.sh gives its servers.
constexpr char kRaceServerName[] = "E2E Race";
constexpr char kLockedServerName[] = "E2E Locked";
constexpr char kLockedPassword[] = "secret";
constexpr char kLoopback[] = "127.0.0.1";

class LiveTest : public ReplayTest {
 protected:
  void SetUp() override;

  // The port of the race server of this kind ("race", "locked", "full", "notrack", "silent",
  // "closing", "refused", and the hostile kinds of race_servers.sh); 0 with a failure when run.sh
  // did not pass it.
  static int serverPort(const std::string& kind);
  // Joins that server on 127.0.0.1 through the connect dialog opened with `commandId`; the dialog
  // is gone when it returns.
  void connectTo(const std::string& kind, const std::string& password = std::string(),
                 int commandId = command::kConnect);
  // Waits for the message box "Kervio" with this text, owned by `owner` (the main window when
  // null), closes it, and checks that no other message box follows within `quietMs`.
  ::testing::AssertionResult dismissOnlyMessage(const std::string& text, HWND owner = nullptr,
                                                unsigned quietMs = 3000);
  // No message box of the program shows up for `quietMs`.
  ::testing::AssertionResult noMessageFor(unsigned quietMs);
  // A picture of the client area of a top-level window of the program (raised first).
  static bool captureClientArea(HWND window, Image& image);
};

// Pixels with a colour of their own (not grey, not black or white): car markers and names.
size_t colouredPixelCount(const Image& image);
// Share of the picture's most frequent colour: 1 for a blank picture.
double shareOfCommonestColour(const Image& image);
bool sameImage(const Image& a, const Image& b);
