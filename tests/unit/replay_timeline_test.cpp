// Jumps along a replay's timeline. The reference is always a second player on the same file that
// plays from the start to the same frame in real-time ticks: after a jump everything it shows and
// keeps must be the same (cars, clock line, session, race order and standings, kept payloads,
// the drawing of the map and of the standings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {

using fixture::Bytes;
using fixture::Record;
using fixture::ReplayBytes;

const std::string kTools = KERVIO_TOOLS_DIR;

// One replay player on a file, with its own clock and host.
struct Opened {
  Opened(const std::string& path, const std::string& zem) {
    player = std::make_unique<ReplayPlayer>(path.c_str(), zem.c_str(), host, clock);
    if (player->track) player->track->fitToWindow(640, 480);
  }
  // Plays at real time, a few dozen frames per tick, until `position` frames are consumed.
  void playTo(uint32_t position) {
    while (player->playbackPosition < position) {
      const uint32_t next = std::min(position, player->playbackPosition + 37);
      clock.set(player->startTick + (next * 1000 + 35) / 36);
      ASSERT_TRUE(player->stepPlayback());
      ASSERT_EQ(player->playbackPosition, next);
    }
  }
  RecordingHost host;
  FakeClock clock{20000};
  std::unique_ptr<ReplayPlayer> player;
};

bool sameCalls(const std::vector<SurfaceCall>& a, const std::vector<SurfaceCall>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].text != b[i].text || !(a[i].colour == b[i].colour)) return false;
    if (!std::equal(std::begin(a[i].v), std::end(a[i].v), std::begin(b[i].v))) return false;
  }
  return true;
}

void expectSameState(const ReplayPlayer& jumped, const ReplayPlayer& played) {
  EXPECT_EQ(jumped.playbackPosition, played.playbackPosition);
  EXPECT_EQ(jumped.session, played.session);
  const RaceOrder& a = jumped.raceOrder;
  const RaceOrder& b = played.raceOrder;
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_TRUE(std::equal(std::begin(a.order), std::end(a.order), std::begin(b.order))) << "race order";
  for (int slot = 0; slot < kSlots; ++slot) {
    EXPECT_EQ(a.standings[slot].laps, b.standings[slot].laps) << slot;
    EXPECT_EQ(a.standings[slot].lastCrossing, b.standings[slot].lastCrossing) << slot;
    EXPECT_EQ(a.standings[slot].lastLap, b.standings[slot].lastLap) << slot;
    EXPECT_EQ(a.standings[slot].bestLap, b.standings[slot].bestLap) << slot;
    const Driver* x = jumped.drivers[slot].get();
    const Driver* y = played.drivers[slot].get();
    ASSERT_EQ(x != nullptr, y != nullptr);
    if (!x) continue;
    EXPECT_EQ(x->seen, y->seen) << slot;
    EXPECT_EQ(x->trackPos, y->trackPos) << slot;
    EXPECT_EQ(x->lateral, y->lateral) << slot;
  }
  for (int type = 0; type < rpy::kStoredRecordTypes; ++type)
    EXPECT_EQ(0, std::memcmp(jumped.latestRecord[type], played.latestRecord[type], rpy::kStoredPayloadSize))
        << "kept payload of type " << type;
  RecordingSurface mapA, mapB, standingsA, standingsB;
  jumped.drawReplayOverlay(mapA);
  played.drawReplayOverlay(mapB);
  jumped.drawStandings(standingsA);
  played.drawStandings(standingsB);
  EXPECT_TRUE(sameCalls(mapA.calls, mapB.calls)) << "map drawing";
  EXPECT_TRUE(sameCalls(standingsA.calls, standingsB.calls)) << "standings drawing";
}

// A hand-made meeting with what a jump most easily gets wrong: 500 training and 500 race frames;
// two cars whose equal best laps rank by who set it first (slot 7, though slot 3 comes first in
// slot order); a car that leaves the track early and comes back only at the end; the single car; a
// type-5 payload written once; type-9 payloads that shrink, so older tails stay kept.
ReplayBytes handMadeMeeting() {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}, {"Cy", "Moe", 2, 9}, {"Di", "Orr", 1, 12}},
                                     "ring", "cars67", 12);
  bytes.lapBlock().crossings(3, {1000, 6000, 12000}).crossings(7, {500, 5500}).crossings(9, {2000});
  bytes.lapBlock().crossings(3, {800, 4000}).crossings(7, {700, 3900, 7000}).crossings(9, {900});
  bytes.frameStream();
  for (uint32_t f = 0; f < 1000; ++f) {
    const uint8_t kind = f < 500 ? 0 : 1;
    const uint32_t sessionFrame = f < 500 ? f : f - 500;
    std::vector<Record> records = {fixture::sessionClock(kind, sessionFrame * 100 / 36)};
    if (f < 150)
      records.push_back(fixture::positionList({{3, 10 * f, 1}, {7, 20 * f, -2}, {9, 30 * f, 3}}));
    else if (f >= 950)
      records.push_back(fixture::positionList({{3, 10 * f, 1}, {7, 20 * f, -2}, {9, 7 * f, -9}}));
    else
      records.push_back(fixture::positionList({{3, 10 * f, 1}, {7, 20 * f, -2}}));
    if (f % 3 != 0) records.push_back(fixture::singleCar(5 * f, static_cast<int16_t>(f * 40)));
    if (f == 3) records.push_back(Record{5, Bytes(24, 0x21), 0});
    if (f == 10) records.push_back(Record{9, Bytes(400, 0x44), 0});
    if (f == 420) records.push_back(Record{9, Bytes(40, 0x55), 0});
    if (f == 700) records.push_back(Record{9, Bytes(8, 0x66), 0});
    bytes.frame(records);
  }
  return bytes;
}

class ReplayTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
    zem = folder.path().string();
  }
  std::string write(const ReplayBytes& bytes, const std::string& name = "timeline.rpy") {
    const std::string path = folder.file(name);
    EXPECT_TRUE(fixture::writeFile(path, bytes.bytes));
    return path;
  }
  fixture::TempFolder folder{"replay_timeline"};
  std::string zem;
};

struct Target {
  const char* name;
  int64_t position;  // from the start; negative: from the session change; beyond the length: capped
  bool fromChange = false;
};

// Where a target lies in a meeting whose session change is at `change`.
uint32_t resolve(const Target& t, uint32_t change) {
  const int64_t p = t.fromChange ? change + t.position : t.position;
  return static_cast<uint32_t>(std::clamp<int64_t>(p, 0, 0xFFFFFFFF));
}

const Target kTargets[] = {
    {"Start", 0},
    {"FirstFrame", 1},
    {"MidTraining", 250},
    {"JustBeforeTheSessionChange", -1, true},
    {"TheSessionChange", 0, true},
    {"JustAfterTheSessionChange", 1, true},
    {"LastFrame", 1000},
    {"BeyondTheEnd", 5000},
};

void checkTargets(const std::string& path, const std::string& zem, uint32_t change, uint32_t length) {
  // One player jumps from target to target in a mixed order, so each jump starts from another state.
  Opened jumping(path, zem);
  ASSERT_EQ(jumping.player->timelineLength(), length);
  std::vector<Target> order(std::begin(kTargets), std::end(kTargets));
  std::rotate(order.begin(), order.begin() + 5, order.end());
  for (const Target& t : order) {
    SCOPED_TRACE(t.name);
    Target target = t;
    if (std::string(t.name) == "LastFrame") target.position = length;
    const uint32_t position = resolve(target, change);
    ASSERT_TRUE(jumping.player->seekTo(position));
    EXPECT_EQ(jumping.player->timelinePosition(), std::min(position, length));
    Opened playing(path, zem);
    playing.playTo(std::min(position, length));
    expectSameState(*jumping.player, *playing.player);
  }
}

TEST_F(ReplayTimelineTest, AJumpShowsWhatPlayingToTheSameFrameShows) {
  const std::string path = write(handMadeMeeting());
  Opened opened(path, zem);
  ASSERT_NE(opened.player->track, nullptr);
  EXPECT_EQ(opened.player->sessionMarks(), std::vector<uint32_t>{501});
  checkTargets(path, zem, 501, 1000);
}

TEST_F(ReplayTimelineTest, EqualBestLapsKeepTheOrderInWhichTheyWereSet) {
  // At 6 s both cars have a best lap of 5 s; car 7 set it first and stays ahead of car 3, which a
  // race order rebuilt in one call (slot 3 first) would put ahead.
  const std::string path = write(handMadeMeeting());
  Opened opened(path, zem);
  ASSERT_TRUE(opened.player->seekTo(450));
  const RaceOrder& order = opened.player->raceOrder;
  ASSERT_EQ(order.standings[3].bestLap, 5000u);
  ASSERT_EQ(order.standings[7].bestLap, 5000u);
  EXPECT_EQ(order.order[0], 7);
  EXPECT_EQ(order.order[1], 3);
}

TEST_F(ReplayTimelineTest, JumpingBackThenPlayingOnReachesTheSameStateAsPlayingStraightThrough) {
  const std::string path = write(handMadeMeeting());
  struct Case {
    uint32_t playedTo, jumpTo, thenTo;
  };
  const Case cases[] = {{900, 100, 800}, {520, 480, 530}, {1000, 0, 1000}, {300, 299, 301}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jumpTo);
    Opened jumping(path, zem);
    jumping.playTo(c.playedTo);
    ASSERT_TRUE(jumping.player->seekTo(c.jumpTo));
    jumping.playTo(c.thenTo);
    Opened playing(path, zem);
    playing.playTo(c.thenTo);
    expectSameState(*jumping.player, *playing.player);
  }
}

TEST_F(ReplayTimelineTest, AMeetingWrittenByTheToolsJumpsExactly) {
  const std::string rpy = folder.file("meeting.rpy"), summary = folder.file("meeting.txt"), tools = folder.file("zem");
  ASSERT_EQ(std::system((kTools + "/zemtrack install '" + tools + "' --track demo --preset demo >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((kTools + "/zemreplay --zem '" + tools + "' --track demo --out '" + rpy +
                         "' --drivers 12 --training 75 --race 60 --seed 3 --summary '" + summary + "' >/dev/null")
                            .c_str()),
            0);
  uint32_t trainingFrames = 0, raceFrames = 0;
  std::ifstream in(summary);
  std::string key;
  ASSERT_TRUE(in >> key >> trainingFrames >> raceFrames);
  ASSERT_EQ(key, "frames");
  Opened opened(rpy, tools);
  ASSERT_NE(opened.player->track, nullptr);
  EXPECT_EQ(opened.player->sessionMarks(), std::vector<uint32_t>{trainingFrames + 1});
  checkTargets(rpy, tools, trainingFrames + 1, trainingFrames + raceFrames);
}

struct Move {
  uint32_t from;
  int32_t seconds;
  uint32_t to;
};

TEST_F(ReplayTimelineTest, RelativeMovesGoByTheirSecondsAndStopAtTheEnds) {
  // 5000 frames, one clock per frame.
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}});
  bytes.frameStream();
  for (uint32_t f = 0; f < 5000; ++f) bytes.frame({fixture::sessionClock(0, f * 100 / 36), fixture::positionList({{3, f, 0}})});
  const std::string path = write(bytes);
  const Move moves[] = {{0, 10, 360},   {360, -10, 0},     {1000, 60, 3160}, {3160, -60, 1000}, {100, -10, 0},
                        {2000, -60, 0}, {4900, 10, 5000}, {4000, 60, 5000}, {5000, 10, 5000},  {0, -60, 0}};
  Opened opened(path, zem);
  for (const Move& m : moves) {
    ASSERT_TRUE(opened.player->seekTo(m.from));
    ASSERT_TRUE(opened.player->seekBySeconds(m.seconds));
    EXPECT_EQ(opened.player->timelinePosition(), m.to) << m.from << " " << m.seconds;
    EXPECT_EQ(opened.player->playbackPosition, m.to);
    EXPECT_EQ(opened.player->drivers[3]->trackPos, m.to == 0 ? 0 : m.to - 1);
  }
  EXPECT_EQ(ReplayPlayer::kShortMoveSeconds, 10);
  EXPECT_EQ(ReplayPlayer::kLongMoveSeconds, 60);
  ASSERT_TRUE(opened.player->seekToEnd());
  EXPECT_EQ(opened.player->timelinePosition(), 5000u);
  ASSERT_TRUE(opened.player->seekToStart());
  EXPECT_EQ(opened.player->timelinePosition(), 0u);
  EXPECT_EQ(opened.player->drivers[3]->seen, 0u);

  // Played past the end, the position counts as the last frame.
  opened.playTo(5000);
  for (int tick = 0; tick < 3; ++tick) {
    opened.clock.advance(100);
    ASSERT_TRUE(opened.player->stepPlayback());
  }
  ASSERT_EQ(opened.player->playbackPosition, 5003u);
  EXPECT_EQ(opened.player->timelinePosition(), 5000u);
  ASSERT_TRUE(opened.player->seekBySeconds(-10));
  EXPECT_EQ(opened.player->playbackPosition, 4640u);
}

TEST_F(ReplayTimelineTest, AJumpKeepsThePlaybackState) {
  const std::string path = write(handMadeMeeting());
  {
    SCOPED_TRACE("paused");
    Opened o(path, zem);
    o.playTo(30);
    o.player->pause();
    ASSERT_TRUE(o.player->seekTo(400));
    EXPECT_EQ(o.player->startTick, 0u);
    o.clock.advance(5000);
    EXPECT_FALSE(o.player->stepPlayback());
    EXPECT_EQ(o.player->playbackPosition, 400u);
  }
  {
    SCOPED_TRACE("fast");
    Opened o(path, zem);
    o.player->forward();
    ASSERT_TRUE(o.player->seekTo(100));
    EXPECT_EQ(o.player->speed, 5);
    EXPECT_FALSE(o.player->stepPlayback());  // the clock goes on from the new position
    o.clock.advance(1000);
    ASSERT_TRUE(o.player->stepPlayback());
    EXPECT_GE(o.player->playbackPosition, 100u + 179);
    EXPECT_LE(o.player->playbackPosition, 100u + 180);
    // Across the session change too: only playing into a new session ends fast play.
    ASSERT_TRUE(o.player->seekTo(700));
    EXPECT_EQ(o.player->playbackPosition, 700u);
    EXPECT_EQ(o.player->speed, 5);
  }
  {
    SCOPED_TRACE("real time");
    Opened o(path, zem);
    o.clock.advance(100000);  // far more than the file is due, but not played yet
    ASSERT_TRUE(o.player->seekTo(200));
    EXPECT_FALSE(o.player->stepPlayback());
    o.clock.advance(56);  // 5555 ms (200 frames) + 56 ms: 201 frames due
    ASSERT_TRUE(o.player->stepPlayback());
    EXPECT_EQ(o.player->playbackPosition, 201u);
  }
  {
    SCOPED_TRACE("searching the next session");
    Opened o(path, zem);
    o.player->nextSession();
    ASSERT_TRUE(o.player->seekTo(300));
    // The jump ends the search: real time from where it landed, still in the training.
    EXPECT_EQ(o.player->playbackPosition, 300u);
    EXPECT_EQ(o.player->speed, 1);
    EXPECT_FALSE(o.player->stepPlayback());
    o.clock.advance(1000);
    ASSERT_TRUE(o.player->stepPlayback());
    EXPECT_GE(o.player->playbackPosition, 300u + 35);
    EXPECT_LE(o.player->playbackPosition, 300u + 36);
    EXPECT_EQ(o.player->session, 0);
  }
  {
    SCOPED_TRACE("searching on at the end of the file");
    Opened o(path, zem);
    o.player->nextSession();
    ASSERT_TRUE(o.player->stepPlayback());  // to the race
    ASSERT_EQ(o.player->session, 1);
    o.player->nextSession();
    for (int i = 0; i < 5; ++i) o.player->stepPlayback();  // to the end of the file and beyond
    ASSERT_GT(o.player->playbackPosition, o.player->timelineLength());
    ASSERT_EQ(o.player->speed, -1);
    ASSERT_TRUE(o.player->seekToStart());
    EXPECT_EQ(o.player->playbackPosition, 0u);
    EXPECT_EQ(o.player->speed, 1);
    o.clock.advance(2000);
    ASSERT_TRUE(o.player->stepPlayback());
    EXPECT_EQ(o.player->playbackPosition, 72u);
    EXPECT_EQ(o.player->session, 0);
  }
}

TEST_F(ReplayTimelineTest, AJumpAcrossTheSessionChangeResetsTheOrderAsPlayingDoes) {
  const std::string path = write(handMadeMeeting());
  Opened o(path, zem);
  ASSERT_TRUE(o.player->seekTo(480));
  ASSERT_EQ(o.player->raceOrder.mode, 0);
  ASSERT_GT(o.player->raceOrder.standings[3].laps, 0u);
  const int before = o.host.standingsInvalidations;
  ASSERT_TRUE(o.player->seekTo(520));
  EXPECT_GT(o.host.standingsInvalidations, before);  // the standings window repaints
  EXPECT_EQ(o.player->raceOrder.mode, 1);
  EXPECT_EQ(o.player->session, 1);
  // 19 race frames: 0.5 s, so each car has crossed once in the race and none more.
  EXPECT_EQ(o.player->raceOrder.standings[3].laps, 0u);
  EXPECT_EQ(o.player->raceOrder.standings[7].laps, 0u);
  EXPECT_EQ(o.player->raceOrder.standings[9].laps, 0u);
  ASSERT_TRUE(o.player->seekTo(560));  // 1.6 s into the race: the first crossings
  EXPECT_EQ(o.player->raceOrder.standings[3].laps, 1u);
  EXPECT_EQ(o.player->raceOrder.standings[7].laps, 1u);
  EXPECT_EQ(o.player->raceOrder.standings[9].laps, 1u);
}

TEST_F(ReplayTimelineTest, AReplayWithoutFramesOrWithoutAFrameStreamHasNothingToJumpTo) {
  auto empty = ReplayBytes::standard({{"Ada", "Lind", 4, 3}});
  empty.frameStream();
  Opened framesless(write(empty, "empty.rpy"), zem);
  EXPECT_EQ(framesless.player->timelineLength(), 0u);
  EXPECT_TRUE(framesless.player->sessionMarks().empty());
  EXPECT_TRUE(framesless.player->seekBySeconds(60));
  EXPECT_EQ(framesless.player->playbackPosition, 0u);

  auto broken = ReplayBytes::standard({{"Ada", "Lind", 4, 3}});
  broken.chunkHeader("XXXX", 0);
  Opened unusable(write(broken, "broken.rpy"), zem);
  EXPECT_EQ(unusable.player->track, nullptr);
  EXPECT_EQ(unusable.player->timelineLength(), 0u);
  EXPECT_FALSE(unusable.player->seekTo(10));
  EXPECT_FALSE(unusable.player->seekToEnd());
}

// Damaged and cut copies of the hand-made meeting: the timeline counts what playing would play,
// and every jump, anywhere, shows what playing there shows (the sanitizer build also checks that
// no jump reads outside its buffers).
TEST_F(ReplayTimelineTest, DamagedAndCutFilesJumpExactlyAndStayInBounds) {
  const ReplayBytes good = handMadeMeeting();
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  int jumped = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    ReplayBytes damaged = good;
    const int flips = static_cast<int>(next() % 6);
    for (int i = 0; i < flips; ++i) damaged.bytes[next() % damaged.size()] ^= static_cast<uint8_t>(1 + next() % 255);
    if (round % 2 == 0) damaged.bytes.resize(damaged.size() - 1 - next() % (damaged.size() / 2));
    const std::string path = write(damaged, "damaged.rpy");
    Opened jumping(path, zem);
    const uint32_t length = jumping.player->timelineLength();
    // The first point is kept whatever the file; every later one only where the file has 16 times
    // its size in bytes since the one before.
    EXPECT_LE(jumping.player->timelineMemory(),
              damaged.size() / ReplayTimeline::kFileBytesPerKeptByte + sizeof(TimelinePoint) + 32 * 8 +
                  ReplayTimeline::kMaxMarks * sizeof(uint32_t));
    for (int j = 0; j < 3; ++j) {
      const uint32_t target = static_cast<uint32_t>(next() % (length + 20));
      if (!jumping.player->seekTo(target)) break;
      Opened playing(path, zem);
      playing.playTo(std::min(target, length));
      expectSameState(*jumping.player, *playing.player);
      ++jumped;
      if (HasFailure()) return;
    }
    // One more frame than the timeline holds meets the end of the file.
    Opened playing(path, zem);
    playing.playTo(length);
    if (length > 0) {
      playing.clock.advance(100);
      playing.player->stepPlayback();
      for (const auto& d : playing.player->drivers) {
        if (d) {
          EXPECT_EQ(d->seen, 0u);
        }
      }
    }
  }
  EXPECT_GT(jumped, 60);
}

// Session kinds other than 0 and 1 order as a race, and 255 is also what `session` holds before
// any clock record: a clock of kind 255 first advances the training order without a reset, and
// after a race it resets to race order. Jumps must land on the same order as playing.
TEST_F(ReplayTimelineTest, UnusualSessionKindsJumpExactly) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}});
  bytes.lapBlock().crossings(3, {1000, 5000, 9000}).crossings(7, {2000, 5500});
  bytes.lapBlock().crossings(3, {500, 4000, 8000}).crossings(7, {600, 3000, 7500});
  bytes.frameStream();
  const uint8_t kinds[] = {255, 1, 255, 2, 0, 255};
  // The last 100 frames of each session carry no clock: a jump there plays no clock record after
  // the point it starts from, so the point alone must give the order.
  for (uint8_t kind : kinds)
    for (uint32_t f = 0; f < 400; ++f) {
      std::vector<Record> records = {fixture::positionList({{3, f, 0}, {7, f + 1, 0}})};
      if (f < 300) records.push_back(fixture::sessionClock(kind, f * 100 / 36));
      bytes.frame(records);
    }
  const std::string path = write(bytes);
  Opened jumping(path, zem);
  ASSERT_EQ(jumping.player->timelineLength(), 2400u);
  EXPECT_EQ(jumping.player->sessionMarks(), (std::vector<uint32_t>{401, 801, 1201, 1601, 2001}));
  for (uint32_t target = 2400; target >= 100; target -= 100) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(jumping.player->seekTo(target));
    Opened playing(path, zem);
    playing.playTo(target);
    expectSameState(*jumping.player, *playing.player);
    if (HasFailure()) return;
  }
}

// Meetings made at random from everything frames may hold: clocks of any kind going back and
// forth, crossing tables out of order with ties and invalid laps, kept payloads of every type and
// size, cars in empty slots. Jumps anywhere show what playing there shows.
TEST_F(ReplayTimelineTest, RandomMeetingsJumpExactly) {
  uint64_t seed = 0xD1B54A32D192ED03ull;
  auto next = [&seed](uint32_t below) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<uint32_t>(seed % below);
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}, {"Cy", "Moe", 2, 9}}, "ring",
                                       "cars67", static_cast<uint8_t>(next(2) ? 7 : 9));
    for (int block = 0; block < 2; ++block) {
      bytes.lapBlock();
      for (uint32_t slot : {3u, 7u, 9u}) {
        std::vector<uint32_t> table;
        for (uint32_t i = 0, n = next(12); i < n; ++i)
          table.push_back((next(4) * 1000 + next(3) * 500) | (next(5) == 0 ? kCrossingInvalidLap : 0));
        bytes.crossings(slot, table);
      }
    }
    bytes.frameStream();
    const uint8_t kinds[] = {0, 1, 2, 255};
    uint8_t kind = kinds[next(4)];
    for (uint32_t f = 0; f < 1500; ++f) {
      std::vector<Record> records;
      if (next(200) == 0) kind = kinds[next(4)];
      if (next(4) != 0) records.push_back(fixture::sessionClock(kind, next(600)));
      if (next(3) != 0) records.push_back(fixture::positionList({{next(32), next(5000), 0}, {7, f, -3}, {3, f, 2}}));
      if (next(2) != 0) records.push_back(fixture::singleCar(f, static_cast<int16_t>(next(2000))));
      if (next(30) == 0) records.push_back(Record{static_cast<uint16_t>(next(20)), Bytes(4 * (1 + next(300)), static_cast<uint8_t>(f)), 0});
      bytes.frame(records);
    }
    const std::string path = write(bytes);
    Opened jumping(path, zem);
    ASSERT_EQ(jumping.player->timelineLength(), 1500u);
    for (int j = 0; j < 5; ++j) {
      const uint32_t target = next(1501);
      SCOPED_TRACE(target);
      ASSERT_TRUE(jumping.player->seekTo(target));
      Opened playing(path, zem);
      playing.playTo(target);
      expectSameState(*jumping.player, *playing.player);
      if (HasFailure()) return;
    }
  }
}

// The file shrinks on disk after loading: jumps then meet its new end like playing would, and never
// read past what is there.
TEST_F(ReplayTimelineTest, AFileCutAfterLoadingEndsJumpsQuietly) {
  const ReplayBytes meeting = handMadeMeeting();
  const std::string path = write(meeting);
  Opened o(path, zem);
  ASSERT_EQ(o.player->timelineLength(), 1000u);
  std::filesystem::resize_file(path, meeting.size() / 2);
  for (uint32_t target : {1000u, 900u, 100u, 0u, 700u}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(o.player->seekTo(target));
    EXPECT_LE(o.player->playbackPosition, target);
    if (o.player->playbackPosition < target) {
      for (const auto& d : o.player->drivers) {
        if (d) {
          EXPECT_EQ(d->seen, 0u);
        }
      }
    }
  }
  o.clock.advance(1000);
  EXPECT_TRUE(o.player->stepPlayback());
}

}  // namespace
