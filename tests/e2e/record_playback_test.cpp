// Recording live races, the files: a race recorded through "&Record Race..." and its save dialog
// (the name suggested from server, track and date) plays back as a replay with cars on the map and
// the results of its cars; a program killed while recording leaves a file that loads; "Record every
// live race" records a joined race into its folder under a name no file there has.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <sstream>
#include <string>

#include "driver/file_dialog.h"
#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/record_test.h"
#include "driver/registry.h"
#include "driver/temp_folder.h"
#include "driver/windows.h"

namespace {

constexpr int kExportResults = 33180;
constexpr int kResultsWindow = 33181;
constexpr char kResultsClass[] = "Kervio Results Window";
constexpr unsigned kRecordingMs = 30000;

int linesStartingWith(const std::string& text, const std::string& prefix) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

using RecordedRace = RecordTest;

TEST_F(RecordedRace, RecordsThroughTheSaveDialogAndPlaysBackWithResults) {
  TempFolder out("record");
  ASSERT_TRUE(out.ok());
  ASSERT_NO_FATAL_FAILURE(joinRace());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  ASSERT_TRUE(itemState(probe, kRecordRaceCommand, true, false));

  const std::string path = out.path() + "\\recorded race.rpy";
  std::string suggested;
  const std::string expectedStart = std::string(kRaceServerName) + " - live - ";
  ASSERT_TRUE(recordInto(path, &suggested));
  EXPECT_EQ(suggested.rfind(expectedStart, 0), 0u) << suggested;
  EXPECT_EQ(suggested.size(), expectedStart.size() + std::string("2026-12-13 09-05.rpy").size()) << suggested;
  ASSERT_TRUE(itemState(probe, kRecordRaceCommand, true, true));
  ASSERT_TRUE(recordFor(path, kRecordingMs));
  EXPECT_TRUE(noMessageFor(500));

  // Chosen again, it stops; the live view goes on.
  ASSERT_TRUE(postCommand(mainWindow_, kRecordRaceCommand));
  ASSERT_TRUE(itemState(probe, kRecordRaceCommand, true, false));
  const long long size = fileSize(path);
  EXPECT_TRUE(holdsFor([&] { return fileSize(path) == size; }, 1500)) << "written after the stop";
  EXPECT_EQ(windowText(mainWindow_), std::string("Kervio - ") + kRaceServerName);

  ASSERT_NO_FATAL_FAILURE(playBack(path));
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, false, false));
  ASSERT_TRUE(postCommand(mainWindow_, kResultsWindow));
  HWND results = waitForTopLevel(kervio_.processId(), kResultsClass, nullptr, kWindowWaitMs);
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(waitFor([&] { return windowText(results) == "results - recorded race.rpy"; })) << windowText(results);
  // The results are those of the race's twelve cars, as an export shows them.
  const std::string csv = out.path() + "\\results.csv";
  ASSERT_TRUE(postCommand(mainWindow_, kExportResults));
  HWND save = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
  ASSERT_NE(save, nullptr) << "no export dialog";
  ASSERT_TRUE(chooseFileInDialog(save, csv, kWindowWaitMs));
  std::string written;
  ASSERT_TRUE(waitFor([&] { return !(written = readWholeFile(csv)).empty(); })) << "no results written";
  EXPECT_EQ(linesStartingWith(written, "race,"), 12) << written;
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(RecordedRace, AProgramKilledWhileRecordingLeavesAFileThatLoads) {
  TempFolder out("killed");
  ASSERT_TRUE(out.ok());
  ASSERT_NO_FATAL_FAILURE(joinRace());
  const std::string path = out.path() + "\\cut.rpy";
  ASSERT_TRUE(recordInto(path));
  ASSERT_TRUE(recordFor(path, 5000));
  kervio_.kill();
  ASSERT_GT(fileSize(path), 0);

  mainWindow_ = startKervio();
  ASSERT_NE(mainWindow_, nullptr);
  ASSERT_NO_FATAL_FAILURE(playBack(path));
  EXPECT_TRUE(closeKervio(0));
}

// Files of the names the race would take now and a minute on are there already: the recording
// takes the next free name and leaves them as they were. Switched off, the option keeps its folder.
TEST_F(RecordedRace, EveryLiveRaceGoesIntoItsFolderWithoutOverwriting) {
  TempFolder folder("every race");
  ASSERT_TRUE(folder.ok());
  Probe probe;
  ASSERT_NO_FATAL_FAILURE(switchRecordEveryRaceOn(probe, folder.path()));
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, false, false)) << "recording without a race";

  std::set<std::string> before;
  for (int minutes : {0, 1}) {
    const std::string name = suggestedRaceName(minutes);
    ASSERT_TRUE(folder.writeFile(name, "keep"));
    before.insert(name);
  }
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  ASSERT_TRUE(itemState(probe, kRecordRaceCommand, true, true)) << "the joined race is not recorded";
  std::set<std::string> now;
  ASSERT_TRUE(waitFor([&] { return (now = filesIn(folder.path())).size() == 3; }, kWindowWaitMs, 100));
  std::string recorded;
  for (const std::string& name : now)
    if (!before.count(name)) recorded = name;
  const std::string stem = recorded.substr(0, recorded.size() - std::string(" (2).rpy").size());
  EXPECT_TRUE(before.count(stem + ".rpy") == 1 && recorded == stem + " (2).rpy") << recorded;
  for (const std::string& name : before) EXPECT_EQ(readWholeFile(folder.path() + "\\" + name), "keep") << name;
  ASSERT_TRUE(recordFor(folder.path() + "\\" + recorded, 3000));

  // Off: the item loses its check, "RecordAll" is 0 and the folder stays stored.
  ASSERT_TRUE(postCommand(mainWindow_, kRecordEveryRaceCommand));
  EXPECT_TRUE(itemState(probe, kRecordEveryRaceCommand, true, false));
  DWORD on = 1;
  std::string stored;
  EXPECT_TRUE(waitFor([&] { return readKervioDword("RecordAll", on) && on == 0; }, kShortWaitMs));
  EXPECT_TRUE(readKervioString("RecordFolder", stored) && !stored.empty());
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
