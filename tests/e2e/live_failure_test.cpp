// Joining a server that cannot be watched: each failure shows its one message box, owned by the
// main window; a server that never answers shows none. Input the connect dialog cannot use is
// refused in a message box owned by the dialog, and nothing is joined.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver/connect_dialog.h"
#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/registry.h"
#include "driver/windows.h"

namespace {

struct FailureCase {
  const char* name;
  const char* server;  // a kind of tests/e2e/race_servers.sh
  const char* password;
  const char* message;
};

const FailureCase kFailures[] = {
    {"WrongPassword", "locked", "", "wrong password"},
    {"TooManyClients", "full", "", "number of clients exceeded"},
    {"NothingListens", "refused", "", "connection failed"},
    {"TrackNotInstalled", "notrack", "", "not able to load track (nosuchtrack), maybe not installed?"},
    {"ServerEndsTheRace", "closing", "", "connection closed"},
};

class LiveFailure : public LiveTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LiveFailure, ShowsItsOneMessage) {
  const FailureCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo(c.server, c.password));
  EXPECT_TRUE(dismissOnlyMessage(c.message));
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(LiveFailure, LiveFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

using LiveSilentServer = LiveTest;

// The server takes the login and never sends a byte: no message, and the program still ends at once.
TEST_F(LiveSilentServer, ShowsNoMessage) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("silent"));
  EXPECT_TRUE(noMessageFor(5000));
  EXPECT_TRUE(closeKervio(0));
}

struct InputCase {
  const char* name;
  const char* address;
  const char* port;
  const char* message;
};

const InputCase kInputs[] = {
    {"EmptyAddress", "", "32001", "enter an ip address"},
    {"NotAnAddress", "not an address", "32001", "no valid ip address"},
    {"BroadcastAddress", "255.255.255.255", "32001", "no valid ip address"},
    {"PortNotANumber", "127.0.0.1", "port", "no valid portnumber"},
};

class LiveConnectInput : public LiveTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(LiveConnectInput, IsRefusedAndJoinsNothing) {
  const InputCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  HWND dialog = openConnectDialog(kervio_.processId(), mainWindow_, command::kConnect, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), mainWindow_);
  EXPECT_EQ(windowText(GetDlgItem(dialog, kAddressEdit)), "0.0.0.0");
  EXPECT_EQ(windowText(GetDlgItem(dialog, kPortEdit)), "32001");
  std::string failure;
  ASSERT_TRUE(fillConnectDialog(dialog, c.address, c.port, "", &failure)) << failure;
  EXPECT_TRUE(dismissOnlyMessage(c.message, dialog, 0));
  EXPECT_TRUE(waitForWindowGone(dialog, kWindowWaitMs)) << "the dialog stays after the message";
  EXPECT_TRUE(noMessageFor(1000));
  EXPECT_EQ(windowText(mainWindow_), "Kervio");
  std::string stored;
  EXPECT_FALSE(readKervioString("IPaddress", stored)) << "the address was stored: " << stored;
  Image map;
  const bool empty = waitFor(
      [&] { return captureMapArea(map) && shareOfColour(map, GetSysColor(COLOR_WINDOW)) > 0.99; }, kShortWaitMs, 200);
  if (!empty) saveScreenshot(std::string("live_input_") + c.name + ".png", map);
  EXPECT_TRUE(empty) << "the map area shows something: " << shareOfColour(map, GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(closeKervio(0));
}

INSTANTIATE_TEST_SUITE_P(LiveConnectInput, LiveConnectInput, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
