// Following a driver through the race sources: choosing and ending, the clicks and keys that
// choose, the end that comes with a new source or a new driver in the slot, and the marks on the
// map and in the standings, which are drawn in addition to an unchanged picture.
#include "app/followed_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "race/standings.h"
#include "replay/replay_player.h"
#include "results/results_view.h"
#include "support/replay_fixture.h"
#include "track/car_marker.h"
#include "writers/live_frames.h"
#include "writers/zem_writer.h"

namespace {

using fixture::ReplayBytes;

bool sameCall(const SurfaceCall& x, const SurfaceCall& y) {
  if (x.kind != y.kind || x.text != y.text || !(x.colour == y.colour)) return false;
  for (int k = 0; k < 8; ++k)
    if (x.v[k] != y.v[k]) return false;
  return true;
}

bool sameCalls(const std::vector<SurfaceCall>& a, const std::vector<SurfaceCall>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!sameCall(a[i], b[i])) return false;
  return true;
}

// The calls of the follow band behind text line `line` of a grid `columns` wide.
std::vector<SurfaceCall> bandCalls(int line, int columns, const RecordingSurface& like) {
  RecordingSurface band(like.lineHeight(), like.maxCharWidth());
  drawFollowBand(band, line, columns);
  return band.calls;
}

// A race on the installed track "ring": cars 3 and 7 placed in every frame, crossing the line at
// 1 s and 2 s of the race clock, so that after 3 s the standings list 3 above 7 and the map shows
// both markers.
class FollowedDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
    auto bytes = ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 4, 7}});
    bytes.lapBlock().crossings(3, {1000, 40000}).crossings(7, {2000, 50000});
    bytes.lapBlock().crossings(3, {1000, 40000}).crossings(7, {2000, 50000});
    bytes.frameStream();
    for (uint32_t f = 0; f < 200; ++f)
      bytes.frame(
          {fixture::sessionClock(1, f * 100 / 36), fixture::positionList({{3, 100 + 40 * f, 0}, {7, 60 * f, 5}})});
    path = folder.file("race.rpy");
    ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
    openReplay();
  }
  void openReplay() {
    sources.currentReplay = std::make_unique<ReplayPlayer>(path.c_str(), folder.path().string().c_str(), host, clock);
    ASSERT_NE(sources.currentReplay->track, nullptr);
    ASSERT_TRUE(computeReplayResults(sources));
    fitSourceToMapArea(sources, 640, 480);
    for (uint32_t t = 0; t < 3000; t += 10) {
      clock.advance(10);
      stepSource(sources);
    }
    runReplayCommand(sources, cmd::Pause);
  }
  ReplayPlayer& replay() { return *sources.currentReplay; }
  // The marker of a car as the overlay draws it: its disc's box.
  std::vector<int> discOf(int slot) {
    RecordingSurface marker;
    drawCarMarker(*replay().drivers[slot], marker, *replay().track);
    for (const SurfaceCall& c : marker.calls)
      if (c.kind == SurfaceCall::Ellipse) return {c.v[0], c.v[1], c.v[2], c.v[3]};
    return {};
  }

  fixture::TempFolder folder{"followed_driver"};
  std::string path;
  RecordingHost host;
  FakeClock clock{50000};
  RaceSources sources;
};

// With nobody followed (never, or no longer) the map and the standings are drawn call for call
// as the source draws them itself.
TEST_F(FollowedDriver, NobodyFollowedDrawsExactlyWhatTheSourceDraws) {
  for (const char* when : {"never followed", "followed and ended"}) {
    SCOPED_TRACE(when);
    RecordingSurface overlay, own, standings, ownStandings;
    drawSourceOverlay(sources, overlay);
    replay().drawReplayOverlay(own);
    ASSERT_FALSE(own.calls.empty());
    EXPECT_TRUE(sameCalls(overlay.calls, own.calls));
    drawSourceStandings(sources, standings);
    replay().drawStandings(ownStandings);
    ASSERT_FALSE(ownStandings.calls.empty());
    EXPECT_TRUE(sameCalls(standings.calls, ownStandings.calls));
    ASSERT_TRUE(chooseFollowed(sources, 7));
    ASSERT_TRUE(endFollowing(sources));
  }
}

// Following adds the ring after everything on the map, around the car's disc, and the band under
// the car's standings line; the rest stays as it was.
TEST_F(FollowedDriver, TheRingFollowsTheMarkersAndTheBandLiesUnderTheLine) {
  RecordingSurface plain, plainStandings;
  drawSourceOverlay(sources, plain);
  drawSourceStandings(sources, plainStandings);
  struct Case {
    int slot;
    int line;  // its standings line: 3 leads
  } cases[] = {{3, 0}, {7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ASSERT_TRUE(chooseFollowed(sources, c.slot));
    ASSERT_EQ(followedSlot(sources), c.slot);
    RecordingSurface overlay;
    drawSourceOverlay(sources, overlay);
    ASSERT_EQ(overlay.calls.size(), plain.calls.size() + 4);
    EXPECT_TRUE(sameCalls({overlay.calls.begin(), overlay.calls.begin() + plain.calls.size()}, plain.calls));
    const std::vector<int> disc = discOf(c.slot);
    ASSERT_EQ(disc.size(), 4u);
    const int x = (disc[0] + disc[2]) / 2, y = (disc[1] + disc[3]) / 2;
    const SurfaceCall& ring = overlay.calls[plain.calls.size() + 1];
    EXPECT_EQ(ring.kind, SurfaceCall::Arc);
    EXPECT_EQ(std::vector<int>(ring.v, ring.v + 4),
              (std::vector<int>{x - kFollowRingRadius, y - kFollowRingRadius, x + kFollowRingRadius + 1,
                                y + kFollowRingRadius + 1}));
    EXPECT_EQ(overlay.pen, plain.pen) << "the pen is put back";

    RecordingSurface standings;
    drawSourceStandings(sources, standings);
    std::vector<SurfaceCall> expected = bandCalls(c.line, kStandingsColumns, standings);
    expected.insert(expected.end(), plainStandings.calls.begin(), plainStandings.calls.end());
    EXPECT_TRUE(sameCalls(standings.calls, expected));
  }
  // The band is the line's full height and the window's full width, in its own colour.
  const std::vector<SurfaceCall> band = bandCalls(1, kStandingsColumns, plain);
  const int lh = plain.lineHeight(), width = kStandingsColumns * plain.maxCharWidth() + 4;
  ASSERT_EQ(band.size(), size_t(2 + 2 * lh));
  EXPECT_EQ(band.front().colour, kFollowBandColour);
  EXPECT_EQ(band[1].v[1], 2 + lh);
  EXPECT_EQ(band[2].v[0], width);
  EXPECT_EQ(band[band.size() - 2].v[1], 2 + 2 * lh - 1);
}

// Each sequence of choices, from nobody followed: who is followed at the end.
TEST_F(FollowedDriver, ChoosingFollowsAndChoosingAgainEnds) {
  struct Case {
    const char* name;
    std::vector<int> choices;  // kNoSlot - 1: Escape
    int followed;
  } cases[] = {
      {"one car", {7}, 7},
      {"the same car again", {7, 7}, kNoSlot},
      {"another car", {3, 7}, 7},
      {"a third time", {3, 3, 3}, 3},
      {"a slot without a driver", {4}, kNoSlot},
      {"a slot without a driver keeps the followed one", {3, 4}, 3},
      {"no slot", {kNoSlot, 32}, kNoSlot},
      {"escape", {3, kNoSlot - 1}, kNoSlot},
      {"escape, then a car", {3, kNoSlot - 1, 7}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    endFollowing(sources);
    for (int choice : c.choices) {
      const int before = followedSlot(sources);
      const uint32_t generation = sources.followGeneration;
      const bool changed = choice == kNoSlot - 1 ? endFollowing(sources) : chooseFollowed(sources, choice);
      EXPECT_EQ(changed, followedSlot(sources) != before);
      EXPECT_EQ(changed, sources.followGeneration != generation);
    }
    EXPECT_EQ(followedSlot(sources), c.followed);
  }
}

// A click's pixel row picks the line that is drawn there; margins, headers and empty lines pick nobody.
TEST_F(FollowedDriver, ClicksPickTheCarOfTheLineUnderThem) {
  const int lh = 13;
  struct Case {
    int y;
    int standings, results;
  } cases[] = {
      {-5, kNoSlot, kNoSlot},
      {1, kNoSlot, kNoSlot},               // the margin above the first line
      {2, 3, kNoSlot},                     // first standings line; the results' session line
      {2 + lh - 1, 3, kNoSlot},
      {2 + lh, 7, kNoSlot},                // the results' column titles
      {2 + 2 * lh, kNoSlot, 3},            // no third standings line; the first results row
      {2 + 3 * lh + 5, kNoSlot, 7},
      {2 + 4 * lh, kNoSlot, kNoSlot},      // below the last row
      {2 + 40 * lh, kNoSlot, kNoSlot},     // far below (the charts)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(standingsSlotAt(sources, c.y, lh), c.standings);
    EXPECT_EQ(resultsSlotAt(sources, SessionKind::Race, c.y, lh), c.results);
  }
  // The drawn standings agree: line 1 is car 7's.
  RecordingSurface standings(lh, 8);
  drawSourceStandings(sources, standings);
  ASSERT_EQ(standings.calls.size(), 3u);
  EXPECT_EQ(standings.calls[2].v[1], 2 + lh);
  EXPECT_NE(standings.calls[2].text.find("B.Kern"), std::string::npos) << standings.calls[2].text;
  closeSources(sources);
  EXPECT_EQ(standingsSlotAt(sources, 2, lh), kNoSlot);
  EXPECT_EQ(resultsSlotAt(sources, SessionKind::Race, 2 + 2 * lh, lh), kNoSlot);
}

// Up and Down in the results window: from nobody, Down takes the first row and Up the last; then
// one row at a time, stopping at the ends.
TEST_F(FollowedDriver, UpAndDownMoveThroughTheResultsRows) {
  const SessionResults& race = currentResults(sources)->session(SessionKind::Race);
  ASSERT_EQ(race.rowCount, 2);
  ASSERT_EQ(race.rows[0].slot, 3);
  struct Move {
    int step;
    bool changed;
    int followed;
  };
  const std::vector<Move> fromNobodyDown = {{1, true, 3}, {1, true, 7}, {1, false, 7}, {-1, true, 3}, {-1, false, 3}};
  const std::vector<Move> fromNobodyUp = {{-1, true, 7}, {-1, true, 3}, {0, false, 3}};
  for (const auto* moves : {&fromNobodyDown, &fromNobodyUp}) {
    endFollowing(sources);
    for (const Move& m : *moves) {
      EXPECT_EQ(moveFollowedRow(sources, SessionKind::Race, m.step), m.changed);
      EXPECT_EQ(followedSlot(sources), m.followed);
    }
  }
  closeSources(sources);
  EXPECT_FALSE(moveFollowedRow(sources, SessionKind::Race, 1)) << "no results, no rows";
}

// A new source, or another replay put in the slot, ends following.
TEST_F(FollowedDriver, ANewSourceEndsFollowing) {
  ASSERT_TRUE(chooseFollowed(sources, 7));
  const uint32_t generation = sources.followGeneration;
  closeSources(sources);
  EXPECT_EQ(followedSlot(sources), kNoSlot);
  EXPECT_NE(sources.followGeneration, generation);
  openReplay();
  EXPECT_EQ(followedSlot(sources), kNoSlot) << "the choice does not carry over to the next source";

  ASSERT_TRUE(chooseFollowed(sources, 7));
  auto previous = std::move(sources.currentReplay);
  openReplay();  // replaced without closing, while the old player still exists
  EXPECT_EQ(followedSlot(sources), kNoSlot);
  RecordingSurface overlay, own;
  drawSourceOverlay(sources, overlay);
  replay().drawReplayOverlay(own);
  EXPECT_TRUE(sameCalls(overlay.calls, own.calls)) << "no ring for the old choice";
}

// In a live race, a new driver in the followed slot ends following; one in another slot does not.
TEST(FollowedLiveDriver, ANewDriverInTheSlotEndsFollowing) {
  using live::operator+;
  NullNet net;
  FakeClock clock{5000};
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  RaceSources sources;
  sources.currentLive =
      std::make_unique<LiveSession>(LiveEnvironment{net, clock, host, "", delay}, LiveServer{0x0100007F, 32001, ""});
  auto send = [&](const live::Bytes& payload) {
    const live::Bytes f = live::frame(4, payload);
    dispatchFrame(sources.currentLive->inbox(), f.data(), static_cast<uint16_t>(f.size()), clock.tickMs());
    clock.advance(10);
    stepSource(sources);
  };
  send(live::driverItem("Ann", "Lind", 0, 2) + live::driverItem("Bo", "Kern", 4, 5));
  ASSERT_TRUE(chooseFollowed(sources, 2));
  send(live::driverItem("Cy", "Moe", 1, 5));
  EXPECT_EQ(followedSlot(sources), 2) << "another slot's new driver";
  const uint32_t generation = sources.followGeneration;
  send(live::driverItem("Di", "Nor", 3, 2));
  EXPECT_EQ(followedSlot(sources), kNoSlot);
  EXPECT_NE(sources.followGeneration, generation);
  ASSERT_TRUE(chooseFollowed(sources, 2)) << "the new driver can be followed";
  closeSources(sources);
  EXPECT_EQ(followedSlot(sources), kNoSlot);
}

// "Camera follows": only with a car followed; it zooms a fitted map in and keeps the car's disc in
// the middle of the 640 x 480 map while the replay plays; following nobody or a new source ends it.
TEST_F(FollowedDriver, TheCameraKeepsTheFollowedCarInTheMiddle) {
  EXPECT_FALSE(toggleCamera(sources));  // nobody followed
  EXPECT_FALSE(sources.cameraFollows);
  ASSERT_TRUE(chooseFollowed(sources, 7));
  ASSERT_TRUE(toggleCamera(sources));
  ASSERT_TRUE(sources.cameraFollows);
  EXPECT_DOUBLE_EQ(replay().track->view.zoom, kCameraZoom);
  auto centredOn = [&](int slot) {
    const std::vector<int> disc = discOf(slot);
    return disc.size() == 4 && std::abs((disc[0] + disc[2]) / 2 - 320) <= 1 && std::abs((disc[1] + disc[3]) / 2 - 240) <= 1;
  };
  EXPECT_TRUE(centredOn(7));
  runReplayCommand(sources, cmd::Play);
  int moved = 0;
  for (int t = 0; t < 20; ++t) {
    clock.advance(100);
    stepSource(sources);
    moved += cameraStep(sources);
    EXPECT_TRUE(centredOn(7)) << t;
  }
  EXPECT_GT(moved, 10);
  // A hand on the zoom keeps the camera; following nobody ends it and leaves the view.
  const double zoom = replay().track->view.zoom;
  ASSERT_TRUE(endFollowing(sources));
  EXPECT_FALSE(sources.cameraFollows);
  clock.advance(100);
  stepSource(sources);
  EXPECT_FALSE(cameraStep(sources));
  EXPECT_DOUBLE_EQ(replay().track->view.zoom, zoom);
  // Off again by the toggle, and with a new source.
  ASSERT_TRUE(chooseFollowed(sources, 3));
  ASSERT_TRUE(toggleCamera(sources));
  ASSERT_TRUE(toggleCamera(sources));
  EXPECT_FALSE(sources.cameraFollows);
  ASSERT_TRUE(toggleCamera(sources));
  closeSources(sources);
  EXPECT_FALSE(sources.cameraFollows);
  openReplay();
  EXPECT_FALSE(replay().track->view.zoomed());
  EXPECT_FALSE(cameraStep(sources));
}

}  // namespace
