// Recording live races, the commands: "&Record Race..." in the "&Kervio" menu is greyed without a
// live race and enabled with one; "Record every live race" under "&Options" asks for its folder and
// keeps it; cancelled dialogs change nothing, a folder that has gone gives one message and the race
// goes on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/record_test.h"
#include "driver/registry.h"
#include "driver/temp_folder.h"
#include "driver/windows.h"

namespace {

using RecordRace = RecordTest;

// Greyed without a live race, enabled while one is followed, greyed again once a replay replaces
// it; the option unchecked; neither changes a setting by being looked at.
TEST_F(RecordRace, ItemsFollowTheLiveRace) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  EXPECT_EQ(probe.menuLabel(kRecordRaceCommand), "&Record Race...");
  EXPECT_EQ(probe.menuLabel(kRecordEveryRaceCommand), "Record every live race");
  EXPECT_GE(probe.menuPosition(kRecordRaceCommand), 0) << "not in the first drop-down";
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, false, false));
  EXPECT_TRUE(itemState(probe, kRecordEveryRaceCommand, true, false));
  // A greyed command posted anyway does nothing.
  ASSERT_TRUE(postCommand(mainWindow_, kRecordRaceCommand));
  EXPECT_TRUE(holdsFor([&] { return dialogs(kervio_.processId()).empty(); }, 1000)) << "a dialog without a race";

  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, true, false));
  ASSERT_NO_FATAL_FAILURE(loadReplay("race.rpy"));
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, false, false));
  DWORD ignored = 0;
  EXPECT_FALSE(readKervioDword("RecordAll", ignored)) << "written without a choice";
  EXPECT_TRUE(closeKervio(0));
}

// Cancelling the save dialog records nothing; cancelling the folder dialog leaves the option off
// and the stored values as they were, a "RecordAll" that reads as off included.
TEST_F(RecordRace, CancelledDialogsChangeNothing) {
  TempFolder folder("kept");
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(setKervioString("RecordAll", "not a number"));
  ASSERT_TRUE(setKervioString("RecordFolder", folder.path()));
  ASSERT_NO_FATAL_FAILURE(joinRace());
  Probe probe;
  ASSERT_TRUE(probe.attach(mainWindow_, kWindowWaitMs)) << "kvhook.dll does not answer";
  EXPECT_TRUE(itemState(probe, kRecordEveryRaceCommand, true, false)) << "a value that is no number reads as off";
  for (int id : {kRecordRaceCommand, kRecordEveryRaceCommand}) {
    ASSERT_TRUE(itemState(probe, id, true, false));
    ASSERT_TRUE(postCommand(mainWindow_, id));
    HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
    ASSERT_NE(dialog, nullptr) << "no dialog for " << id;
    ASSERT_TRUE(postCommand(dialog, IDCANCEL));
    ASSERT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
    EXPECT_TRUE(itemState(probe, id, true, false)) << id;
  }
  EXPECT_TRUE(noMessageFor(1000));
  std::string stored;
  EXPECT_TRUE(readKervioString("RecordAll", stored));
  EXPECT_EQ(stored, "not a number");
  EXPECT_TRUE(readKervioString("RecordFolder", stored));
  EXPECT_EQ(stored, folder.path());
  EXPECT_TRUE(closeKervio(0));
}

// The folder is gone by the time a race is joined and cannot be made again (its parent is gone
// too): one message, and the live view goes on.
TEST_F(RecordRace, AMissingFolderGivesOneMessageAndTheRaceGoesOn) {
  std::string gone;
  Probe probe;
  {
    TempFolder parent("vanishing");
    ASSERT_TRUE(parent.ok());
    gone = parent.path() + "\\races";
    ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(switchRecordEveryRaceOn(probe, gone));
    RemoveDirectoryA(gone.c_str());
  }
  ASSERT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_NO_FATAL_FAILURE(connectTo("race"));
  EXPECT_TRUE(dismissOnlyMessage("could not record into the folder for live races"));
  EXPECT_TRUE(itemState(probe, kRecordRaceCommand, true, false));
  Image map;
  EXPECT_TRUE(waitFor([&] { return captureMapArea(map) && showsTrackAndCars(map); }, kWindowWaitMs, 250));
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
