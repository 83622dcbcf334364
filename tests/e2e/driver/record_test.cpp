/*
 * Helpers and RecordTest steps for the recording scenarios, built on polling: each check retries a
 * condition with waitFor until it holds or a timeout passes, because the program reacts to posted
 * commands and to the race server in its own time. recordInto starts a recording through its
 * dialog, recordFor waits for the file to grow, and playBack opens a finished file as a replay.
 * Menu states come from a Probe attached to the main window, settings from the registry helpers
 * and pictures from captureMapArea.
 */
#include "driver/record_test.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "driver/file_dialog.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/replay_dialog.h"
#include "driver/windows.h"

// Empty both when the file cannot be opened and when it holds nothing.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

long long fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301 bytes.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found{};
  // The pattern lists every entry, and the attribute test drops folders, "." and ".." among them.
  // A missing folder gives an empty set.
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string suggestedRaceName(int minutes) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME file{};
  SystemTimeToFileTime(&now, &file);
  ULARGE_INTEGER value{};
  value.LowPart = file.dwLowDateTime;
  value.HighPart = file.dwHighDateTime;
  // FILETIME counts 100-nanosecond ticks, so one minute is 60 * 10,000,000 = 600,000,000 ticks.
  // The local time is shifted as a plain number, with no time-zone conversion.
  value.QuadPart += static_cast<ULONGLONG>(minutes) * 60 * 10000000;
  file.dwLowDateTime = value.LowPart;
  file.dwHighDateTime = value.HighPart;
  SYSTEMTIME t{};
  FileTimeToSystemTime(&file, &t);
  char name[128];
  // With minutes = 2, 13:59 becomes 14:01 and the name ends in "14-01.rpy"; hour and day carries
  // come from the FILETIME arithmetic.
  std::snprintf(name, sizeof name, "%s - live - %04d-%02d-%02d %02d-%02d.rpy", kRaceServerName, t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute);
  return name;
}

bool showsTrackAndCars(const Image& map) {
  // Both tests must pass: a black share above 0.002 and more than 100 coloured pixels, so a blank
  // map or one with only the track fails.
  return shareOfColour(map, RGB(0, 0, 0)) > 0.002 && colouredPixelCount(map) > 100;
}

void RecordTest::joinRace() {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  ASSERT_TRUE(waitForTitle(std::string("Kervio - ") + kRaceServerName));
  // The track and the cars on the map: the server has named its track.
  Image map;
  // The capture is retried every 250 ms for up to kWindowWaitMs, and a failed capture counts as
  // not yet.
  ASSERT_TRUE(waitFor([&] { return captureMapArea(map) && showsTrackAndCars(map); }, kWindowWaitMs, 250))
      << "no race on the map";
}

::testing::AssertionResult RecordTest::itemState(const Probe& probe, int id, bool enabled, bool checked) {
  UINT state = 0;
  const bool reached = waitFor(
      [&] {
        // 0xFFFFFFFF, a missing item or a silent probe, keeps the wait going. Enabled means
        // neither MF_GRAYED nor MF_DISABLED is set.
        state = probe.menuState(id);
        return state != 0xFFFFFFFFu && ((state & (MF_GRAYED | MF_DISABLED)) == 0) == enabled &&
               ((state & MF_CHECKED) != 0) == checked;
      },
      kWindowWaitMs, 50);
  if (reached) return ::testing::AssertionSuccess();
  // Reports the last state read; it is 0xffffffff when the probe never answered.
  return ::testing::AssertionFailure() << "item " << id << " state 0x" << std::hex << state << ", expected "
                                       << (enabled ? "enabled" : "greyed") << (checked ? ", checked" : "");
}

::testing::AssertionResult RecordTest::recordInto(const std::string& path, std::string* suggested) {
  if (!postCommand(mainWindow_, kRecordRaceCommand)) return ::testing::AssertionFailure() << "cannot post the command";
  HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  if (!dialog) return ::testing::AssertionFailure() << "no save dialog";
  HWND edit = waitForFileNameEdit(dialog, kWindowWaitMs);
  if (!edit) return ::testing::AssertionFailure() << "no file name box:\n" << describeWindowTree(dialog);
  // The suggestion is read before the path is typed over it. The wait's result is ignored, so
  // *suggested may still be empty after kShortWaitMs.
  if (suggested) waitFor([&] { return !(*suggested = windowText(edit)).empty(); }, kShortWaitMs);
  if (!chooseFileInDialog(dialog, path, kWindowWaitMs))
    return ::testing::AssertionFailure() << "cannot fill the dialog:\n" << describeWindowTree(dialog);
  if (!waitForWindowGone(dialog, kWindowWaitMs)) return ::testing::AssertionFailure() << "the dialog stays";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RecordTest::recordFor(const std::string& path, unsigned ms) {
  const DWORD started = GetTickCount();
  long long last = -1;
  int growths = 0;
  const bool grown = waitFor(
      [&] {
        const long long size = fileSize(path);
        // Only a size above the largest seen counts: sizes 0, 120, 120, 300, 500 give three
        // growths (120, 300, 500).
        if (size > last && size > 0) {
          ++growths;
          last = size;
        }
        // Needs both the three growths and the full `ms`. The time test also holds across a
        // GetTickCount wrap-around, because DWORD subtraction is unsigned.
        return growths >= 3 && GetTickCount() - started >= ms;
      },
      ms + kWindowWaitMs, 250);
  if (grown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " grew " << growths << " times, to " << last << " bytes";
}

void RecordTest::playBack(const std::string& path) {
  std::string why;
  ASSERT_TRUE(loadReplayThroughDialog(kervio_.processId(), mainWindow_, path, kWindowWaitMs, &why)) << why;
  ASSERT_TRUE(waitForTitle(titleForReplay(path)));
  EXPECT_TRUE(noMessageFor(1000));
  Image map;
  const bool cars = waitFor([&] { return captureMapArea(map) && showsTrackAndCars(map); }, kWindowWaitMs, 250);
  // The picture is saved whether or not cars were found. The failure text gives both measures that
  // showsTrackAndCars tests.
  saveScreenshot("recorded_race_playback.png", map);
  EXPECT_TRUE(cars) << "black " << shareOfColour(map, RGB(0, 0, 0)) << ", coloured " << colouredPixelCount(map);
}

void RecordTest::switchRecordEveryRaceOn(Probe& probe, const std::string& folder) {
  // Written before startWithFixtureZem, so the value is already there when the program starts.
  ASSERT_TRUE(setKervioString("RecordFolder", folder));
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  // The item must start enabled and unchecked, so the checked state later on comes from this
  // command.
  ASSERT_TRUE(itemState(probe, kRecordEveryRaceCommand, true, false));
  ASSERT_TRUE(postCommand(mainWindow_, kRecordEveryRaceCommand));
  HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no folder dialog";
  // The folder typed into the name box, as a person may type it, and OK.
  HWND edit = nullptr;
  ASSERT_TRUE(waitFor([&] { return (edit = findDescendant(dialog, "Edit")) != nullptr; }, kWindowWaitMs))
      << describeWindowTree(dialog);
  // Sent, not posted: the system copies a WM_SETTEXT string into the other process only for sent
  // messages. The read-back confirms that the text arrived.
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  ASSERT_EQ(windowText(edit), folder);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  ASSERT_TRUE(itemState(probe, kRecordEveryRaceCommand, true, true));
  DWORD on = 0;
  std::string stored;
  // RecordAll is polled until it reads 1. The stored folder is then compared without regard to
  // case.
  EXPECT_TRUE(waitFor([&] { return readKervioDword("RecordAll", on) && on == 1; }, kShortWaitMs));
  EXPECT_TRUE(readKervioString("RecordFolder", stored));
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, stored.c_str(), -1, folder.c_str(), -1), CSTR_EQUAL)
      << stored << " for " << folder;
}
