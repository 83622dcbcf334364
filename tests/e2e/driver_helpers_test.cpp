// The driver's own helpers, checked on windows of this process before scenarios rely on them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "driver/poll.h"
#include "driver/windows.h"

namespace {

struct MessageBoxCase {
  const char* text;
  UINT style;
};

// Styles with and without an icon and an explicit MB_OK, each read back through the box's text
// control.
const MessageBoxCase kMessageBoxes[] = {
    {"could not load replay or track", MB_ICONEXCLAMATION},
    {"no valid ip address", MB_ICONEXCLAMATION | MB_OK},
    {"connection failed", MB_OK},
};

TEST(DriverHelpers, FindsAMessageBoxAndReadsItsText) {
  for (const MessageBoxCase& c : kMessageBoxes) {
    SCOPED_TRACE(c.text);
    int result = 0;
    // Atomics, because the owner thread writes these while the polling lambdas here read them.
    std::atomic<DWORD> ownerThread{0};
    std::atomic<bool> answered{false};
    // MessageBoxA blocks until closed, so it runs on its own thread while this thread finds and
    // closes the box.
    std::thread owner([&] {
      ownerThread = GetCurrentThreadId();
      result = MessageBoxA(nullptr, c.text, "Kervio", c.style);
      answered = true;
    });
    HWND box = waitForMessageBox(GetCurrentProcessId(), kShortWaitMs);
    EXPECT_NE(box, nullptr);
    if (box) {
      EXPECT_EQ(messageBoxText(box), c.text) << describeWindowTree(box);
      // A posted IDOK closes the box, and MessageBoxA then returns IDOK.
      EXPECT_TRUE(postCommand(box, IDOK));
      EXPECT_TRUE(waitForWindowGone(box, kShortWaitMs));
    }
    if (!box) {
      // Not found by its caption: close whatever the thread shows, so that join cannot hang.
      waitFor([&] { return ownerThread != 0; }, kShortWaitMs);
      waitFor(
          [&] {
            EnumThreadWindows(
                ownerThread,
                [](HWND window, LPARAM) -> BOOL {
                  // Posted to every window of the owner thread, because which one is the box is
                  // unknown here.
                  PostMessageA(window, WM_COMMAND, IDOK, 0);
                  return TRUE;
                },
                0);
            return answered.load();
          },
          kShortWaitMs);
    }
    owner.join();
    if (box) {
      // result is read only after join, so the owner thread's write has finished.
      EXPECT_EQ(result, IDOK);
    }
  }
}

TEST(DriverHelpers, WaitForReportsTimeoutAndHoldsForReportsABreak) {
  int calls = 0;
  // The predicate would hold only after a million calls, so the 100 ms bound runs out first, and
  // more than one call shows it retried.
  EXPECT_FALSE(waitFor([&] { return ++calls > 1000000; }, 100, 10));
  EXPECT_GT(calls, 1);
  calls = 0;
  // Holds on the third call, and polling stops there, so exactly three calls.
  EXPECT_TRUE(waitFor([&] { return ++calls == 3; }, 1000, 1));
  EXPECT_EQ(calls, 3);
  calls = 0;
  // holdsFor fails at the first false: calls 1 and 2 hold, and call 3 ends it.
  EXPECT_FALSE(holdsFor([&] { return ++calls < 3; }, 2000, 1));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(holdsFor([] { return true; }, 50, 10));
}

}  // namespace
