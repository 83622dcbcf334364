// The main window at start: always-on-top, which commands are enabled, the command line, and
// what a person sees.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/kervio_fixture.h"
#include "driver/options.h"
#include "driver/png_writer.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/registry.h"
#include "driver/windows.h"

namespace {

// Reads the extended window style rather than the menu, so it reports whether the window itself is
// topmost, whatever the menu shows.
bool isTopmost(HWND window) {
  return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// When hasValue is false no registry value is written before the start, so value is not used and
// the case shows what the program does with no setting at all.
struct OnTopCase {
  const char* name;
  bool hasValue;
  DWORD value;
  bool expectOnTop;
};

// A missing value is expected to behave like 0: only the explicit 1 makes the window topmost.
const OnTopCase kOnTopCases[] = {
    {"On", true, 1, true},
    {"Off", true, 0, false},
    {"Missing", false, 0, false},
};

class AlwaysOnTopAtStart : public KervioTest, public ::testing::WithParamInterface<OnTopCase> {};

// The setting is written before startKervio, so the program finds it at start; both the menu check
// mark and the real window style must then agree with the case.
TEST_P(AlwaysOnTopAtStart, ChecksTheItemAndMakesTheWindowTopmost) {
  const OnTopCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  if (c.hasValue) {
    ASSERT_TRUE(setKervioDword("onTop", c.value));
  }
  ASSERT_TRUE(startKervio());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  UINT state = probe.menuState(command::kAlwaysOnTop);
  // All ones is what GetMenuState answers for a command it cannot find, so the test treats it as
  // no such item.
  ASSERT_NE(state, 0xFFFFFFFFu) << "no menu item 32785";
  EXPECT_EQ((state & MF_CHECKED) != 0, c.expectOnTop) << "menu state " << state;
  EXPECT_EQ(isTopmost(mainWindow_), c.expectOnTop);
  EXPECT_TRUE(closeKervio(0));
}

// Names each instance after the case, e.g. ".../Missing", so a failure shows which registry state
// broke; gtest needs these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MainWindow, AlwaysOnTopAtStart, ::testing::ValuesIn(kOnTopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// onToolbar decides whether the toolbar button is checked as well as the menu item; enabledAtStart
// is the expectation for both.
struct CommandCase {
  int id;
  const char* name;
  bool onToolbar;
  bool enabledAtStart;
};

// Nine entries are on the toolbar; the five expected disabled at start are Chat Window, Pause,
// Play, Forward and next Session.
const CommandCase kCommandsAtStart[] = {
    {command::kLoadReplay, "Load Replay", true, true},
    {command::kConnect, "Connect to Server", true, true},
    {command::kServerlist, "Serverlist", true, true},
    {command::kChatWindow, "Chat Window", true, false},
    {command::kStandings, "Standings", true, true},
    {command::kPause, "Pause", true, false},
    {command::kPlay, "Play", true, false},
    {command::kForward, "Forward", true, false},
    {command::kNextSession, "next Session", true, false},
    {command::kExit, "Exit Kervio", false, true},
    {command::kAlwaysOnTop, "always on top", false, true},
    {command::kPathToZem, "Path to Zem", false, true},
    {command::kListServer, "List Server", false, true},
    {command::kOnlineDelay, "Online Delay", false, true},
    {command::kInfo, "Info", false, true},
    {command::kWebsite, "Website", false, true},
};

using CommandsAtStart = KervioTest;

TEST_F(CommandsAtStart, OnlySourceCommandsAreDisabledOnToolbarAndMenu) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  HWND toolbar = GetDlgItem(mainWindow_, kToolbarId);
  ASSERT_NE(toolbar, nullptr) << "no toolbar with control ID 134";
  EXPECT_EQ(windowClass(toolbar), TOOLBARCLASSNAMEA);
  // TB_BUTTONCOUNT counts separators as buttons too, so 11 may exceed the nine toolbar commands
  // listed above.
  EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 11);
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  for (const CommandCase& c : kCommandsAtStart) {
    SCOPED_TRACE(c.name);
    if (c.onToolbar) {
      // TB_GETSTATE answers -1 when no button carries that command ID.
      LRESULT toolbarState = SendMessageA(toolbar, TB_GETSTATE, c.id, 0);
      ASSERT_NE(toolbarState, -1) << "no toolbar button " << c.id;
      EXPECT_EQ((toolbarState & TBSTATE_ENABLED) != 0, c.enabledAtStart);
      // The state bit and TB_ISBUTTONENABLED are two views of the same flag; both must match.
      EXPECT_EQ(SendMessageA(toolbar, TB_ISBUTTONENABLED, c.id, 0) != 0, c.enabledAtStart);
    }
    UINT menuState = probe.menuState(c.id);
    ASSERT_NE(menuState, 0xFFFFFFFFu) << "no menu item " << c.id;
    // Either MF_GRAYED or MF_DISABLED counts as disabled.
    EXPECT_EQ((menuState & (MF_GRAYED | MF_DISABLED)) == 0, c.enabledAtStart)
        << "menu state " << menuState;
  }
  EXPECT_TRUE(closeKervio(0));
}

using CommandLine = KervioTest;

TEST_F(CommandLine, TextThatIsNotALinkOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio("C:\\some\\replay.rpy"));
  // Nothing else may appear: no dialog, no message box, no chat or standings window.
  DWORD processId = kervio_.processId();
  EXPECT_TRUE(holdsFor(
      [&] {
        std::vector<HWND> windows = topLevelWindows(processId);
        // Exactly one top-level window, and it must be the main window.
        return windows.size() == 1 && windows[0] == mainWindow_;
      },
      2500))
      << "a window besides the main window appeared";
  EXPECT_EQ(windowText(mainWindow_), "Kervio");
  EXPECT_TRUE(closeKervio(0));
}

using Screenshot = KervioTest;

TEST_F(Screenshot, MainWindowAtStartShowsMenuToolbarAndPlainMapArea) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(bringToFront(mainWindow_, kShortWaitMs));
  HWND toolbar = GetDlgItem(mainWindow_, kToolbarId);
  ASSERT_NE(toolbar, nullptr);
  RECT windowRect{}, toolbarRect{}, client{};
  GetWindowRect(mainWindow_, &windowRect);
  GetWindowRect(toolbar, &toolbarRect);
  GetClientRect(mainWindow_, &client);
  POINT clientOrigin{0, 0};
  ClientToScreen(mainWindow_, &clientOrigin);
  // The map area: the client area below the toolbar, drawn in the system window colour.
  int mapLeft = clientOrigin.x - windowRect.left;
  int mapTop = toolbarRect.bottom - windowRect.top + 2;
  int mapWidth = client.right;
  int mapHeight = clientOrigin.y + client.bottom - toolbarRect.bottom - 4;
  ASSERT_GT(mapWidth, 50);
  ASSERT_GT(mapHeight, 50);
  // System colours follow the desktop's colour scheme, so comparing against them keeps the test
  // independent of it.
  const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
  const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
  // What a person should see: a plain map area in the window colour, and the toolbar on the
  // button face colour with its images (so more than one colour in its strip).
  struct Looks {
    double mapPlain = 0;       // share of the map area in the window colour
    COLORREF stripBackground = 0;  // right of the last button
    double stripFace = 0;      // share of the strip in that colour
    // Starts at 1 so a look that never captured reads as a black window and fails.
    double black = 1;          // share of the whole window in black
  } looks;
  Image image;
  auto look = [&] {
    if (!captureWindow(mainWindow_, image)) return false;
    looks.mapPlain = shareOfColour(cropImage(image, mapLeft, mapTop, mapWidth, mapHeight),
                                   windowColour);
    Image strip =
        cropImage(image, toolbarRect.left - windowRect.left, toolbarRect.top - windowRect.top,
                  toolbarRect.right - toolbarRect.left, toolbarRect.bottom - toolbarRect.top);
    // Sampled 10 pixels in from the strip's right end at half height, where the comment above
    // expects no button.
    looks.stripBackground = strip.pixel(strip.width - 10, strip.height / 2);
    looks.stripFace = shareOfColour(strip, looks.stripBackground);
    looks.black = shareOfColour(image, RGB(0, 0, 0));
    return true;
  };
  // The map area and the toolbar paint in the program's own time, each when it gets to it:
  // poll until the picture has settled.
  bool settled = waitFor(
      [&] {
        // The strip must be mostly face colour but not wholly: above 0.95 would mean the button
        // images are missing.
        return look() && looks.mapPlain > 0.99 && looks.stripBackground == faceColour &&
               looks.stripFace > 0.5 && looks.stripFace < 0.95;
      },
      kShortWaitMs, 100);
  // The screenshot is saved before any verdict, so a failing picture is kept too.
  if (!e2eOptions().screenshotDir.empty()) {
    EXPECT_TRUE(writePng(e2eOptions().screenshotDir + "\\main_window_at_start.png", image));
  }
  // settled alone would not say which look failed; the checks below report each one.
  EXPECT_TRUE(settled);
  EXPECT_GT(looks.mapPlain, 0.99) << "the map area is not plain window colour";
  EXPECT_EQ(looks.stripBackground, faceColour)
      << "toolbar background " << std::hex << looks.stripBackground;
  EXPECT_GT(looks.stripFace, 0.5);
  EXPECT_LT(looks.stripFace, 0.95) << "the toolbar shows no images";
  EXPECT_LT(looks.black, 0.5) << "the window is mostly black";
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
