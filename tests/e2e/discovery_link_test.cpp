// The "kervo" link scheme: its keys under HKEY_CLASSES_ROOT and the user's own classes after a
// start, a link handed to the shell as a browser does, and a link on the command line (given
// exactly, through CreateProcess) that connects, opens the connect dialog, is refused with
// "invalid URL" or is ignored.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "driver/discovery_servers.h"
#include "driver/kervio_fixture.h"
#include "driver/options.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"

namespace {

// Control ids of the connect dialog's address, port and password edits.
constexpr int kAddressEdit = 1000;
constexpr int kPortEdit = 1001;
constexpr int kPasswordEdit = 1002;

// The user's own classes, where the scheme is written for a user without administrator rights.
constexpr char kUserClasses[] = "Software\\Classes\\";

// A REG_SZ value under HKEY_CLASSES_ROOT, or another root (null name: the default value); false
// when missing.
bool readClassesString(const char* key, const char* name, std::string& value, HKEY root = HKEY_CLASSES_ROOT,
                       const std::string& prefix = "") {
  // The size passed is one less than the zeroed buffer, so its last byte stays 0 and strnlen
  // always finds an end.
  char data[2048] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  // Any type is read, so a value of the wrong type is refused by the check below rather than by
  // the call.
  if (RegGetValueA(root, (prefix + key).c_str(), name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
    return false;
  // Only REG_SZ counts; an expandable string or any other type reads as missing.
  if (type != REG_SZ) return false;
  value.assign(data, strnlen(data, sizeof data));
  return true;
}

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  // Paths can differ only in the case of their letters, so the sizes are compared first and then
  // the text without case.
  return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

class DiscoveryLink : public KervioTest {
 protected:
  // The fixtures' Zem folder holds the race server's track, so a join shows no track message.
  void startWithLink(const std::string& link) {
    // The Zem folder is stored before the start, so the program finds the fixture tracks from its
    // first moment.
    ASSERT_TRUE(setKervioString("Path2Zem", fixtureZemFolder()));
    ASSERT_TRUE(startKervio(link));
  }
  static std::string raceServerLink(const std::string& tail) {
    // The link is wrapped in quotes as the registered command passes %1; the port is the fixture
    // race server's.
    return "\"kervo://127.0.0.1:" + std::to_string(discoveryPort("raceserver")) + tail + "\"";
  }
};

TEST_F(DiscoveryLink, StartRegistersTheSchemeForThisProgram) {
  // The key is removed first, so the test sees the start write it and not a key left by an earlier
  // run.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "Kervo");
  std::string ignored;
  // If the key could not be deleted, the test stops here rather than pass on an old key.
  ASSERT_FALSE(readClassesString("Kervo", nullptr, ignored)) << "HKCR\\Kervo is still there";
  ASSERT_NO_FATAL_FAILURE(startWithLink(""));
  std::string protocol;
  ASSERT_TRUE(waitFor([&] { return readClassesString("Kervo", "URL Protocol", protocol); }, kWindowWaitMs))
      << "no \"URL Protocol\" under HKCR\\Kervo";
  // The URL Protocol value must exist and be empty; its presence marks the key as a link scheme.
  EXPECT_EQ(protocol, "");
  std::string description, icon, command;
  EXPECT_TRUE(readClassesString("Kervo", nullptr, description));
  EXPECT_EQ(description, "URL:Kervio Protocol");
  const std::string& program = e2eOptions().kervioPath;
  EXPECT_TRUE(readClassesString("Kervo\\DefaultIcon", nullptr, icon));
  EXPECT_TRUE(sameTextIgnoringCase(icon, program)) << icon;
  EXPECT_TRUE(readClassesString("Kervo\\shell\\open\\command", nullptr, command));
  // Both the program and %1 are quoted, so a path or link with spaces stays one argument each.
  EXPECT_TRUE(sameTextIgnoringCase(command, "\"" + program + "\" \"%1\"")) << command;
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryLink, StartRegistersTheSchemeForTheUserToo) {
  // Under HKEY_CURRENT_USER the classes live beneath Software\Classes, which is why the prefix is
  // passed to every read.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\Kervo");
  std::string ignored;
  ASSERT_FALSE(readClassesString("Kervo", nullptr, ignored, HKEY_CURRENT_USER, kUserClasses));
  ASSERT_NO_FATAL_FAILURE(startWithLink(""));
  std::string protocol;
  ASSERT_TRUE(waitFor([&] { return readClassesString("Kervo", "URL Protocol", protocol, HKEY_CURRENT_USER, kUserClasses); },
                      kWindowWaitMs))
      << "no \"URL Protocol\" under HKCU\\Software\\Classes\\Kervo";
  EXPECT_EQ(protocol, "");
  std::string description, icon, command;
  EXPECT_TRUE(readClassesString("Kervo", nullptr, description, HKEY_CURRENT_USER, kUserClasses));
  EXPECT_EQ(description, "URL:Kervio Protocol");
  const std::string& program = e2eOptions().kervioPath;
  EXPECT_TRUE(readClassesString("Kervo\\DefaultIcon", nullptr, icon, HKEY_CURRENT_USER, kUserClasses));
  EXPECT_TRUE(sameTextIgnoringCase(icon, program)) << icon;
  EXPECT_TRUE(readClassesString("Kervo\\shell\\open\\command", nullptr, command, HKEY_CURRENT_USER, kUserClasses));
  EXPECT_TRUE(sameTextIgnoringCase(command, "\"" + program + "\" \"%1\"")) << command;
  EXPECT_TRUE(closeKervio(0));
}

// A browser hands a link to the shell, which finds the program through the registered scheme and
// starts it with the link on its command line.
TEST_F(DiscoveryLink, LinkOpenedThroughTheShellConnects) {
  // The port comes from a file the fixture servers write; 0 means they are not running.
  ASSERT_NE(discoveryPort("raceserver"), 0u) << "no fixtures\\discovery\\raceserver.port (run through run.sh)";
  ASSERT_NO_FATAL_FAILURE(startWithLink(""));  // registers the scheme
  std::string protocol;
  ASSERT_TRUE(waitFor([&] { return readClassesString("Kervo", "URL Protocol", protocol); }, kWindowWaitMs));
  // The first instance is closed, so the process the shell starts is the one the checks look at.
  ASSERT_TRUE(closeKervio(0));

  const std::string link = "kervo://127.0.0.1:" + std::to_string(discoveryPort("raceserver")) + "/pw=" +
                           kDiscoRacePassword;
  SHELLEXECUTEINFOA shell{};
  shell.cbSize = sizeof shell;
  // NOCLOSEPROCESS returns the started process's handle; NO_UI keeps a failure from opening an
  // error box that would block the test.
  shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  shell.lpVerb = "open";
  shell.lpFile = link.c_str();
  shell.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExA(&shell)) << "the shell did not open " << link << ": " << GetLastError();
  // The started process is handed to the fixture, so the main-window wait and closeKervio act on
  // it.
  ASSERT_TRUE(kervio_.adopt(shell.hProcess)) << "the shell started no process for " << link;
  mainWindow_ = kervio_.waitForMainWindow(kWindowWaitMs);
  ASSERT_NE(mainWindow_, nullptr) << "no main window after the shell opened " << link;
  EXPECT_TRUE(titleBecomes(mainWindow_, std::string("Kervio - ") + kDiscoRaceName));
  // Any dialog, such as a password prompt or a track message, fails the test.
  for (HWND dialog : dialogs(kervio_.processId())) ADD_FAILURE() << "a dialog opened: " << describeWindowTree(dialog);
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryLink, WithPasswordConnectsWithoutDialogOrHistory) {
  ASSERT_NE(discoveryPort("raceserver"), 0u) << "no fixtures\\discovery\\raceserver.port (run through run.sh)";
  ASSERT_NO_FATAL_FAILURE(startWithLink(raceServerLink(std::string("/pw=") + kDiscoRacePassword)));
  EXPECT_TRUE(titleBecomes(mainWindow_, std::string("Kervio - ") + kDiscoRaceName));
  for (HWND dialog : dialogs(kervio_.processId())) ADD_FAILURE() << "a dialog opened: " << describeWindowTree(dialog);
  std::string history;
  // The value must not exist at all: joining through a link adds nothing to the server history.
  EXPECT_FALSE(readKervioString("ServerHistory", history)) << "a link entered the history";
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryLink, EndingInSlashOpensTheConnectDialogOnTheServer) {
  // The address is only shown in the dialog, which is cancelled before any join.
  ASSERT_NO_FATAL_FAILURE(startWithLink("\"kervo://10.0.0.1:32001/\""));
  HWND dialog = waitForDialog(kervio_.processId(), kServerDialogTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no connect dialog";
  EXPECT_EQ(windowText(GetDlgItem(dialog, kAddressEdit)), "10.0.0.1");
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), "32001");
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPasswordEdit)), "");
  ASSERT_TRUE(postCommand(dialog, IDCANCEL));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  // After the cancel the title stays plain, showing that nothing was joined.
  EXPECT_TRUE(titleBecomes(mainWindow_, "Kervio"));
  EXPECT_TRUE(closeKervio(0));
}

TEST_F(DiscoveryLink, EndingInSlashThenOkJoinsWithoutHistory) {
  const unsigned port = discoveryPort("raceserver");
  ASSERT_NE(port, 0u);
  ASSERT_NO_FATAL_FAILURE(startWithLink(raceServerLink("/")));
  HWND dialog = waitForDialog(kervio_.processId(), kServerDialogTitle, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no connect dialog";
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), std::to_string(port));
  // The link carries no password, so it is typed into the dialog before OK.
  ASSERT_TRUE(SetWindowTextA(GetDlgItem(dialog, kPasswordEdit), kDiscoRacePassword));
  ASSERT_TRUE(postCommand(dialog, IDOK));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs));
  EXPECT_TRUE(titleBecomes(mainWindow_, std::string("Kervio - ") + kDiscoRaceName));
  std::string history;
  EXPECT_FALSE(readKervioString("ServerHistory", history)) << "a link entered the history";
  EXPECT_TRUE(closeKervio(0));
}

struct InvalidCase {
  const char* name;
  const char* commandLine;
};

// Each link is refused: no closing slash, a host name instead of an address, and a port with a
// leading zero.
const InvalidCase kInvalidLinks[] = {
    {"WithoutFinalSlash", "\"kervo://10.0.0.1:32001\""},
    {"HostName", "\"kervo://localhost:32001/\""},
    {"PortWithLeadingZero", "\"kervo://10.0.0.1:032001/\""},
};

class DiscoveryInvalidLink : public DiscoveryLink, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(DiscoveryInvalidLink, ShowsInvalidUrl) {
  ASSERT_NO_FATAL_FAILURE(startWithLink(GetParam().commandLine));
  HWND box = waitForMessageBox(kervio_.processId(), kWindowWaitMs);
  ASSERT_NE(box, nullptr) << "no message box";
  // The message text must match exactly, and the main window must own the box.
  EXPECT_EQ(messageBoxText(box), "invalid URL");
  EXPECT_EQ(GetWindow(box, GW_OWNER), mainWindow_);
  ASSERT_TRUE(postCommand(box, IDOK));
  EXPECT_TRUE(waitForWindowGone(box, kShortWaitMs));
  // For half a second after the box closes, no dialog may open.
  EXPECT_TRUE(holdsFor([&] { return dialogs(kervio_.processId()).empty(); }, 500)) << "a dialog opened";
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryInvalidLink, ::testing::ValuesIn(kInvalidLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// The scheme counts only in lower case, and a replay path on the command line opens nothing
// either.
const InvalidCase kIgnoredCommandLines[] = {
    {"SchemeInCapitals", "\"KERVO://10.0.0.1:32001/\""},
    {"ReplayPath", "\"C:\\races\\sunday.rpy\""},
};

class DiscoveryIgnoredCommandLine : public DiscoveryLink, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(DiscoveryIgnoredCommandLine, OpensNothing) {
  ASSERT_NO_FATAL_FAILURE(startWithLink(GetParam().commandLine));
  // A second and a half with no window shows the command line was ignored, not just slow to act.
  EXPECT_TRUE(holdsFor([&] { return dialogs(kervio_.processId()).empty(); }, 1500)) << "a dialog or message opened";
  EXPECT_TRUE(titleBecomes(mainWindow_, "Kervio"));
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryIgnoredCommandLine, ::testing::ValuesIn(kIgnoredCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
