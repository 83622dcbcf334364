// The dialogs that only touch settings: online delay and the Zem folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"
#include "driver/file_dialog.h"

namespace {

constexpr char kOnlineDelayTitle[] = "online delay...";
constexpr int kDelaySlider = 1004;

struct DelayCase {
  const char* name;
  bool hasValue;           // "OnlineDelay" present (the key always exists: "Path2Zem" is set)
  DWORD storedSeconds;     // its value
  LRESULT shownPosition;   // where the slider stands when the dialog opens
  LRESULT chosenPosition;  // where the user puts it before OK
  DWORD savedSeconds;      // what OK stores
};

// Each case keeps savedSeconds at chosenPosition + 1, and shownPosition at storedSeconds - 1 held
// within the slider's 0..4. For example, a stored 3 shows at 2, and a chosen 4 saves 5. A missing
// value shows at 1, like a stored 2, while 9 and 0 show at the two ends.
const DelayCase kDelayCases[] = {
    {"ThreeSeconds", true, 3, 2, 4, 5},
    {"MissingMeansTwoSeconds", false, 0, 1, 0, 1},
    {"OneSecond", true, 1, 0, 2, 3},
    {"NineSecondsShowsTheTopEnd", true, 9, 4, 1, 2},
    {"ZeroShowsTheBottomEnd", true, 0, 0, 3, 4},
};

class OnlineDelayDialog : public KervioTest, public ::testing::WithParamInterface<DelayCase> {};

// Each case writes the stored value only when the case has one, so the "missing" case checks the
// dialog's default for an absent OnlineDelay value.
TEST_P(OnlineDelayDialog, ShowsStoredDelayAndOkStoresTheNewOne) {
  const DelayCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  if (c.hasValue) {
    ASSERT_TRUE(setKervioDword("OnlineDelay", c.storedSeconds));
  }
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kOnlineDelay, 0));
  HWND dialog = waitForDialog(kervio_.processId(), kOnlineDelayTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no dialog \"online delay...\"";
  HWND slider = GetDlgItem(dialog, kDelaySlider);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(windowClass(slider), TRACKBAR_CLASSA);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 4);
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), c.shownPosition);
  // The move is checked at once, so a chosen position that the slider rejected or clamped fails
  // here rather than as a wrong stored value later.
  SendMessageA(slider, TBM_SETPOS, TRUE, c.chosenPosition);
  ASSERT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), c.chosenPosition);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  DWORD saved = 0;
  // The value is polled, not read once, because the dialog may close before OnlineDelay is
  // written.
  EXPECT_TRUE(waitFor([&] { return readKervioDword("OnlineDelay", saved) && saved == c.savedSeconds; },
                      kShortWaitMs))
      << "\"OnlineDelay\" is " << saved << ", expected " << c.savedSeconds;
  EXPECT_TRUE(closeKervio(0));
}

// The third argument names each instance after its case's name field, so the names must stay
// unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Settings, OnlineDelayDialog, ::testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

using OnlineDelayCancel = KervioTest;

TEST_F(OnlineDelayCancel, LeavesTheStoredDelay) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(setKervioDword("OnlineDelay", 3));
  ASSERT_TRUE(startKervio());
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kOnlineDelay, 0));
  HWND dialog = waitForDialog(kervio_.processId(), kOnlineDelayTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  // The slider is moved to the bottom end before Cancel, so a dialog that saved on Cancel would
  // store 1 and show position 0 when reopened.
  SendMessageA(GetDlgItem(dialog, kDelaySlider), TBM_SETPOS, TRUE, 0);
  ASSERT_TRUE(postCommand(dialog, IDCANCEL));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  // Reopened, the dialog still shows the stored 3 seconds.
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kOnlineDelay, 0));
  dialog = waitForDialog(kervio_.processId(), kOnlineDelayTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  // Position 2 is where a stored 3 seconds shows, as in the "ThreeSeconds" case.
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kDelaySlider), TBM_GETPOS, 0, 0), 2);
  ASSERT_TRUE(postCommand(dialog, IDCANCEL));
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  DWORD stored = 0;
  EXPECT_TRUE(readKervioDword("OnlineDelay", stored));
  EXPECT_EQ(stored, 3u);
  EXPECT_TRUE(closeKervio(0));
}

using PathToZem = KervioTest;

constexpr int kLookInCombo = 0x471;  // the open-file dialog's current folder

TEST_F(PathToZem, CancelLeavesTheStoredFolder) {
  ASSERT_NO_FATAL_FAILURE(rememberZemFolder());
  ASSERT_TRUE(startKervio());
  // The look-in box shows only the folder's own name, which is the part of the stored path after
  // its last backslash.
  std::string folderName = zem_.path().substr(zem_.path().find_last_of('\\') + 1);
  // Cancel is done twice so the second opening shows whether the first Cancel changed what the
  // dialog starts from.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "opening after Cancel");
    ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kPathToZem, 0));
    HWND dialog = waitForDialog(kervio_.processId(), kZemDialogTitle, kWindowWaitMs);
    ASSERT_NE(dialog, nullptr) << "no dialog \"select path to Zem\"";
    // The dialog opens on <stored folder>\zem.exe; a cancelled choice must not leave
    // "\zem.exe" appended for the next opening.
    HWND edit = waitForFileNameEdit(dialog, kShortWaitMs);
    ASSERT_NE(edit, nullptr) << describeWindowTree(dialog);
    EXPECT_EQ(windowText(edit), "zem.exe");
    EXPECT_EQ(windowText(GetDlgItem(dialog, kLookInCombo)), folderName)
        << describeWindowTree(dialog);
    ASSERT_TRUE(postCommand(dialog, IDCANCEL));
    ASSERT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
  }
  // The stored Path2Zem must still equal the remembered folder exactly after both cancels.
  EXPECT_TRUE(kervio_.running());
  std::string stored;
  EXPECT_TRUE(readKervioString("Path2Zem", stored));
  EXPECT_EQ(stored, zem_.path());
  EXPECT_TRUE(closeKervio(0));
}

}  // namespace
