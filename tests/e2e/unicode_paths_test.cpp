// Paths outside the ANSI code page: replays in folders named in Cyrillic, Japanese or German load
// through the dialog and by a drop and title the windows with their real names, and a Zem folder
// named in Polish finds its tracks, chosen on the first start or stored in "Path2Zem".
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/file_dialog.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/registry.h"
#include "driver/replay_test.h"
#include "driver/windows.h"

namespace {

std::wstring widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  return out;
}

// The title as the system keeps it: for another process's window GetWindowTextW reads it without
// a message to the window (whose ANSI procedure would pass it through the code page).
std::wstring wideWindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::string utf16Units(const std::wstring& text) {
  std::string out;
  char unit[8];
  for (wchar_t c : text) {
    std::snprintf(unit, sizeof unit, c < 128 ? "%c" : "<%04X>", c < 128 ? char(c) : unsigned(c));
    out += unit;
  }
  return out;
}

// Copies a folder with everything in it; false when a file or folder cannot be made.
bool copyTree(const std::wstring& from, const std::wstring& to) {
  if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok = copyTree(from + L"\\" + name, to + L"\\" + name);
    else ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != 0;
  } while (ok && FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

struct FolderCase {
  const char* label;
  const wchar_t* folder;
};

class UnicodeReplayTest : public ReplayTest {
 protected:
  ::testing::AssertionResult waitForWideTitle(const std::wstring& expected) {
    if (waitFor([&] { return wideWindowText(mainWindow_) == expected; }, kWindowWaitMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "title " << utf16Units(wideWindowText(mainWindow_)) << ", expected "
                                         << utf16Units(expected);
  }
};

class UnicodeReplayFolder : public UnicodeReplayTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UnicodeReplayFolder, LoadsThroughTheDialogAndByDropWithItsNameInTheTitle) {
  const std::wstring name = GetParam().folder;
  const std::wstring folder = widen(zem_.path()) + L"\\" + name;
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring race = widen(replayPath("race.rpy"));
  const std::wstring viaDialog = folder + L"\\" + name + L".rpy";
  const std::wstring viaDrop = folder + L"\\" + name + L" 2.rpy";
  ASSERT_TRUE(CopyFileW(race.c_str(), viaDialog.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(race.c_str(), viaDrop.c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());

  ASSERT_TRUE(postCommand(mainWindow_, command::kLoadReplay));
  HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(chooseFileInDialogWide(dialog, viaDialog, kWindowWaitMs)) << describeWindowTree(dialog);
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  EXPECT_TRUE(waitForWideTitle(L"Kervio - " + name + L".rpy"));
  EXPECT_TRUE(replayCommandsAre(true));

  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs));
  ASSERT_TRUE(probe.dropFilesWide({viaDrop}));
  EXPECT_TRUE(waitForWideTitle(L"Kervio - " + name + L" 2.rpy"));
  EXPECT_TRUE(replayCommandsAre(true));
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnicodeReplayFolder,
                         ::testing::Values(FolderCase{"Cyrillic", L"\u0413\u043E\u043D\u043A\u0430"},
                                           FolderCase{"Japanese", L"\u30EC\u30FC\u30B9"},
                                           FolderCase{"German", L"\u00DCberholung"}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.label; });

// A dropped path of about 250 characters whose UTF-8 form is well over the 500 that the drop's
// buffer counts: the limit is in characters, so it loads.
TEST_F(UnicodeReplayTest, LongPathInCharactersLoadsByDrop) {
  const std::wstring kana(80, L'\u30EC');
  const std::wstring outer = widen(zem_.path()) + L"\\" + kana;
  const std::wstring inner = outer + L"\\" + kana;
  ASSERT_TRUE(CreateDirectoryW(outer.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr));
  const std::wstring name = std::wstring(20, L'\u30FC') + L".rpy";
  const std::wstring path = inner + L"\\" + name;
  const int utf8Bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  ASSERT_GT(utf8Bytes, 500) << "kana take three bytes in UTF-8";
  ASSERT_LT(path.size(), 260u);
  ASSERT_TRUE(CopyFileW(widen(replayPath("race.rpy")).c_str(), path.c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs));
  ASSERT_TRUE(probe.dropFilesWide({path}));
  EXPECT_TRUE(waitForWideTitle(L"Kervio - " + name));
  EXPECT_TRUE(replayCommandsAre(true));
  EXPECT_TRUE(closeKervio(0));
}

using UnicodeZemFolder = ReplayTest;

const wchar_t kLukasz[] = L"\u0141ukasz Zem";

// The fixtures' Zem folder copied into a folder named outside the code page and stored as
// "Path2Zem": the replay's track is found there.
TEST_F(UnicodeZemFolder, StoredFolderFindsTheTrack) {
  const std::wstring zem = widen(zem_.path()) + L"\\" + kLukasz;
  ASSERT_TRUE(copyTree(widen(e2eOptions().fixturesDir + "\\zem"), zem));
  ASSERT_TRUE(setKervioStringWide(L"Path2Zem", zem));
  ASSERT_NE(startKervio(), nullptr);
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  EXPECT_TRUE(waitForReplayTitle("race.rpy"));
  EXPECT_TRUE(replayCommandsAre(true));
  EXPECT_TRUE(closeKervio(0));
}

// The first start's dialog picks zem.exe in that folder: "Path2Zem" holds the folder's real name
// and the track is found.
TEST_F(UnicodeZemFolder, FirstStartChoiceStoresTheRealName) {
  const std::wstring zem = widen(zem_.path()) + L"\\" + kLukasz;
  ASSERT_TRUE(copyTree(widen(e2eOptions().fixturesDir + "\\zem"), zem));
  ASSERT_TRUE(CopyFileW(widen(zem_.zemExe()).c_str(), (zem + L"\\zem.exe").c_str(), FALSE));
  ASSERT_NE(startKervio(), nullptr);
  HWND dialog = waitForDialog(kervio_.processId(), kZemDialogTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(chooseFileInDialogWide(dialog, zem + L"\\zem.exe", kWindowWaitMs)) << describeWindowTree(dialog);
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  std::wstring stored;
  EXPECT_TRUE(waitFor([&] { return readKervioStringWide(L"Path2Zem", stored) && stored == zem; }, kWindowWaitMs));
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  EXPECT_TRUE(waitForReplayTitle("race.rpy"));
  EXPECT_TRUE(closeKervio(0));
}

// kervio-results.exe (beside kervio.exe) reads its arguments from the wide command line: a replay
// in "Гонка" and a Zem folder "Łukasz Zem" give the same CSV as the fixtures' own.
TEST_F(UnicodeZemFolder, ConsoleToolTakesPathsInAnyScript) {
  const std::string exe = e2eOptions().kervioPath.substr(0, e2eOptions().kervioPath.find_last_of('\\') + 1) +
                          "kervio-results.exe";
  const std::wstring root = widen(zem_.path());
  const std::wstring zem = root + L"\\" + kLukasz;
  const std::wstring folder = root + L"\\\u0413\u043E\u043D\u043A\u0430";
  ASSERT_TRUE(copyTree(widen(e2eOptions().fixturesDir + "\\zem"), zem));
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring replay = folder + L"\\\u30EC\u30FC\u30B9.rpy";
  ASSERT_TRUE(CopyFileW(widen(replayPath("meeting.rpy")).c_str(), replay.c_str(), FALSE));

  const std::wstring outPath = root + L"\\out.csv";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  std::wstring commandLine = L"\"" + widen(exe) + L"\" \"" + replay + L"\" --zem \"" + zem + L"\" --format csv";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(out);
  ASSERT_TRUE(started) << exe;
  const DWORD waited = WaitForSingleObject(process.hProcess, kWindowWaitMs);
  DWORD exitCode = 1234;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "kervio-results did not end";
  EXPECT_EQ(exitCode, 0u);

  auto readAll = [](const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
  };
  const std::string expected = readAll(widen(e2eOptions().fixturesDir + "\\results\\meeting.csv"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(readAll(outPath), expected);
}

}  // namespace
