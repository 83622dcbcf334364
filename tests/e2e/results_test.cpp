// The results in the shell: "&Results" in the View menu opens the results window, which says "no
// results" without a source, follows a loaded replay and switches between the sessions with Tab;
// "Export Results..." writes the results as kervio-results does, CSV or JSON by the chosen file
// type, and says so when there is nothing to export. A live race's results grow with its laps.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/file_dialog.h"
#include "driver/image.h"
#include "driver/input.h"
#include "driver/live_test.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/replay_test.h"
#include "driver/temp_folder.h"
#include "driver/windows.h"

namespace {

constexpr int kExportResults = 33180;
constexpr int kResultsWindow = 33181;
constexpr char kResultsClass[] = "Kervio Results Window";
constexpr int kFileTypeCombo = 0x470;  // the file dialog's type box

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

std::wstring wideOf(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  return out;
}

std::string readWideFile(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return std::string();
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Lines of a CSV export that begin with `prefix`.
int linesStartingWith(const std::string& text, const std::string& prefix) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

class Results : public LiveTest {
 protected:
  HWND openResults() {
    if (!postCommand(mainWindow_, kResultsWindow)) return nullptr;
    return waitForTopLevel(kervio_.processId(), kResultsClass, nullptr, kWindowWaitMs);
  }

  // The client area's picture once it has held still (the window repaints on its own timer).
  bool capture(HWND window, Image& image) {
    Image previous;
    return bringToFront(window, kShortWaitMs) && waitFor([&] {
             if (!captureWindow(window, image)) return false;
             const bool same = image.rgb == previous.rgb && !image.rgb.empty();
             previous = image;
             return same;
           });
  }

  // Chooses "Export Results..." and picks the file type (1: CSV, 2: JSON); the dialog, or null
  // with the reason in `why`.
  HWND openExportDialog(int fileType, std::string& why) {
    if (!postCommand(mainWindow_, kExportResults)) return why = "cannot post the command", nullptr;
    HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
    if (!dialog) return why = "no save dialog", nullptr;
    if (!waitForFileNameEdit(dialog, kWindowWaitMs)) return why = "no file name box", nullptr;
    HWND types = GetDlgItem(dialog, kFileTypeCombo);
    if (!types) return why = "no file type box:\n" + describeWindowTree(dialog), nullptr;
    // The types are filled in after the dialog shows: wait for both, then pick one as a click would.
    if (!waitFor([&] { return SendMessageA(types, CB_GETCOUNT, 0, 0) >= 2; }, kShortWaitMs))
      return why = "the file type box stays empty", nullptr;
    SendMessageA(types, CB_SETCURSEL, fileType - 1, 0);
    // A click on an item sends both notifications, in this order.
    for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, notification), reinterpret_cast<LPARAM>(types));
    if (SendMessageA(types, CB_GETCURSEL, 0, 0) != fileType - 1)
      return why = "file type " + std::to_string(fileType) + " cannot be chosen", nullptr;
    return dialog;
  }

  // Chooses "Export Results...", picks the file type (1: CSV, 2: JSON) and types `path`.
  ::testing::AssertionResult exportTo(const std::string& path, int fileType) {
    std::string why;
    HWND dialog = openExportDialog(fileType, why);
    if (!dialog) return ::testing::AssertionFailure() << why;
    if (!chooseFileInDialog(dialog, path, kWindowWaitMs))
      return ::testing::AssertionFailure() << "cannot fill the dialog:\n" << describeWindowTree(dialog);
    if (!waitForWindowGone(dialog, kWindowWaitMs)) return ::testing::AssertionFailure() << "the dialog stays";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult dismissMessage(const std::string& expected) {
    HWND box = waitForMessageBox(kervio_.processId(), kWindowWaitMs);
    if (!box) return ::testing::AssertionFailure() << "no message box";
    const std::string text = messageBoxText(box), caption = windowText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    waitForWindowGone(box, kWindowWaitMs);
    if (text != expected || caption != "Kervio")
      return ::testing::AssertionFailure() << "message \"" << text << "\" titled \"" << caption << "\"";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Results, WindowSaysNoResultsThenShowsTheReplaysSessionsSwitchedByTab) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  {
    Probe probe;
    ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
    for (int id : {kExportResults, kResultsWindow}) {
      const UINT state = probe.menuState(id);
      ASSERT_NE(state, 0xFFFFFFFFu) << "no menu item " << id;
      EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u) << "item " << id << " greyed";
    }
  }
  HWND window = openResults();
  ASSERT_NE(window, nullptr) << "no results window after command 33181";
  EXPECT_EQ(windowText(window), "results window");
  Image empty;
  ASSERT_TRUE(capture(window, empty));
  saveScreenshot("results_window_empty", empty);

  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  // The window follows the new source by itself, and is retitled with it.
  EXPECT_TRUE(waitFor([&] { return windowText(window) == "results - meeting.rpy"; }))
      << windowText(window);
  Image race, training, raceAgain;
  ASSERT_TRUE(capture(window, race));
  saveScreenshot("results_window_race", race);
  EXPECT_NE(race.rgb, empty.rgb) << "the picture stays as without a source";

  PostMessageA(window, WM_KEYDOWN, VK_TAB, 0);
  ASSERT_TRUE(waitFor([&] { return captureWindow(window, training) && training.rgb != race.rgb; }))
      << "Tab does not switch the session";
  ASSERT_TRUE(capture(window, training));
  saveScreenshot("results_window_training", training);
  PostMessageA(window, WM_KEYDOWN, VK_TAB, 0);
  ASSERT_TRUE(waitFor([&] { return captureWindow(window, raceAgain) && raceAgain.rgb == race.rgb; }))
      << "a second Tab does not come back to the race";

  // The command again raises the same window.
  ASSERT_TRUE(postCommand(mainWindow_, kResultsWindow));
  EXPECT_TRUE(holdsFor([&] { return topLevelWindows(kervio_.processId(), kResultsClass).size() == 1; }, 1000));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(Results, ExportWritesWhatKervioResultsWrites) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  const std::string fixtures = e2eOptions().fixturesDir + "\\results\\";
  struct Case {
    int fileType;
    const char* typed;    // the name typed into the dialog
    const char* written;  // the file that must appear
    const char* expected;
  } cases[] = {
      {1, "meeting.csv", "meeting.csv", "meeting.csv"},
      {2, "meeting.json", "meeting.json", "meeting.json"},
      {2, "no extension", "no extension.json", "meeting.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string expected = readFile(fixtures + c.expected);
    ASSERT_FALSE(expected.empty()) << "no " << c.expected << " among the fixtures";
    ASSERT_TRUE(exportTo(out.path() + "\\" + c.typed, c.fileType));
    std::string written;
    EXPECT_TRUE(waitFor([&] { return (written = readFile(out.path() + "\\" + c.written)) == expected; }))
        << "wrote " << written.size() << " bytes, expected " << expected.size();
  }
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(Results, ExportWithoutSourceOrIntoALockedFileSaysSo) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_TRUE(postCommand(mainWindow_, kExportResults));
  EXPECT_TRUE(dismissMessage("no results to export"));
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  // A file that this test holds open without sharing cannot be replaced: after the dialog's own
  // question whether to replace it, the program says that it could not write.
  const std::string locked = out.path() + "\\locked.csv";
  HANDLE file = CreateFileA(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(postCommand(mainWindow_, kExportResults));
  HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(chooseFileInDialog(dialog, locked, kWindowWaitMs));
  // The dialog's question is a box of its own, owned by the dialog and not titled "Kervio".
  HWND next = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (HWND d : dialogs(kervio_.processId()))
      if (d != dialog) next = d;
    return next != nullptr;
  })) << "neither the question nor the message";
  if (windowText(next) != "Kervio") {
    PostMessageA(next, WM_COMMAND, IDYES, 0);  // replace it
    ASSERT_TRUE(waitForWindowGone(next, kWindowWaitMs));
  }
  EXPECT_TRUE(dismissMessage("could not write results"));
  CloseHandle(file);
  EXPECT_TRUE(readFile(locked).empty()) << "the locked file was written";
  EXPECT_TRUE(closeKervio(0));
}

// A live race has results too: the window shows them instead of "no results" and repaints as the
// laps come in, and the export lists the race's twelve cars in both sessions.
TEST_F(Results, ALiveRaceShowsAndExportsItsGrowingResults) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  HWND window = openResults();
  ASSERT_NE(window, nullptr);
  Image empty;
  ASSERT_TRUE(capture(window, empty));
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  ASSERT_TRUE(waitFor([&] { return windowText(window) == std::string("results - ") + kRaceServerName; }))
      << windowText(window);
  Image first;
  ASSERT_TRUE(waitFor([&] { return capture(window, first) && first.rgb != empty.rgb; })) << "still \"no results\"";
  saveScreenshot("results_window_live.png", first);
  // The race runs with 20-second laps: within two laps the table and the charts change.
  Image later;
  EXPECT_TRUE(waitFor([&] { return capture(window, later) && later.rgb != first.rgb; }, 45000, 500))
      << "the results window does not follow the race's laps";

  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  ASSERT_TRUE(exportTo(out.path() + "\\live.csv", 1));
  std::string written;
  EXPECT_TRUE(waitFor([&] { return !(written = readFile(out.path() + "\\live.csv")).empty(); })) << "no file";
  EXPECT_EQ(written.rfind("session,position,slot,driver,", 0), 0u) << written;
  EXPECT_EQ(linesStartingWith(written, "race,"), 12) << written;
  EXPECT_EQ(linesStartingWith(written, "training,"), 12) << written;
  EXPECT_TRUE(closeKervio(0));
}

// The export goes into a folder named outside the code page, typed through the wide calls.
TEST_F(Results, ExportIntoACyrillicFolderWritesTheFileThere) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  const std::wstring folder = wideOf(out.path()) + L"\\\u0413\u043E\u043D\u043A\u0430";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::string expected = readFile(e2eOptions().fixturesDir + "\\results\\meeting.csv");
  ASSERT_FALSE(expected.empty());
  std::string why;
  HWND dialog = openExportDialog(1, why);
  ASSERT_NE(dialog, nullptr) << why;
  ASSERT_TRUE(chooseFileInDialogWide(dialog, folder + L"\\meeting", kWindowWaitMs)) << describeWindowTree(dialog);
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  std::string written;
  EXPECT_TRUE(waitFor([&] { return (written = readWideFile(folder + L"\\meeting.csv")) == expected; }))
      << "wrote " << written.size() << " bytes, expected " << expected.size();
  EXPECT_TRUE(closeKervio(0));
}

// Typing "race" while "race.csv" exists: the dialog adds the extension itself and so asks whether
// to replace race.csv. No keeps it; Yes replaces it.
TEST_F(Results, TypedNameWithoutExtensionAsksAboutTheFileItWrites) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  ASSERT_TRUE(out.writeFile("race.csv", "old bytes\r\n"));
  const std::string expected = readFile(e2eOptions().fixturesDir + "\\results\\meeting.csv");
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    std::string why;
    HWND dialog = openExportDialog(1, why);
    ASSERT_NE(dialog, nullptr) << why;
    ASSERT_TRUE(chooseFileInDialog(dialog, out.path() + "\\race", kWindowWaitMs));
    HWND question = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (HWND d : dialogs(kervio_.processId()))
        if (d != dialog && IsWindowVisible(d)) question = d;
      return question != nullptr;
    })) << "no question before replacing race.csv";
    EXPECT_NE(windowText(question), "Kervio") << messageBoxText(question);
    PostMessageA(question, WM_COMMAND, answer, 0);
    ASSERT_TRUE(waitForWindowGone(question, kWindowWaitMs));
    if (answer == IDNO) {
      ASSERT_TRUE(postCommand(dialog, IDCANCEL));
      ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
      EXPECT_EQ(readFile(out.path() + "\\race.csv"), "old bytes\r\n");
    } else {
      ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
      EXPECT_TRUE(waitFor([&] { return readFile(out.path() + "\\race.csv") == expected; }));
    }
  }
  EXPECT_FALSE(std::ifstream(out.path() + "\\race").good()) << "a file without the extension was written";
  EXPECT_TRUE(closeKervio(0));
}

// A target that cannot be replaced (read-only) keeps its bytes, and the temporary file beside it goes.
TEST_F(Results, AFailedExportLeavesTheOldFileByteForByte) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
  ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  TempFolder out("results");
  ASSERT_TRUE(out.ok());
  const std::string old = "session,old\r\nkept\r\n";
  ASSERT_TRUE(out.writeFile("kept.csv", old));
  const std::string target = out.path() + "\\kept.csv";
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string why;
  HWND dialog = openExportDialog(1, why);
  ASSERT_NE(dialog, nullptr) << why;
  ASSERT_TRUE(chooseFileInDialog(dialog, target, kWindowWaitMs));
  HWND next = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (HWND d : dialogs(kervio_.processId()))
      if (d != dialog) next = d;
    return next != nullptr;
  })) << "neither the question nor the message";
  if (windowText(next) != "Kervio") {
    PostMessageA(next, WM_COMMAND, IDYES, 0);  // replace it
    ASSERT_TRUE(waitForWindowGone(next, kWindowWaitMs));
  }
  EXPECT_TRUE(dismissMessage("could not write results"));
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(target), old);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((out.path() + "\\*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
