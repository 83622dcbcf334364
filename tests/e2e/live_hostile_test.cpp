// Hostile race servers on 127.0.0.1, joined through the connect dialog: one byte a second, 10 MB of
// junk, a Status code without a message, a frame that claims more than is sent, a reset inside a
// frame, a flood of chat frames, and the program closed while it connects or before the login is
// answered. Whatever the server does, the program keeps running, its window answers, it shows at
// most the one message of its status, and it ends when closed: a receive thread that does not end
// would hold it for the teardown's 20 seconds.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <set>
#include <string>

#include "driver/connect_dialog.h"
#include "driver/image.h"
#include "driver/live_test.h"
#include "driver/poll.h"
#include "driver/threads.h"
#include "driver/windows.h"

namespace {

constexpr unsigned kAnswerMs = 5000;     // the longest the main window may take to answer a message
constexpr unsigned kWatchMs = 4000;      // how long a hostile stream is watched
constexpr unsigned kEndBoundMs = 12000;  // well below the teardown's 20 s wait for the receive thread
constexpr unsigned kConnectWaitMs = 6000;  // the longest joining blocks the window thread

class LiveHostile : public LiveTest {
 protected:
  // The window thread takes and answers a message within kAnswerMs: it is not stuck.
  bool answers() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(mainWindow_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &result) != 0;
  }

  // For `ms`: the program runs, its main window answers, and no message box shows.
  ::testing::AssertionResult runsAndAnswers(unsigned ms) {
    std::string why;
    const bool held = holdsFor(
        [&] {
          if (!kervio_.running()) why = "the program ended";
          else if (!answers()) why = "the main window does not answer";
          else if (HWND box = findTopLevel(kervio_.processId(), "#32770", "Kervio"))
            why = "a message box \"" + messageBoxText(box) + "\" showed up";
          else return true;
          return false;
        },
        ms, 250);
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }

  // Closes the main window (WM_CLOSE, as the close box does) and waits until the program has ended,
  // at most `boundMs`, counting the message boxes that show on the way; exit code 0.
  ::testing::AssertionResult endsWhenClosed(unsigned boundMs, size_t maxMessages = 0) {
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    std::set<HWND> boxes;
    const bool ended = waitFor(
        [&] {
          if (HWND box = findTopLevel(kervio_.processId(), "#32770", "Kervio")) boxes.insert(box);
          return !kervio_.running();
        },
        boundMs, 50);
    if (!ended) return ::testing::AssertionFailure() << "the program did not end within " << boundMs << " ms";
    DWORD code = 1;
    kervio_.waitForExit(0, &code);
    if (code != 0) return ::testing::AssertionFailure() << "exit code " << code;
    if (boxes.size() > maxMessages)
      return ::testing::AssertionFailure() << boxes.size() << " message boxes while ending";
    return ::testing::AssertionSuccess();
  }
};

struct HostileCase {
  const char* name;
  const char* server;   // a kind of tests/e2e/race_servers.sh
  const char* title;    // the main window's title while the stream is watched
  const char* message;  // the one message the connection ends with; none if null
  enum { Hidden, Shown, NotLooked } titleLine;  // the session's title line ("Server: ...") on a map
                                                // without a track; NotLooked where a track is drawn
};

const HostileCase kHostile[] = {
    // The server's name is not whole after a few seconds of single bytes: the title stays.
    {"OneByteASecond", "slow", "Kervio", nullptr, HostileCase::Shown},
    // No frame hides in the junk: nothing is named, nothing is shown.
    {"TenMegabytesOfJunk", "junk", "Kervio", nullptr, HostileCase::Shown},
    // A Status code that the program has no message for: none, and the map loses its title line.
    {"StatusOutsideTheKnownCodes", "status4", "Kervio", nullptr, HostileCase::Hidden},
    // After the greeting a frame that never completes; the connection stays open.
    {"OverlongFrameOnAnOpenConnection", "overlong", "Kervio - E2E Overlong", nullptr, HostileCase::NotLooked},
    {"OverlongFrameThenTheServerCloses", "overlongclose", "Kervio - E2E Overlong", "connection closed",
     HostileCase::NotLooked},
    {"ResetInsideAFrame", "reset", "Kervio - E2E Reset", "connection closed", HostileCase::NotLooked},
};

class LiveHostileStream : public LiveHostile, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(LiveHostileStream, KeepsTheProgramAnsweringAndEndsWhenClosed) {
  const HostileCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo(c.server));
  if (std::string(c.title) != "Kervio") {
    EXPECT_TRUE(waitForTitle(c.title));
  }
  if (c.message) {
    EXPECT_TRUE(dismissOnlyMessage(c.message));
  }
  EXPECT_TRUE(runsAndAnswers(kWatchMs));
  EXPECT_EQ(windowText(mainWindow_), c.title);

  // The title line: black text at the top of a map that has no track to draw.
  if (c.titleLine != HostileCase::NotLooked) {
    Image map;
    const auto lineShows = [&] {
      return captureMapArea(map) && shareOfColour(cropImage(map, 0, 0, map.width, 16), RGB(0, 0, 0)) > 0.005;
    };
    const bool shown = c.titleLine == HostileCase::Shown;
    const bool asExpected = shown ? waitFor(lineShows, kShortWaitMs, 200) : !lineShows();
    if (!asExpected) saveScreenshot(std::string("live_hostile_") + c.name + ".png", map);
    EXPECT_TRUE(asExpected) << (shown ? "no title line" : "a title line") << " on the map";
  }

  EXPECT_TRUE(endsWhenClosed(kEndBoundMs));
}

INSTANTIATE_TEST_SUITE_P(LiveHostile, LiveHostileStream, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// 10,000 chat frames as fast as the socket takes them: the receive thread hands them over as fast
// as it may, and the window thread keeps ticking (the chat window changes only when the tick takes
// a line) and answering; the program is closed in the middle of the flood.
TEST_F(LiveHostile, AFloodKeepsTheTimerTickingAndTheWindowAnswering) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("flood"));
  ASSERT_TRUE(waitForTitle("Kervio - E2E Flood"));
  ASSERT_TRUE(postCommand(mainWindow_, command::kChatWindow));
  HWND chat = waitForTopLevel(kervio_.processId(), kChatWindowClass, nullptr, kWindowWaitMs);
  ASSERT_NE(chat, nullptr) << "no chat window";

  Image previous, now;
  ASSERT_TRUE(captureClientArea(chat, previous));
  int changes = 0;
  std::string why;
  waitFor(
      [&] {
        if (!answers()) why = "the main window does not answer";
        else if (findTopLevel(kervio_.processId(), "#32770", "Kervio")) why = "a message box showed up";
        if (!why.empty()) return true;
        if (captureClientArea(chat, now) && !sameImage(now, previous)) {
          ++changes;
          previous = now;
        }
        return changes >= 5;
      },
      kWindowWaitMs, 300);
  saveScreenshot("live_hostile_flood_chat.png", previous);
  EXPECT_TRUE(why.empty()) << why;
  EXPECT_GE(changes, 5) << "the chat window stopped changing during the flood";
  EXPECT_TRUE(endsWhenClosed(kEndBoundMs));
}

// Joining another server in the middle of a flood ends the flooded session: its receive thread is
// gone afterwards (not let go to run on), as is the thread of the refused join that follows.
TEST_F(LiveHostile, JoiningAnotherServerDuringAFloodEndsItsReceiveThread) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_TRUE(answers());
  const DWORD pid = kervio_.processId();
  const int before = threadCount(pid);
  ASSERT_GT(before, 0) << "no thread list of the program";
  ASSERT_NO_FATAL_FAILURE(connectTo("flood"));
  ASSERT_TRUE(waitForTitle("Kervio - E2E Flood"));
  int during = 0;
  EXPECT_TRUE(waitFor([&] { return (during = threadCount(pid)) > before; }, kShortWaitMs))
      << "no receive thread: " << during << " threads, " << before << " before joining";

  ASSERT_NO_FATAL_FAILURE(connectTo("refused"));
  EXPECT_TRUE(dismissOnlyMessage("connection failed"));
  int after = 0;
  EXPECT_TRUE(waitFor([&] { return (after = threadCount(pid)) == before; }, kShortWaitMs))
      << after << " threads after the flooded session was replaced, " << before << " before joining";
  EXPECT_TRUE(endsWhenClosed(kEndBoundMs));
}

// The main window is closed while the live tick's message box is still open: the box goes with its
// owner, the session is deleted only after the tick that showed the box has returned, and the
// program ends.
TEST_F(LiveHostile, ClosedWhileTheConnectionsMessageShows) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("reset"));
  HWND box = waitForMessageBox(kervio_.processId(), kWindowWaitMs);
  ASSERT_NE(box, nullptr) << "no message after the reset";
  EXPECT_TRUE(waitFor([&] { return messageBoxText(box) == "connection closed"; }, kShortWaitMs))
      << messageBoxText(box);
  EXPECT_TRUE(endsWhenClosed(kEndBoundMs, 1));
}

struct EarlyCloseCase {
  const char* name;
  const char* server;
};

// Closed right after OK: "stalled" never answers the connect, so the window thread is still waiting
// for it when the close comes; "silent" takes the login and never answers it.
const EarlyCloseCase kEarlyCloses[] = {
    {"WhileConnecting", "stalled"},
    {"BeforeTheLoginIsAnswered", "silent"},
};

class LiveHostileEarlyClose : public LiveHostile, public ::testing::WithParamInterface<EarlyCloseCase> {};

TEST_P(LiveHostileEarlyClose, EndsInItsBoundWithOneMessageAtMost) {
  const EarlyCloseCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo(c.server));
  // A failed connect may show "connection failed" before the close is taken: one box at most.
  EXPECT_TRUE(endsWhenClosed(kConnectWaitMs + kEndBoundMs, 1));
}

INSTANTIATE_TEST_SUITE_P(LiveHostile, LiveHostileEarlyClose, ::testing::ValuesIn(kEarlyCloses),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that never answers the connect: the window thread waits its 6 s for the connection, and
// the main window answers a message sent every 100 ms all the while, as Windows requires of a window
// that is not to be taken for hung; then "connection failed" as before.
TEST_F(LiveHostile, TheWindowAnswersWhileTheConnectIsUnanswered) {
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  ASSERT_NO_FATAL_FAILURE(connectTo("stalled"));
  // This probing counts from the first answer after the dialog; LiveHostileJoinWatch below watches
  // from before OK, through the dialog's end.
  ASSERT_TRUE(waitFor([&] { return answers(); }, kConnectWaitMs)) << "no answer while connecting";
  bool failed = false;
  const AnswerProbes seen = probeAnswers(
      mainWindow_, [&] { return findTopLevel(kervio_.processId(), "#32770", "Kervio") != nullptr; },
      kConnectWaitMs + kEndBoundMs, &failed);
  EXPECT_TRUE(failed) << "no message after the connect ran out";
  EXPECT_GE(seen.probes, 10) << "the wait was not probed";
  EXPECT_EQ(seen.unanswered, 0) << "of " << seen.probes << " probes, the first " << seen.firstUnansweredAtMs
                                << " ms after the first answer, given up after " << seen.firstUnansweredTookMs << " ms";
  EXPECT_TRUE(dismissOnlyMessage("connection failed"));
  EXPECT_TRUE(endsWhenClosed(kEndBoundMs));
}


// Joining, watched from before OK: a thread of the driver sends the main window a message every
// 100 ms from the moment the connect dialog is filled in until the join is over (the chat window's
// button enabled, then the server's name in the title or the connection's message) and two seconds
// of the live tick after it. No answer may take longer than kJoinAnswerBoundMs: Windows would
// count a window that does not look at its messages for 5 s as hung, and a freeze of a second or
// two before the connection's wait is what this catches; a busy machine's scheduling is far below.
constexpr unsigned kJoinAnswerBoundMs = 1000;
constexpr unsigned kJoinTailMs = 2000;  // the first ticks after joining (track, drivers, names)

struct JoinCase {
  const char* name;
  const char* server;
  const char* title;    // the title the join ends with; none if null
  const char* message;  // the message the join ends with; none if null
};

const JoinCase kJoins[] = {
    {"ServerThatAnswers", "race", "Kervio - E2E Race", nullptr},
    {"ServerThatNeverAnswers", "silent", nullptr, nullptr},
    {"ServerThatNeverAccepts", "stalled", nullptr, "connection failed"},
};

class LiveHostileJoinWatch : public LiveHostile, public ::testing::WithParamInterface<JoinCase> {
 protected:
  // The chat window's toolbar button, which the session enables once the wait for the connection
  // has ended; false also while the window does not answer.
  bool chatButtonEnabled() {
    HWND toolbar = GetDlgItem(mainWindow_, kToolbarId);
    DWORD_PTR enabled = 0;
    return toolbar &&
           SendMessageTimeoutA(toolbar, TB_ISBUTTONENABLED, command::kChatWindow, 0, SMTO_NORMAL, 200, &enabled) &&
           enabled != 0;
  }
};

TEST_P(LiveHostileJoinWatch, TheWindowAnswersFromOkUntilTheJoinIsOver) {
  const JoinCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithFixtureZem());
  const int port = serverPort(c.server);
  ASSERT_NE(port, 0);
  HWND dialog = openConnectDialog(kervio_.processId(), mainWindow_, command::kConnect, kWindowWaitMs);
  ASSERT_NE(dialog, nullptr) << "no connect dialog";
  ASSERT_FALSE(chatButtonEnabled()) << "the chat window's button is enabled before joining";

  AnswerWatch watch(mainWindow_);
  std::string failure;
  const bool filled = fillConnectDialog(dialog, kLoopback, std::to_string(port), "", &failure);
  const bool closed = filled && waitForWindowGone(dialog, kWindowWaitMs);
  const bool joined = closed && waitFor(
                                    [&] {
                                      if (!chatButtonEnabled()) return false;
                                      if (c.title && windowText(mainWindow_) != c.title) return false;
                                      if (c.message && !findTopLevel(kervio_.processId(), "#32770", "Kervio"))
                                        return false;
                                      return true;
                                    },
                                    kConnectWaitMs + kWindowWaitMs, 50);
  if (joined) Sleep(kJoinTailMs);  // the watch goes on probing meanwhile
  const AnswerTimes times = watch.stop();
  std::printf("[ join watch ] %s: %d probes, longest answer %u ms, %u ms after the watch began\n", c.name,
              times.probes, times.longestMs, times.longestAtMs);
  ASSERT_TRUE(filled) << failure;
  ASSERT_TRUE(closed) << "the connect dialog stays after OK";
  EXPECT_TRUE(joined) << "the join did not end: title \"" << windowText(mainWindow_) << "\"";
  EXPECT_GE(times.probes, 10) << "the join was not probed";
  EXPECT_EQ(times.unanswered, 0) << times.unanswered << " probes unanswered after " << kWatchGiveUpMs << " ms";
  EXPECT_LE(times.longestMs, kJoinAnswerBoundMs)
      << "the main window took " << times.longestMs << " ms to answer a probe sent " << times.longestAtMs
      << " ms after the watch began";
  if (c.message) {
    EXPECT_TRUE(dismissOnlyMessage(c.message));
  }
  EXPECT_TRUE(endsWhenClosed(kEndBoundMs));
}

INSTANTIATE_TEST_SUITE_P(LiveHostile, LiveHostileJoinWatch, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
