// The open and save dialogs leave the program's current folder where it was: a folder the user
// browsed to (a USB stick, a share) is not held open by the program afterwards. The folder is read
// from the program's process parameters before the dialog opens and after its choice took effect.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "driver/file_dialog.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/process_directory.h"
#include "driver/registry.h"
#include "driver/replay_test.h"
#include "driver/temp_folder.h"
#include "driver/windows.h"

namespace {

constexpr int kExportResults = 33180;
constexpr int kLookInCombo = 0x471;  // the file dialog's current folder

enum class Dialog { LoadReplay, PathToZem, ExportResults };

struct DialogCase {
  const char* name;
  Dialog dialog;
};

const DialogCase kDialogs[] = {
    {"LoadReplay", Dialog::LoadReplay},
    {"PathToZem", Dialog::PathToZem},
    {"ExportResults", Dialog::ExportResults},
};

// The same folder, whatever the case of its letters and a closing backslash.
bool sameFolder(std::wstring a, std::wstring b) {
  for (std::wstring* s : {&a, &b}) {
    while (!s->empty() && s->back() == L'\\') s->pop_back();
    std::transform(s->begin(), s->end(), s->begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
  }
  return a == b;
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class DialogCurrentFolder : public ReplayTest, public ::testing::WithParamInterface<DialogCase> {
 protected:
  // In the file dialog that `commandId` opens, browses into `folder` (typed and confirmed, as a
  // person going there) and chooses `fileName` in it; false with the reason in `why`.
  bool chooseThrough(int commandId, const std::string& folder, const std::string& fileName, std::string& why) {
    if (!postCommand(mainWindow_, commandId)) return why = "cannot post the command", false;
    HWND dialog = waitForDialog(kervio_.processId(), nullptr, kWindowWaitMs);
    if (!dialog) return why = "no file dialog", false;
    if (!chooseFileInDialog(dialog, folder, kWindowWaitMs)) return why = "cannot type the folder", false;
    const std::string folderName = folder.substr(folder.find_last_of('\\') + 1);
    if (!waitFor([&] { return windowText(GetDlgItem(dialog, kLookInCombo)) == folderName; }, kWindowWaitMs))
      return why = "the dialog did not go into " + folder + ":\n" + describeWindowTree(dialog), false;
    if (!chooseFileInDialog(dialog, fileName, kWindowWaitMs)) return why = "cannot type the file name", false;
    if (!waitForWindowGone(dialog, kWindowWaitMs)) return why = "the dialog stays", false;
    return true;
  }
};

TEST_P(DialogCurrentFolder, StaysWhereItWasAfterTheChoice) {
  const DialogCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  if (c.dialog == Dialog::ExportResults) {
    ASSERT_NO_FATAL_FAILURE(loadReplay("meeting.rpy"));
    ASSERT_TRUE(waitForReplayTitle("meeting.rpy"));
  }
  const std::wstring before = currentDirectoryOf(kervio_.handle());
  ASSERT_FALSE(before.empty()) << "the program's current folder cannot be read";

  TempFolder target("export");
  std::string chosenFolder, why;
  switch (c.dialog) {
    case Dialog::LoadReplay:
      chosenFolder = e2eOptions().fixturesDir + "\\replays";
      ASSERT_TRUE(chooseThrough(command::kLoadReplay, chosenFolder, "meeting.rpy", why)) << why;
      EXPECT_TRUE(waitForReplayTitle("meeting.rpy"));
      break;
    case Dialog::PathToZem: {
      chosenFolder = zem_.path();
      ASSERT_TRUE(chooseThrough(command::kPathToZem, chosenFolder, "zem.exe", why)) << why;
      std::string stored;
      EXPECT_TRUE(waitFor([&] { return readKervioString("Path2Zem", stored) && stored == zem_.path(); }))
          << "\"Path2Zem\" is \"" << stored << "\"";
      break;
    }
    case Dialog::ExportResults: {
      ASSERT_TRUE(target.ok());
      chosenFolder = target.path();
      const std::string file = target.path() + "\\results.csv";
      ASSERT_TRUE(chooseThrough(kExportResults, chosenFolder, "results.csv", why)) << why;
      EXPECT_TRUE(waitFor([&] { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }))
          << "no " << file;
      break;
    }
  }
  // The check could not tell a change from none if the program already stood in that folder.
  ASSERT_FALSE(sameFolder(before, wide(chosenFolder))) << "the program started in the folder chosen";
  const std::wstring after = currentDirectoryOf(kervio_.handle());
  EXPECT_TRUE(sameFolder(after, before)) << "the current folder moved to \"" << std::string(after.begin(), after.end())
                                         << "\"";
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(DialogCurrentFolder, DialogCurrentFolder, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
