// The list server's dialogs: its address under "&List Server..." and the server list, which shows
// the demo list server's servers and joins one by a double click.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "driver/discovery_servers.h"
#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/remote_list_view.h"
#include "driver/windows.h"

namespace {

constexpr int kServerList = 1006;
constexpr int kServerListPassword = 1007;
constexpr int kHostEdit = 1000;
constexpr int kPortEdit = 1001;
constexpr int kPasswordEdit = 1002;
constexpr int kPasswordLabel = 1008;
constexpr int kAddressLabel = 1009;
constexpr char kListServerTitle[] = "set list server...";
constexpr char kNoListServer[] =
    "you need to set the address of the server to use this feature\nGo to 'Options-->List Server...'";

class DiscoveryServerList : public KervioTest {
 protected:
  // The fixtures' Zem folder (track "demo" installed, "gone" not) and, when `port` is not 0, the
  // list server at 127.0.0.1 and that port.
  void startWithListServer(unsigned port) {
    ASSERT_TRUE(setKervioString("Path2Zem", fixtureZemFolder()));
    if (port) {
      ASSERT_TRUE(setKervioString("ListServer", "127.0.0.1"));
      ASSERT_TRUE(setKervioDword("ListPort", port));
    }
    ASSERT_TRUE(startKervio());
  }

  // Opens "&Serverlist..." and waits for the server list dialog (the one with the list view).
  HWND openServerList() {
    if (!PostMessageA(mainWindow_, WM_COMMAND, command::kServerlist, 0)) return nullptr;
    HWND dialog = nullptr;
    waitFor([&] {
      dialog = findTopLevel(kervio_.processId(), "#32770", kServerDialogTitle);
      return dialog && GetDlgItem(dialog, kServerList);
    });
    return dialog;
  }

  // Waits for a message box, returns its text and closes it with OK.
  std::string dismissMessageBox() {
    HWND box = waitForMessageBox(kervio_.processId(), kWindowWaitMs);
    if (!box) return "(no message box)";
    const std::string text = messageBoxText(box);
    postCommand(box, IDOK);
    waitForWindowGone(box, kShortWaitMs);
    return text;
  }
};

TEST_F(DiscoveryServerList, ShowsTheListedServersSortedAndJoinsOneByDoubleClick) {
  const unsigned port = discoveryPort("listserver");
  ASSERT_NE(port, 0u) << "no fixtures\\discovery\\listserver.port (run through tests/e2e/run.sh)";
  ASSERT_NO_FATAL_FAILURE(startWithListServer(port));
  HWND dialog = openServerList();
  ASSERT_NE(dialog, nullptr) << "no server list dialog";
  HWND view = GetDlgItem(dialog, kServerList);

  // Sorted by bytes: capitals first; "-" and the folder name for the track that is not installed.
  struct Row {
    const char* server;
    const char* track;
  };
  const Row expected[] = {{"Alpha", "-gone"}, {kDiscoRaceName, "Demo Ring"}, {"beta", "Demo Ring"}};
  ASSERT_EQ(listViewRowCount(view), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(listViewText(view, i, 0), expected[i].server) << "row " << i;
    EXPECT_EQ(listViewText(view, i, 1), expected[i].track) << "row " << i;
  }
  RECT client{};
  GetClientRect(view, &client);
  const LRESULT serverWidth = SendMessageA(view, LVM_GETCOLUMNWIDTH, 0, 0);
  EXPECT_EQ(serverWidth, 4 * client.right / 10);
  EXPECT_EQ(SendMessageA(view, LVM_GETCOLUMNWIDTH, 1, 0), client.right - serverWidth);
  EXPECT_TRUE(SendMessageA(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);

  ASSERT_TRUE(SetWindowTextA(GetDlgItem(dialog, kServerListPassword), kDiscoRacePassword));
  ASSERT_TRUE(selectListViewRow(view, 1));
  ASSERT_TRUE(doubleClickListViewRow(view, 1));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs)) << "the double click did not close the dialog";
  // Joined: the server names itself, and the titles take its name.
  EXPECT_TRUE(titleBecomes(mainWindow_, std::string("Kervio - ") + kDiscoRaceName));
  std::string history;
  EXPECT_FALSE(readKervioString("ServerHistory", history)) << "a server-list join entered the history";
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryServerList, OkWithoutSelectionClosesAndJoinsNothing) {
  const unsigned port = discoveryPort("listserver");
  ASSERT_NE(port, 0u);
  ASSERT_NO_FATAL_FAILURE(startWithListServer(port));
  HWND dialog = openServerList();
  ASSERT_NE(dialog, nullptr);
  HWND view = GetDlgItem(dialog, kServerList);
  ASSERT_EQ(listViewRowCount(view), 3);
  EXPECT_EQ(SendMessageA(view, LVM_GETSELECTEDCOUNT, 0, 0), 0)
      << "selected " << SendMessageA(view, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) << ", focused "
      << SendMessageA(view, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  // Nothing joined: the title stays (a read that gets no answer in time proves nothing either way).
  std::string seen;
  EXPECT_TRUE(holdsFor([&] { return (seen = windowText(mainWindow_)).empty() || seen == "Kervio"; }, 1000))
      << "title \"" << seen << "\"";
  EXPECT_TRUE(titleBecomes(mainWindow_, "Kervio"));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryServerList, WithoutListServerTellsWhereToSetIt) {
  ASSERT_NO_FATAL_FAILURE(startWithListServer(0));
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kServerlist, 0));
  EXPECT_EQ(dismissMessageBox(), kNoListServer);
  // The dialog closes after the message.
  EXPECT_TRUE(waitFor([&] { return dialogs(kervio_.processId()).empty(); }, kWindowWaitMs));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryServerList, UnreachableListServerIsToldAndTheListStaysEmpty) {
  ASSERT_NO_FATAL_FAILURE(startWithListServer(1));  // nothing listens on port 1
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kServerlist, 0));
  EXPECT_EQ(dismissMessageBox(), "could not connect to list server");
  HWND dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    dialog = findTopLevel(kervio_.processId(), "#32770", kServerDialogTitle);
    return dialog != nullptr;
  })) << "the dialog did not stay open";
  EXPECT_EQ(listViewRowCount(GetDlgItem(dialog, kServerList)), 0);
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  EXPECT_TRUE(titleBecomes(mainWindow_, "Kervio"));
  EXPECT_TRUE(closeKervio(0));
}

// ---- the list server's address ----

struct AddressCase {
  const char* name;
  const char* host;
  const char* port;
  const char* message;  // null: stored
};

const AddressCase kAddressCases[] = {
    {"Stored", "lists.example", "4242", nullptr},
    {"EmptyHost", "", "4242", "enter a server name or ip address"},
    {"PortNotANumber", "127.0.0.1", "42x", "no valid portnumber"},
};

class DiscoveryListServerAddress : public DiscoveryServerList, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(DiscoveryListServerAddress, ShowsDefaultsRelabelledAndChecksOk) {
  const AddressCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithListServer(0));
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kListServer, 0));
  HWND dialog = waitForDialog(kervio_.processId(), kListServerTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no dialog \"set list server...\"";
  EXPECT_EQ(windowText(GetDlgItem(dialog, kAddressLabel)), "Server:");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPasswordLabel)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPasswordEdit)));
  EXPECT_EQ(windowText(GetDlgItem(dialog, kHostEdit)), "0.0.0.0");
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), "32002");

  ASSERT_TRUE(SetWindowTextA(GetDlgItem(dialog, kHostEdit), c.host));
  ASSERT_TRUE(SetWindowTextA(GetDlgItem(dialog, kPortEdit), c.port));
  ASSERT_TRUE(postCommand(dialog, IDOK));
  if (c.message) {
    EXPECT_EQ(dismissMessageBox(), c.message);
  }
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));

  std::string host;
  DWORD port = 0;
  if (c.message) {
    EXPECT_FALSE(readKervioString("ListServer", host));
    EXPECT_FALSE(readKervioDword("ListPort", port));
  } else {
    EXPECT_TRUE(readKervioString("ListServer", host));
    EXPECT_EQ(host, c.host);
    EXPECT_TRUE(readKervioDword("ListPort", port));
    EXPECT_EQ(port, 4242u);
    // Opened again, the dialog shows what is stored.
    ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kListServer, 0));
    dialog = waitForDialog(kervio_.processId(), kListServerTitle, kWindowWaitMs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(windowText(GetDlgItem(dialog, kHostEdit)), c.host);
    EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), "4242");
    ASSERT_TRUE(postCommand(dialog, IDCANCEL));
    EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  }
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryListServerAddress, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });


// A list server that takes the request and never answers: the query waits its 5 s for the answer,
// and the main window answers a message sent every 100 ms all the while; then the message as before.
TEST_F(DiscoveryServerList, TheWindowAnswersWhileTheListServerIsSilent) {
  const unsigned port = discoveryPort("silentlist");
  ASSERT_NE(port, 0u) << "no fixtures\\discovery\\silentlist.port (run through tests/e2e/run.sh)";
  ASSERT_NO_FATAL_FAILURE(startWithListServer(port));
  ASSERT_TRUE(PostMessageA(mainWindow_, WM_COMMAND, command::kServerlist, 0));
  bool told = false;
  const AnswerProbes seen = probeAnswers(
      mainWindow_, [&] { return findTopLevel(kervio_.processId(), "#32770", "Kervio") != nullptr; }, kWindowWaitMs,
      &told);
  EXPECT_TRUE(told) << "no message after the answer ran out";
  EXPECT_GE(seen.probes, 10) << "the wait was not probed";
  EXPECT_EQ(seen.unanswered, 0) << "of " << seen.probes << " probes, the first " << seen.firstUnansweredAtMs
                                << " ms after the command";
  EXPECT_EQ(dismissMessageBox(), "communication to list server failed");
  // The dialog stays open with an empty list.
  HWND dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    dialog = findTopLevel(kervio_.processId(), "#32770", kServerDialogTitle);
    return dialog && GetDlgItem(dialog, kServerList);
  }));
  EXPECT_EQ(listViewRowCount(GetDlgItem(dialog, kServerList)), 0);
  postCommand(dialog, IDCANCEL);
  EXPECT_TRUE(waitForWindowGone(dialog, kShortWaitMs));
}

}  // namespace
