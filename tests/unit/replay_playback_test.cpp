// Playback on the fake clock: frames due per tick, the four commands, the session clock records
// and the race order they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"

namespace {

using fixture::CarPosition;
using fixture::Record;
using fixture::ReplayBytes;

constexpr uint32_t kStart = 100000;

// A replay with drivers in slots 3 and 7 whose frames are given per session: `training` frames
// with a training clock and then `race` frames with a race clock, each frame also placing car 3.
struct Rig {
  explicit Rig(ReplayBytes bytes, uint32_t startTick = kStart) : clock(startTick) {
    path = folder.file("play.rpy");
    EXPECT_TRUE(fixture::writeFile(path, bytes.bytes));
    player = std::make_unique<ReplayPlayer>(path.c_str(), "", host, clock);
  }
  fixture::TempFolder folder{"replay_playback"};
  std::string path;
  RecordingHost host;
  FakeClock clock;
  std::unique_ptr<ReplayPlayer> player;
};

ReplayBytes twoDrivers() { return ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 4, 7}}); }

ReplayBytes sessions(uint32_t training, uint32_t race, uint32_t clockEvery = 1) {
  auto bytes = twoDrivers();
  bytes.frameStream();
  for (uint32_t kind = 0; kind < 2; ++kind) {
    const uint32_t frames = kind == 0 ? training : race;
    for (uint32_t f = 0; f < frames; ++f) {
      std::vector<Record> records = {fixture::positionList({{3, 100 + f, 0}})};
      if (f % clockEvery == 0) records.push_back(fixture::sessionClock(static_cast<uint8_t>(kind), f * 100 / 36));
      bytes.frame(records);
    }
  }
  return bytes;
}

struct DueCase {
  uint32_t elapsedMs;
  uint32_t position;  // frames consumed once the tick at kStart + elapsedMs has run
};

TEST(ReplayPlayback, FramesFallDueAt36PerSecondOfTickTime) {
  // 1000 / 36 = 27.8 ms per frame: nothing at 27 ms, one at 28, 36 after a second.
  const DueCase cases[] = {{0, 0}, {27, 0}, {28, 1}, {55, 1}, {56, 2}, {1000, 36}, {1010, 36}, {2000, 72}, {60000, 2160}};
  Rig rig(sessions(3000, 0));
  for (const DueCase& c : cases) {
    rig.clock.set(kStart + c.elapsedMs);
    const uint32_t before = rig.player->playbackPosition;
    EXPECT_EQ(rig.player->stepPlayback(), c.position > before) << c.elapsedMs;
    EXPECT_EQ(rig.player->playbackPosition, c.position) << c.elapsedMs;
  }
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 100u + 2159);
}

TEST(ReplayPlayback, PauseThenPlayResumesAtTheSameFrame) {
  Rig rig(sessions(2000, 0));
  rig.clock.advance(500);
  ASSERT_TRUE(rig.player->stepPlayback());
  ASSERT_EQ(rig.player->playbackPosition, 18u);
  rig.player->pause();
  EXPECT_EQ(rig.player->startTick, 0u);
  rig.clock.advance(10000);
  EXPECT_FALSE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 18u);
  rig.player->play();
  EXPECT_FALSE(rig.player->stepPlayback());  // nothing new is due at the moment of Play
  EXPECT_EQ(rig.player->playbackPosition, 18u);
  rig.clock.advance(28);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 19u);
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 100u + 18);
}

TEST(ReplayPlayback, ForwardThreeTimesGives5Then60Then5AndNeverJumps) {
  Rig rig(sessions(20000, 0));
  rig.clock.advance(1000);
  rig.player->stepPlayback();
  const int32_t expected[] = {5, 60, 5};
  for (int32_t speed : expected) {
    const uint32_t at = rig.player->playbackPosition;
    rig.player->forward();
    EXPECT_EQ(rig.player->speed, speed);
    EXPECT_FALSE(rig.player->stepPlayback());  // the position continues from where it stands
    EXPECT_EQ(rig.player->playbackPosition, at);
    rig.clock.advance(1000);
    EXPECT_TRUE(rig.player->stepPlayback());
    // A second at this speed: speed x 36 frames, one less when the start tick was rounded.
    EXPECT_GE(rig.player->playbackPosition, at + static_cast<uint32_t>(speed) * 36 - 1);
    EXPECT_LE(rig.player->playbackPosition, at + static_cast<uint32_t>(speed) * 36);
  }
  rig.player->play();
  EXPECT_EQ(rig.player->speed, 1);
}

TEST(ReplayPlayback, ForwardFromPauseStartsPlayingFast) {
  Rig rig(sessions(2000, 0));
  rig.player->pause();
  rig.player->forward();
  EXPECT_EQ(rig.player->speed, 5);
  rig.clock.advance(1000);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 180u);
}

TEST(ReplayPlayback, NextSessionRunsToTheFirstRaceFrameThenPlaysInRealTime) {
  Rig rig(sessions(500, 300));
  rig.clock.advance(100);
  rig.player->stepPlayback();
  ASSERT_EQ(rig.player->playbackPosition, 3u);
  EXPECT_EQ(rig.player->session, 0);
  rig.player->nextSession();
  EXPECT_EQ(rig.player->speed, -1);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 501u);  // frame 501 is the race's first
  EXPECT_EQ(rig.player->session, 1);
  EXPECT_EQ(rig.player->speed, 1);
  EXPECT_EQ(rig.player->raceOrder.mode, 1);
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 100u);  // the race frame's position is read too
  EXPECT_FALSE(rig.player->stepPlayback());
  rig.clock.advance(1000);
  rig.player->stepPlayback();
  EXPECT_GE(rig.player->playbackPosition, 501u + 35);
  EXPECT_LE(rig.player->playbackPosition, 501u + 36);
}

TEST(ReplayPlayback, NextSessionInTheLastSessionRunsToTheEndAndStaysThere) {
  Rig rig(sessions(200, 300));
  rig.player->nextSession();
  rig.player->stepPlayback();
  ASSERT_EQ(rig.player->session, 1);
  ASSERT_EQ(rig.player->playbackPosition, 201u);
  rig.player->nextSession();
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 501u);  // 500 frames and the read that met the end
  EXPECT_EQ(rig.player->speed, -1);
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_TRUE(rig.player->stepPlayback());
    EXPECT_EQ(rig.player->playbackPosition, 502u + tick);
    EXPECT_EQ(rig.player->drivers[3]->seen, 0u);
  }
  EXPECT_EQ(rig.player->speed, -1);
}

TEST(ReplayPlayback, NextSessionWithoutClockRecordsLooks1000FramesAheadPerTick) {
  Rig rig(sessions(2500, 0, 100000));  // one clock record, in the first frame
  rig.player->nextSession();
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 1000u);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 2000u);
}

TEST(ReplayPlayback, ASessionChangeEndsFastPlay) {
  Rig rig(sessions(300, 300));
  rig.player->forward();
  rig.player->forward();
  ASSERT_EQ(rig.player->speed, 60);
  rig.clock.advance(1000);  // 2160 frames due, but the race begins at frame 301
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 301u);
  EXPECT_EQ(rig.player->speed, 1);
  EXPECT_NE(rig.player->startTick, 0u);
}

TEST(ReplayPlayback, AFrameOfLength8ClearsTheMarkers) {
  auto bytes = twoDrivers();
  bytes.frameStream().frame({fixture::positionList({{3, 50, 1}, {7, 60, -1}})}).frame({});
  Rig rig(bytes);
  rig.clock.advance(28);
  rig.player->stepPlayback();
  EXPECT_EQ(rig.player->drivers[3]->seen, 1u);
  EXPECT_EQ(rig.player->drivers[7]->seen, 1u);
  EXPECT_EQ(rig.player->drivers[7]->lateral, -1);
  rig.clock.advance(28);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 2u);
  EXPECT_EQ(rig.player->drivers[3]->seen, 0u);
  EXPECT_EQ(rig.player->drivers[7]->seen, 0u);
  EXPECT_EQ(rig.player->drivers[7]->trackPos, 60u);  // the last position stays, only unseen
}

// Crossing tables for two cars and a few session times: the standings the race order reaches.
TEST(ReplayPlayback, TheSessionClockDrivesTheRaceOrder) {
  auto bytes = twoDrivers();
  bytes.lapBlock().crossings(3, {1000, 61000 | kCrossingInvalidLap, 120000}).crossings(7, {2000, 60000, 119000});
  bytes.lapBlock().crossings(3, {3000, 70000}).crossings(7, {4000});
  bytes.frameStream();
  struct Step {
    uint8_t kind;
    uint32_t hundredths;
    uint8_t mode;
    uint32_t laps3, laps7, best3, best7;
    uint8_t leader;
  };
  const Step steps[] = {
      {0, 50, 0, 0, 0, 0, 0, 0},                 // before any crossing
      {0, 6000, 0, 1, 2, 0, 58000, 7},           // car 7's lap 2 - 60 s
      {0, 13000, 0, 3, 3, 59000, 58000, 7},      // car 3: an invalid lap, then 59 s
      {1, 0, 1, 0, 0, 0, 0, 0},                  // the race starts afresh
      {1, 500, 1, 1, 1, 0, 0, 3},                // both crossed once, car 3 first
      {1, 7000, 1, 2, 1, 67000, 0, 3},
  };
  for (const Step& s : steps) bytes.frame({fixture::sessionClock(s.kind, s.hundredths)});
  Rig rig(bytes);
  for (const Step& s : steps) {
    rig.clock.advance(28);
    ASSERT_TRUE(rig.player->stepPlayback());
    const RaceOrder& order = rig.player->raceOrder;
    SCOPED_TRACE(s.hundredths);
    EXPECT_EQ(order.mode, s.mode);
    EXPECT_EQ(order.standings[3].laps, s.laps3);
    EXPECT_EQ(order.standings[7].laps, s.laps7);
    EXPECT_EQ(order.standings[3].bestLap, s.best3);
    EXPECT_EQ(order.standings[7].bestLap, s.best7);
    if (s.leader) {
      EXPECT_EQ(order.order[0], s.leader);
    }
  }
}

TEST(ReplayPlayback, TheTickCountWrappingAroundKeepsTheFramesComing) {
  Rig rig(sessions(100, 0), 0xFFFFFF00u);
  rig.clock.advance(1000);  // the tick count wraps past 0 here
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, 36u);
}

TEST(ReplayPlayback, VeryFastPlayLongAfterItsStartTickStillFindsFramesDue) {
  // At speed 60 the product speed x elapsed x 36 passes 2^32 after 1988411 ms; in 32 bits the
  // due position would fall back to 0 and playback would stall.
  Rig rig(sessions(10, 0));
  rig.player->forward();
  rig.player->forward();
  ASSERT_EQ(rig.player->speed, 60);
  rig.clock.advance(28);
  rig.player->stepPlayback();
  const uint32_t at = rig.player->playbackPosition;
  ASSERT_GT(at, 0u);
  rig.clock.set(rig.player->startTick + 1988411u);
  EXPECT_TRUE(rig.player->stepPlayback());
  EXPECT_EQ(rig.player->playbackPosition, at + 1);  // the file ended: one frame per tick
}

TEST(ReplayPlayback, AStartTickThatWouldBeZeroDoesNotPause) {
  Rig atZero(sessions(100, 0), 0);
  EXPECT_NE(atZero.player->startTick, 0u);
  atZero.clock.advance(1000);
  EXPECT_TRUE(atZero.player->stepPlayback());
  EXPECT_GE(atZero.player->playbackPosition, 36u);

  Rig rig(sessions(100, 0), 0);
  rig.clock.set(1000);
  rig.player->stepPlayback();
  ASSERT_EQ(rig.player->playbackPosition, 36u);
  rig.player->play();  // now - 36 x 1000 / 36 = 0
  EXPECT_NE(rig.player->startTick, 0u);
  rig.clock.advance(28);
  EXPECT_TRUE(rig.player->stepPlayback());
}

}  // namespace
