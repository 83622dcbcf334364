// The live tick's steps on an idle session (no connection; frames are dispatched into its inbox as
// the receive thread would), the map overlay and the standings hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "platform/null_net.h"
#include "writers/live_frames.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {

using live::Bytes;
using live::operator+;

// Each test has an idle session built on NullNet, so no thread receives anything. Frames go
// straight into the session's inbox through dispatchFrame and take effect on the next liveTick. A
// temporary folder holds one installed track, and the online delay starts at 2000 ms.
class LiveTick : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty return means the track was installed; any other text fails the setup and is shown.
    ASSERT_EQ(fixture::installOvalTrack(folder.path(), "ring", "Ring Road"), "");
    session = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 12345, ""});
  }
  void send(uint8_t type, const Bytes& payload) {
    const Bytes f = live::frame(type, payload);
    // The frame is stamped with the FakeClock's current tick as its arrival time; the size is cast
    // to uint16_t, so test frames must stay under 65536 bytes.
    dispatchFrame(session->inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs());
  }
  std::vector<std::string> chatLines() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < session->chatLines.count(); ++i) out.emplace_back(session->chatLines.line(i));
    return out;
  }
  std::vector<std::string> texts(const RecordingSurface& s) const {
    std::vector<std::string> out;
    for (const auto& c : s.calls)
      if (c.kind == SurfaceCall::Text) out.push_back(c.text);
    return out;
  }

  fixture::TempFolder folder{"live_tick"};
  // The folder is declared first, so its path exists before the environment takes a pointer to
  // this string.
  std::string zemFolder = folder.path().string();
  NullNet net;
  FakeClock clock{5000};
  RecordingHost host;
  std::atomic<int32_t> delay{2000};
  LiveEnvironment env{net, clock, host, zemFolder.c_str(), delay};
  std::unique_ptr<LiveSession> session;
};

TEST_F(LiveTick, AnIdleSessionStartsWithPlaceholderDriversAndTheAddressAsName) {
  EXPECT_FALSE(session->hasReceiveThread());
  EXPECT_STREQ(session->serverName(), "127.0.0.1:12345");
  // Every slot has a placeholder driver that carries its own slot number and car type 6.
  for (int slot = 0; slot < kSlots; ++slot) {
    ASSERT_TRUE(session->drivers[slot]);
    EXPECT_STREQ(session->drivers[slot]->displayName, "-.unknown.-");
    EXPECT_EQ(session->drivers[slot]->entry.slot, uint32_t(slot));
    EXPECT_EQ(session->drivers[slot]->entry.carType, 6u);
  }
  EXPECT_TRUE(host.waitCursor.empty()) << "no library, no connecting";
  // Even with no connection, the tick returns true.
  EXPECT_TRUE(session->liveTick());
  EXPECT_TRUE(host.messages.empty()) << "no receive thread, no outcome";
}

// Four chat frames and five ticks give three lines, with one chat redraw for each line actually
// added.
TEST_F(LiveTick, OneChatTextPerTick) {
  send(3, live::text("first"));
  send(3, {});
  send(3, live::text("second one", false));
  send(3, live::text("third"));
  for (int i = 0; i < 5; ++i) session->liveTick();
  EXPECT_EQ(chatLines(), (std::vector<std::string>{"first", "second one", "third"})) << "the empty text adds nothing";
  EXPECT_EQ(host.chatInvalidations, 3);
}

TEST_F(LiveTick, ChatTextsArrivingTogetherBecomeLinesOverSuccessiveTicks) {
  for (const char* t : {"a", "b", "c"}) send(3, live::text(t));
  // Texts that arrived together become one new line on each tick: 1, then 2, then 3.
  for (size_t tick = 1; tick <= 3; ++tick) {
    session->liveTick();
    EXPECT_EQ(session->chatLines.count(), tick);
  }
  EXPECT_EQ(chatLines(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LiveTick, DriversAndTimingInOneTickSortOnce) {
  // This first tick keeps any change made at startup out of the count taken next.
  session->liveTick();
  const int before = host.standingsInvalidations;
  send(4, live::driverItem("Jim", "Clark", 5, 3));
  send(7, live::timingRecord(3, 1, 60000, 60000));
  session->liveTick();
  // A driver item and a timing record handled in the same tick give one sort, which means one
  // standings redraw.
  EXPECT_EQ(host.standingsInvalidations - before, 1);
  EXPECT_STREQ(session->drivers[3]->displayName, "J.Clark");
  EXPECT_STREQ(session->drivers[3]->carCode, "??? ") << "no car set yet";

  session->liveTick();
  EXPECT_EQ(host.standingsInvalidations - before, 1) << "nothing new, no sort";
  send(7, live::timingRecord(3, 2, 120000, 60000));
  session->liveTick();
  EXPECT_EQ(host.standingsInvalidations - before, 2);
}

TEST_F(LiveTick, ANewTrackIsLoadedAndFittedAndTheCarSetLowerCased) {
  send(4, live::driverItem("Jim", "Clark", 0, 3));
  session->liveTick();
  send(5, live::text("ring") + live::text("LITE65"));
  session->liveTick();
  ASSERT_TRUE(session->track);
  EXPECT_TRUE(session->track->available());
  EXPECT_STREQ(session->trackName(), "ring");
  EXPECT_STREQ(session->carSet(), "lite65");
  // Once the lower-cased car set is known, car 0 of driver 3 resolves to its code.
  EXPECT_STREQ(session->drivers[3]->carCode, "BT11");
  // Loading the track clears the map once.
  EXPECT_EQ(host.mapErasures, 1);
  EXPECT_TRUE(host.messages.empty());

  // The same track again, with another car set: nothing happens.
  const Track* loaded = session->track.get();
  // A setup is judged by its track name alone, so the same name with another car set leaves the
  // track, the car set and the map as they were.
  send(5, live::text("ring") + live::text("cars67"));
  session->liveTick();
  EXPECT_EQ(session->track.get(), loaded);
  EXPECT_STREQ(session->carSet(), "lite65");
  EXPECT_EQ(host.mapErasures, 1);

  RecordingSurface surface;
  session->drawLiveOverlay(surface);
  ASSERT_FALSE(texts(surface).empty());
  // The title line uses the track's display name from the installed track, and it is the last
  // thing drawn.
  EXPECT_EQ(texts(surface).back(), "Server: 127.0.0.1:12345, Track: Ring Road");
  EXPECT_EQ(surface.calls.back().v[0], 2);
  EXPECT_EQ(surface.calls.back().v[1], 2);
}

TEST_F(LiveTick, ATrackThatIsNotInstalledIsReportedOnce) {
  send(5, live::text("nowhere") + live::text("cars67"));
  session->liveTick();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "not able to load track (nowhere), maybe not installed?");
  EXPECT_FALSE(session->track);
  EXPECT_EQ(session->status(), SessionStatus::Reported);
  // Later ticks do not repeat the report.
  for (int i = 0; i < 3; ++i) session->liveTick();
  EXPECT_EQ(host.messages.size(), 1u);
  // A setup that was still on its way when the connection was ended changes nothing.
  send(5, live::text("elsewhere") + live::text("cars67"));
  // Once the outcome has been reported, even a track that is installed is no longer loaded.
  send(5, live::text("ring") + live::text("cars67"));
  session->liveTick();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(session->track);
  RecordingSurface surface;
  session->drawLiveOverlay(surface);
  EXPECT_TRUE(texts(surface).empty()) << "no title line once an outcome was reported";
}

TEST_F(LiveTick, TheServersNameRetitlesTheWindowsAndTheTitleLine) {
  RecordingSurface before;
  session->drawLiveOverlay(before);
  // Before the server names itself, the title line shows the address and port as the server name.
  EXPECT_EQ(texts(before), std::vector<std::string>{"Server: 127.0.0.1:12345, no track loaded at the moment"});
  send(6, live::text("Sunday Cup"));
  session->liveTick();
  ASSERT_EQ(host.titles, std::vector<std::string>{"Sunday Cup"});
  ASSERT_EQ(host.historyRenames.size(), 1u);
  // The history entry is renamed by its address and port.
  EXPECT_EQ(host.historyRenames[0].ip, 0x0100007Fu);
  EXPECT_EQ(host.historyRenames[0].port, 12345);
  EXPECT_EQ(host.historyRenames[0].name, "Sunday Cup");
  RecordingSurface after;
  session->drawLiveOverlay(after);
  EXPECT_EQ(texts(after), std::vector<std::string>{"Server: Sunday Cup, no track loaded at the moment"});
  session->liveTick();
  // A tick with no new name does not retitle the windows again.
  EXPECT_EQ(host.titles.size(), 1u);
}

// Slot 0 at absolute distance steps 1..4 in the four sub-frames, sent at local time `now` with the
// server's clock 100 ms behind: the full positions are due at now + 100, +350, +600, +850.
Bytes absoluteMotion(uint32_t now) {
  return live::motionPayload(now - 100, 1, Bytes{0x80, 0, 0, 1, 0x80, 0, 0, 2, 0x80, 0, 0, 3, 0x80, 0, 0, 4});
}

TEST_F(LiveTick, CarsAppearWhenTheirSnapshotIsDueBehindTheOnlineDelay) {
  send(5, live::text("ring") + live::text("cars67"));
  session->liveTick();
  send(2, absoluteMotion(clock.tickMs()));  // first full position due at 5100, shown at 7100
  // With the clock at 5000, the four positions are due at 5100, 5350, 5600 and 5850; a 2000 ms
  // delay shows the first one at 7100, so at 7099 nothing is seen yet.
  clock.set(7099);
  session->liveTick();
  EXPECT_EQ(session->drivers[0]->seen, 0u);
  clock.set(7100);
  session->liveTick();
  EXPECT_EQ(session->drivers[0]->seen, 1u);
  // Step 1 of the distance shows as track position 1 × 512.
  EXPECT_EQ(session->drivers[0]->trackPos, 512u);
  delay = 0;  // a new delay applies on the next tick
  session->liveTick();
  // With the delay at 0 and the clock at 7100, all four positions are due, so the latest one
  // shows: 4 × 512 = 2048.
  EXPECT_EQ(session->drivers[0]->trackPos, 4u * 512);

  RecordingSurface surface;
  session->drawLiveOverlay(surface);
  const auto t = texts(surface);
  // Only slot 0 has been seen, so only its marker is labelled.
  ASSERT_EQ(t.size(), 2u) << "slot 0's marker label, then the title line";
  EXPECT_EQ(t[0], "-.unknown.-");
}

TEST_F(LiveTick, ANewTrackMakesEveryCarWaitForAnAbsolutePosition) {
  send(2, absoluteMotion(clock.tickMs()));
  // The motion state changes when the frame is dispatched, without waiting for a tick.
  ASSERT_EQ(session->motion().lastMotion(0).seen, 1u);
  const Bytes relative = live::motionPayload(clock.tickMs() - 100, 1, Bytes{0, 1, 0, 1, 0, 1, 0, 1});
  send(2, relative);
  EXPECT_EQ(session->motion().lastMotion(0).seen, 1u) << "relative codes go on from a seen car";
  send(5, live::text("ring") + live::text("cars67"));
  session->liveTick();
  send(2, relative);
  EXPECT_EQ(session->motion().lastMotion(0).seen, 0u) << "after the change of track a relative code shows nothing";
  // The same track name with another car set is not a change of track, so cars keep their seen
  // state.
  send(5, live::text("ring") + live::text("lite65"));
  session->liveTick();
  send(2, absoluteMotion(clock.tickMs()));
  send(2, relative);
  EXPECT_EQ(session->motion().lastMotion(0).seen, 1u) << "the same track again is no change";
}

TEST_F(LiveTick, StatusCodesOtherThanOkHideTheTitleLine) {
  // No tick runs between the codes, so nothing is reported and the latest code decides alone:
  // after 1 and 4 the title line is hidden, and 0 brings it back.
  for (uint8_t code : {1, 4, 0}) {
    send(0, {code});
    RecordingSurface surface;
    session->drawLiveOverlay(surface);
    EXPECT_EQ(texts(surface).size(), code == 0 ? 1u : 0u) << int(code);
  }
}

TEST_F(LiveTick, TheStandingsHookDrawsTheSessionsRaceOrder) {
  send(4, live::driverItem("Jim", "Clark", 0, 3));
  send(7, live::timingRecord(3, 1, 60000, 60000));
  session->liveTick();
  RecordingSurface fromSession, direct;
  session->drawStandings(fromSession);
  // The session's hook draws the same texts as its race order would with the session's drivers.
  session->raceOrder.drawStandings(direct, session->drivers);
  EXPECT_FALSE(texts(fromSession).empty());
  EXPECT_EQ(texts(fromSession), texts(direct));
}

}  // namespace
