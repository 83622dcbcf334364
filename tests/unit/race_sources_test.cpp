// The current race source: every window's question goes to the source that is set, and to none
// when no source is.
#include "app/race_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"
#include "track/track.h"

namespace {

using fixture::ReplayBytes;

bool sameCalls(const std::vector<SurfaceCall>& a, const std::vector<SurfaceCall>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const SurfaceCall& x = a[i];
    const SurfaceCall& y = b[i];
    if (x.kind != y.kind || x.text != y.text || !(x.colour == y.colour)) return false;
    for (int k = 0; k < 8; ++k)
      if (x.v[k] != y.v[k]) return false;
  }
  return true;
}

// A race on the installed track "ring" with cars 3 and 7 placed in every frame and a race clock, so
// that the overlay shows markers and the standings show the cars once they cross the line.
class RaceSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
    auto bytes = ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 4, 7}});
    bytes.frameStream();
    for (uint32_t f = 0; f < 200; ++f)
      bytes.frame({fixture::sessionClock(1, f * 100 / 36), fixture::positionList({{3, 100 + 40 * f, 0}, {7, 60 * f, 5}})});
    path = folder.file("race.rpy");
    ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
  }
  std::unique_ptr<ReplayPlayer> open() {
    auto player = std::make_unique<ReplayPlayer>(path.c_str(), folder.path().string().c_str(), host, clock);
    EXPECT_NE(player->track, nullptr);
    return player;
  }
  // Runs the timer ticks of the next `ms` milliseconds, as the shell's timer does.
  void run(RaceSources& sources, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock.advance(10);
      stepSource(sources);
    }
  }
  fixture::TempFolder folder{"race_sources"};
  std::string path;
  RecordingHost host;
  FakeClock clock{50000};
};

TEST_F(RaceSourcesTest, NoSourceDrawsAndStepsNothing) {
  RaceSources sources;
  EXPECT_EQ(currentTrack(sources), nullptr);
  RecordingSurface overlay, track, overTrack, standings;
  drawSourceOverlay(sources, overlay);
  drawSourceTrack(sources, track);
  drawSourceOverTrack(sources, overTrack);
  drawSourceStandings(sources, standings);
  EXPECT_TRUE(overlay.calls.empty());
  EXPECT_TRUE(track.calls.empty());
  EXPECT_TRUE(overTrack.calls.empty());
  EXPECT_TRUE(standings.calls.empty());
  EXPECT_FALSE(stepSource(sources));
  for (int id : {cmd::Play, cmd::Pause, cmd::Forward, cmd::NextSession}) runReplayCommand(sources, id);
  fitSourceToMapArea(sources, 640, 480);
  closeSources(sources);
  EXPECT_EQ(sources.currentReplay, nullptr);
}

// Each question answered through the seam gives what the replay itself gives: a twin player opened
// from the same file and driven directly is the reference.
TEST_F(RaceSourcesTest, ReplayAnswersEveryQuestion) {
  RaceSources sources;
  sources.currentReplay = open();
  auto twin = open();
  ASSERT_TRUE(sources.currentReplay->track && twin->track);
  EXPECT_EQ(currentTrack(sources), sources.currentReplay->track.get());

  fitSourceToMapArea(sources, 640, 480);
  twin->track->fitToWindow(640, 480);
  // Both players started on the same tick; each runs the same three seconds of ticks.
  run(sources, 3000);
  clock.set(50000);
  for (uint32_t t = 0; t < 3000; t += 10) {
    clock.advance(10);
    twin->stepPlayback();
  }
  ASSERT_GT(sources.currentReplay->playbackPosition, 0u) << "the timer steps must have played frames";
  EXPECT_EQ(sources.currentReplay->playbackPosition, twin->playbackPosition);

  RecordingSurface overlay, twinOverlay;
  drawSourceOverlay(sources, overlay);
  twin->drawReplayOverlay(twinOverlay);
  EXPECT_FALSE(overlay.calls.empty());
  EXPECT_TRUE(sameCalls(overlay.calls, twinOverlay.calls));

  RecordingSurface standings, twinStandings;
  drawSourceStandings(sources, standings);
  twin->drawStandings(twinStandings);
  EXPECT_FALSE(standings.calls.empty());
  EXPECT_TRUE(sameCalls(standings.calls, twinStandings.calls));

  // A refit moves the picture: the seam fits the source's own track.
  fitSourceToMapArea(sources, 300, 200);
  RecordingSurface refitted;
  drawSourceOverlay(sources, refitted);
  EXPECT_FALSE(sameCalls(refitted.calls, twinOverlay.calls));
  twin->track->fitToWindow(300, 200);
  twinOverlay.clear();
  twin->drawReplayOverlay(twinOverlay);
  EXPECT_TRUE(sameCalls(refitted.calls, twinOverlay.calls));

  closeSources(sources);
  EXPECT_EQ(sources.currentReplay, nullptr);
  EXPECT_EQ(currentTrack(sources), nullptr);
  EXPECT_FALSE(stepSource(sources));
}

TEST_F(RaceSourcesTest, StepAsksForARepaintOnlyWhenFramesWereDue) {
  RaceSources sources;
  sources.currentReplay = open();
  EXPECT_FALSE(stepSource(sources)) << "no frame is due on the starting tick";
  clock.advance(30);
  EXPECT_TRUE(stepSource(sources)) << "one frame is due 28 ms later";
  runReplayCommand(sources, cmd::Pause);
  clock.advance(1000);
  EXPECT_FALSE(stepSource(sources)) << "a paused replay has nothing to repaint";
}

// The two layers make the whole overlay: the outline comes first in it, and the layer over the
// outline is the rest, with only the outline's drawing (and the positions it left) taken out.
TEST_F(RaceSourcesTest, TrackAndOverTrackLayersMakeTheOverlay) {
  RaceSources sources;
  sources.currentReplay = open();
  fitSourceToMapArea(sources, 640, 480);
  run(sources, 2000);
  RecordingSurface whole, track, overTrack;
  drawSourceOverlay(sources, whole);
  drawSourceTrack(sources, track);
  drawSourceOverTrack(sources, overTrack);
  ASSERT_FALSE(track.calls.empty());
  ASSERT_LT(track.calls.size(), whole.calls.size());

  const std::vector<SurfaceCall> head(whole.calls.begin(), whole.calls.begin() + track.calls.size());
  EXPECT_TRUE(sameCalls(head, track.calls)) << "the overlay starts with the outline";
  std::vector<SurfaceCall> expected;
  for (const SurfaceCall& c : head)
    if (c.kind == SurfaceCall::Pen || c.kind == SurfaceCall::Brush || c.kind == SurfaceCall::TextColour)
      expected.push_back(c);
  expected.insert(expected.end(), whole.calls.begin() + track.calls.size(), whole.calls.end());
  EXPECT_TRUE(sameCalls(overTrack.calls, expected));
  size_t markers = 0;
  for (const SurfaceCall& c : overTrack.calls) markers += c.kind == SurfaceCall::Ellipse;
  EXPECT_EQ(markers, 2u) << "both cars are drawn over the outline";
}

struct CommandCase {
  std::vector<int> commands;
  int32_t speed;
  bool paused;  // startTick 0
};

// The command IDs reach the replay's own commands: pause stops the clock, play starts it, forward
// runs 5 and then 60 times faster, next session runs on; other commands leave the replay alone.
TEST_F(RaceSourcesTest, ReplayCommandsByCommandId) {
  const CommandCase cases[] = {
      {{cmd::Pause}, 1, true},
      {{cmd::Pause, cmd::Play}, 1, false},
      {{cmd::Forward}, 5, false},
      {{cmd::Forward, cmd::Forward}, 60, false},
      {{cmd::NextSession}, -1, false},
      {{cmd::Pause, cmd::Standings, cmd::LoadReplay, cmd::ChatWindow}, 1, true},
  };
  for (const CommandCase& c : cases) {
    RaceSources sources;
    sources.currentReplay = open();
    for (int id : c.commands) runReplayCommand(sources, id);
    EXPECT_EQ(sources.currentReplay->speed, c.speed) << c.commands.size() << " commands, first " << c.commands[0];
    EXPECT_EQ(sources.currentReplay->startTick == 0, c.paused) << c.commands.size() << " commands, first " << c.commands[0];
  }
}

// The timeline moves reach the replay's own jumps by their seconds (36 frames each) and stop at
// the ends; a position goes straight to seekTo. Paused, so that only the jumps move the replay.
TEST_F(RaceSourcesTest, TimelineMovesReachTheReplay) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 0, 3}});
  bytes.frameStream();
  constexpr uint32_t kFrames = 3000;
  for (uint32_t f = 0; f < kFrames; ++f)
    bytes.frame({fixture::sessionClock(0, f * 100 / 36), fixture::positionList({{3, 10 * f, 0}})});
  path = folder.file("long.rpy");
  ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));

  struct MoveCase {
    uint32_t from;
    TimelineMove move;
    uint32_t to;
  };
  const MoveCase cases[] = {
      {1000, TimelineMove::ShortBack, 640},    {1000, TimelineMove::ShortForward, 1360},
      {1000, TimelineMove::LongBack, 0},       {3000, TimelineMove::LongBack, 840},
      {100, TimelineMove::LongForward, 2260},  {1000, TimelineMove::LongForward, kFrames},
      {200, TimelineMove::ShortBack, 0},       {2900, TimelineMove::ShortForward, kFrames},
      {1000, TimelineMove::Start, 0},          {1000, TimelineMove::End, kFrames},
  };
  RaceSources sources;
  sources.currentReplay = open();
  ASSERT_EQ(sources.currentReplay->timelineLength(), kFrames);
  runReplayCommand(sources, cmd::Pause);
  for (const MoveCase& c : cases) {
    ASSERT_TRUE(seekReplay(sources, c.from));
    ASSERT_EQ(sources.currentReplay->timelinePosition(), c.from);
    EXPECT_TRUE(moveReplay(sources, c.move));
    EXPECT_EQ(sources.currentReplay->timelinePosition(), c.to) << "from " << c.from << ", move " << int(c.move);
    EXPECT_EQ(sources.currentReplay->startTick, 0u) << "still paused";
  }
  EXPECT_TRUE(seekReplay(sources, kFrames + 50));
  EXPECT_EQ(sources.currentReplay->timelinePosition(), kFrames);

  closeSources(sources);
  EXPECT_FALSE(moveReplay(sources, TimelineMove::End)) << "no replay: nothing to move";
  EXPECT_FALSE(seekReplay(sources, 10));
}

}  // namespace

namespace {

// A live session in its slot answers in place of a replay: the overlay is its title line, the
// step always asks for a repaint, and closing ends it.
TEST(RaceSourcesLive, ALiveSessionIsTheSourceWhenNoReplayIsSet) {
  NullNet net;
  FakeClock clock{5000};
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  RaceSources sources;
  sources.currentLive = std::make_unique<LiveSession>(LiveEnvironment{net, clock, host, "", delay},
                                                      LiveServer{0x0100007F, 32001, ""});
  EXPECT_EQ(liveSession(sources), sources.currentLive.get());
  EXPECT_EQ(currentTrack(sources), nullptr) << "no race setup yet";
  EXPECT_TRUE(stepSource(sources));

  RecordingSurface overlay;
  drawSourceOverlay(sources, overlay);
  ASSERT_EQ(overlay.calls.size(), 2u);  // text colour, then the title line
  EXPECT_EQ(overlay.calls[1].text, "Server: 127.0.0.1:32001, no track loaded at the moment");

  runReplayCommand(sources, cmd::Pause);  // no replay: nothing happens to the live session
  EXPECT_FALSE(moveReplay(sources, TimelineMove::End));
  EXPECT_FALSE(seekReplay(sources, 100));
  EXPECT_NE(liveSession(sources), nullptr);
  closeSources(sources);
  EXPECT_EQ(liveSession(sources), nullptr);
}

}  // namespace

namespace {

// The results stay beside the replay they were made from: none before they are computed or once
// the replay is gone, and a new replay in the slot never shows the old replay's results.
TEST_F(RaceSourcesTest, ResultsBelongToTheReplayTheyWereComputedFrom) {
  RaceSources sources;
  char name[32];
  EXPECT_EQ(currentResults(sources), nullptr);
  EXPECT_EQ(currentDrivers(sources), nullptr);
  EXPECT_STREQ(currentTrackName(sources, name, sizeof name), "");
  EXPECT_FALSE(computeReplayResults(sources));

  sources.currentReplay = open();
  EXPECT_EQ(currentResults(sources), nullptr) << "not computed yet";
  EXPECT_EQ(currentDrivers(sources), &sources.currentReplay->drivers);
  const uint32_t before = sources.resultsGeneration;
  ASSERT_TRUE(computeReplayResults(sources));
  EXPECT_NE(sources.resultsGeneration, before);
  const Results* results = currentResults(sources);
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->session(SessionKind::Race).cars[3].present);
  EXPECT_TRUE(results->session(SessionKind::Race).cars[7].present);
  EXPECT_FALSE(results->session(SessionKind::Race).cars[4].present);
  EXPECT_STRNE(currentTrackName(sources, name, sizeof name), "");

  sources.currentReplay = open();  // another replay without closing: its results are not computed
  EXPECT_EQ(currentResults(sources), nullptr);
  ASSERT_TRUE(computeReplayResults(sources));
  EXPECT_NE(currentResults(sources), nullptr);

  const uint32_t open = sources.resultsGeneration;
  closeSources(sources);
  EXPECT_EQ(currentResults(sources), nullptr);
  EXPECT_EQ(sources.replayResults, nullptr);
  EXPECT_NE(sources.resultsGeneration, open);
}

}  // namespace
