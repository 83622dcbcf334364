// kvhook.dll's probe, checked against a stand-in main window of class "RPYVIEW" that this driver
// runs on a thread of its own: menu states and a drop of several files arrive as they would in
// kervio.exe, through the same hook, subclass and DROPFILES block.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/poll.h"
#include "driver/probe.h"

namespace {

// Guards `dropped`, which the window thread rebuilds on each drop and the test thread reads once
// `dropCount` has risen.
std::mutex droppedLock;
std::vector<std::string> dropped;
// Raised only after the list is complete, so a test that sees it rise and then takes the lock
// reads the whole drop.
std::atomic<int> dropCount{0};

LRESULT CALLBACK standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(wParam);
    // Index 0xFFFFFFFF asks for the number of files in the drop instead of a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    // Held for the whole rebuild so a reader never sees a half-filled list.
    std::lock_guard<std::mutex> guard(droppedLock);
    dropped.clear();
    for (UINT i = 0; i < count; ++i) {
      char path[MAX_PATH] = {};
      DragQueryFileA(drop, i, path, MAX_PATH);
      dropped.emplace_back(path);
    }
    DragFinish(drop);
    ++dropCount;
    return 0;
  }
  if (message == WM_DESTROY) {
    // Ends the message loop below, which lets the destructor's join return.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs the stand-in window with a menu: 32785 checked, 32794 greyed, 32791 plain.
class StandIn {
 public:
  StandIn() {
    // The window is created on this thread so that its messages, and anything hooked into them,
    // run there and not on the test thread.
    thread_ = std::thread([this] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = standInProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "RPYVIEW";
      // On a second StandIn in the same process the class already exists; the call then fails and
      // the earlier registration, with the same procedure, is used.
      RegisterClassA(&wc);
      HMENU bar = CreateMenu();
      HMENU view = CreatePopupMenu();
      AppendMenuA(view, MF_STRING, 32791, "&Standings");
      AppendMenuA(view, MF_STRING | MF_CHECKED, 32785, "&always on top");
      AppendMenuA(view, MF_STRING | MF_GRAYED, 32794, "Play");
      AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
      HWND window = CreateWindowA("RPYVIEW", "stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                  nullptr, bar, wc.hInstance, nullptr);
      window_ = window;
      MSG message;
      while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    });
    // If the window never appears, `window()` stays null, which every test asserts on first.
    waitFor([this] { return window_.load() != nullptr; }, kShortWaitMs);
  }
  ~StandIn() {
    // WM_CLOSE reaches DefWindowProcA, which destroys the window, and WM_DESTROY then quits the
    // loop.
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::atomic<HWND> window_{nullptr};
  std::thread thread_;
};

TEST(ProbeSelfTest, AnswersMenuStatesFromInsideTheWindowThread) {
  StandIn standIn;
  ASSERT_NE(standIn.window(), nullptr);
  Probe probe;
  ASSERT_TRUE(probe.attach(standIn.window(), kShortWaitMs));
  struct {
    UINT id;
    UINT expected;
  } const cases[] = {{32791, MF_ENABLED}, {32785, MF_CHECKED}, {32794, MF_GRAYED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Only these three flags are compared; a plain item has none of them, which equals MF_ENABLED,
    // zero.
    EXPECT_EQ(probe.menuState(c.id) & (MF_CHECKED | MF_GRAYED | MF_DISABLED), c.expected);
  }
  EXPECT_EQ(probe.menuState(40000), 0xFFFFFFFFu) << "a missing item must not look enabled";
}

TEST(ProbeSelfTest, AnswersPositionsAndLabelsOfTheFirstDropDown) {
  StandIn standIn;
  ASSERT_NE(standIn.window(), nullptr);
  Probe probe;
  ASSERT_TRUE(probe.attach(standIn.window(), kShortWaitMs));
  // Positions are zero-based within the "&View" drop-down: "&Standings" 0, "&always on top" 1,
  // "Play" 2.
  EXPECT_EQ(probe.menuPosition(32791), 0);
  EXPECT_EQ(probe.menuPosition(32794), 2);
  EXPECT_EQ(probe.menuPosition(40000), -1);
  EXPECT_EQ(probe.menuLabel(32785), "&always on top");
  EXPECT_EQ(probe.menuLabel(40000), "");
}

TEST(ProbeSelfTest, DropArrivesAsWmDropFilesWithEveryPathInOrder) {
  StandIn standIn;
  ASSERT_NE(standIn.window(), nullptr);
  Probe probe;
  ASSERT_TRUE(probe.attach(standIn.window(), kShortWaitMs));
  const std::vector<std::vector<std::string>> drops = {
      {"C:\\races\\one.rpy"},
      {"Z:\\tmp\\first.rpy", "Z:\\tmp\\second file.rpy", "C:\\x.txt"},
  };
  for (const auto& paths : drops) {
    // Taken before the drop, so the wait looks for any rise past it rather than a fixed count.
    int before = dropCount;
    ASSERT_TRUE(probe.dropFiles(paths));
    ASSERT_TRUE(waitFor([&] { return dropCount > before; }, kShortWaitMs));
    std::lock_guard<std::mutex> guard(droppedLock);
    // The second drop holds a path with a space and a non-replay file; all three must arrive, in
    // order.
    EXPECT_EQ(dropped, paths);
  }
}

}  // namespace
