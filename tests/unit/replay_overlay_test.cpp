// What a replay paints: the track, the markers of the cars seen in the latest frame and the
// session clock line; and the standings hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "race/race_order.h"
#include "replay/replay_player.h"
#include "replay/session_clock.h"
#include "support/replay_fixture.h"
#include "track/car_marker.h"
#include "writers/zem_writer.h"

namespace {

using fixture::ReplayBytes;

// The kind goes in the low 8 bits of the clock word and the hundredths above it, as the call below
// builds it.
struct ClockCase {
  uint8_t kind;
  uint32_t hundredths;
  const char* text;  // nullptr: nothing is written
};

// Training with zero hundredths shows nothing, while a race shows from zero. Kinds other than 0
// and 1 show nothing. Hundredths are cut, not rounded: 2*360000 + 6100 + 99 = 726199 hundredths is
// 2 h and 61.99 s, which prints as 02:01:01. 0xFFFFFF, the most the 24 bits above the kind hold,
// is 16777215 hundredths, about 167772 s, which prints as 46:36:12.
TEST(ReplayClockLine, ShowsTheSessionTime) {
  const ClockCase cases[] = {
      {0, 0, nullptr},                       // no training clock before a non-zero one
      {0, 1, "Training: 00:00:00"},
      {0, 9000, "Training: 00:01:30"},
      {1, 9000, "Race: 00:01:30"},
      {1, 0, "Race: 00:00:00"},             // a race shows its clock from the start
      {0, 2 * 360000 + 6100 + 99, "Training: 02:01:01"},
      {1, 0xFFFFFF, "Race: 46:36:12"},
      {2, 9000, nullptr},
      {255, 9000, nullptr},
  };
  for (const auto& c : cases) {
    char text[40] = "untouched";
    const bool shown = formatSessionClock((c.hundredths << 8) | c.kind, text, sizeof text);
    EXPECT_EQ(shown, c.text != nullptr) << c.hundredths;
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    }
  }
}

class ReplayOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
  }
  // Fitting the track to a 400 by 300 window gives the drawing calls real screen coordinates to
  // compare.
  std::unique_ptr<ReplayPlayer> open(const ReplayBytes& bytes) {
    const std::string path = folder.file("overlay.rpy");
    EXPECT_TRUE(fixture::writeFile(path, bytes.bytes));
    auto player = std::make_unique<ReplayPlayer>(path.c_str(), folder.path().string().c_str(), host, clock);
    if (player->track) player->track->fitToWindow(400, 300);
    return player;
  }
  void stepOneFrame(ReplayPlayer& player) {
    // Frames are due 36 a second; the clock is set 1 ms past the next frame's time. From position
    // 0 that is startTick + 1000/36 + 1, or startTick + 28 in integer steps.
    clock.set(player.startTick + (player.playbackPosition + 1) * 1000 / 36 + 1);
    player.stepPlayback();
  }
  fixture::TempFolder folder{"replay_overlay"};
  RecordingHost host;
  FakeClock clock{7000};
};

std::vector<SurfaceCall> textCalls(const RecordingSurface& s) {
  std::vector<SurfaceCall> out;
  for (const auto& c : s.calls)
    if (c.kind == SurfaceCall::Text) out.push_back(c);
  return out;
}

// Checks that b appears in a starting at index `from`, call for call, by kind, text, colour and
// all eight values.
bool sameCalls(const std::vector<SurfaceCall>& a, size_t from, const std::vector<SurfaceCall>& b) {
  if (a.size() < from + b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    const auto& x = a[from + i];
    const auto& y = b[i];
    if (x.kind != y.kind || x.text != y.text || !(x.colour == y.colour)) return false;
    for (int k = 0; k < 8; ++k)
      if (x.v[k] != y.v[k]) return false;
  }
  return true;
}

// The overlay must be the track's own calls, then each driver's marker calls in slot order, then
// the clock text at (2, 2) in black. Slot 7 is not in the position list, so it is unseen and gets
// no label.
TEST_F(ReplayOverlay, DrawsTrackThenTheSeenCarsThenTheClock) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}, {"Cy", "Moe", 2, 9}});
  bytes.frameStream();
  bytes.frame({fixture::sessionClock(0, 9000), fixture::positionList({{3, 100, 0}, {9, 900, -20}})});
  auto player = open(bytes);
  ASSERT_NE(player->track, nullptr);
  EXPECT_STREQ(player->track->displayName, "ring");

  RecordingSurface before;
  player->drawReplayOverlay(before);
  EXPECT_TRUE(textCalls(before).empty());  // no frame yet: no markers, no training clock

  stepOneFrame(*player);
  RecordingSurface surface, trackOnly, markers;
  player->drawReplayOverlay(surface);
  player->track->draw(trackOnly);
  for (const auto& d : player->drivers)
    if (d) drawCarMarker(*d, markers, *player->track);
  ASSERT_FALSE(trackOnly.calls.empty());
  EXPECT_TRUE(sameCalls(surface.calls, 0, trackOnly.calls));
  EXPECT_TRUE(sameCalls(surface.calls, trackOnly.calls.size(), markers.calls));
  const auto texts = textCalls(surface);
  ASSERT_EQ(texts.size(), 3u);  // two names and the clock; the unseen car is not drawn
  EXPECT_EQ(texts[0].text, "A.Lind");
  EXPECT_EQ(texts[1].text, "C.Moe");
  EXPECT_EQ(texts[2].text, "Training: 00:01:30");
  EXPECT_EQ(texts[2].v[0], 2);
  EXPECT_EQ(texts[2].v[1], 2);
  EXPECT_EQ(texts[2].colour, (Rgb{0, 0, 0}));
}

// A race clock at zero hundredths is still written, unlike training.
TEST_F(ReplayOverlay, ARaceClockShowsFromZero) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}});
  bytes.frameStream().frame({fixture::sessionClock(1, 0)});
  auto player = open(bytes);
  ASSERT_NE(player->track, nullptr);
  stepOneFrame(*player);
  RecordingSurface surface;
  player->drawReplayOverlay(surface);
  const auto texts = textCalls(surface);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Race: 00:00:00");
}

// The track named "nowhere" is never installed, so loading ends with no track. NextSession being
// enabled shows construction ran to its end; destroying the player then greys all four commands.
TEST_F(ReplayOverlay, AReplayWhoseTrackIsMissingHasNoTrackAndItsCommandsEndGreyed) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}}, "nowhere");
  bytes.frameStream();
  auto player = open(bytes);
  EXPECT_EQ(player->track, nullptr);
  EXPECT_TRUE(host.isEnabled(cmd::NextSession));  // reached the end of construction
  player.reset();
  for (int c : {cmd::Play, cmd::Pause, cmd::Forward, cmd::NextSession}) EXPECT_FALSE(host.isEnabled(c));
}

TEST_F(ReplayOverlay, ATrackNameFillingAll16BytesNamesThatTrack) {
  zem::InstallOptions options;
  options.trackName = "abcdefghijklmnop";
  options.layout = zem::presetLayout("oval");
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(folder.path().string(), options, length, error)) << error;
  // The car set directly follows the name field; it must not become part of the name.
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}}, "abcdefghijklmnop", "cars67");
  bytes.frameStream();
  auto player = open(bytes);
  ASSERT_NE(player->track, nullptr);
  EXPECT_STREQ(player->track->displayName, "abcdefghijklmnop");
}

// After one frame, slot 7 leads the race order. The hook must give exactly the calls of drawing
// that order directly with the replay's drivers.
TEST_F(ReplayOverlay, TheStandingsHookDrawsTheReplaysRaceOrder) {
  auto bytes = ReplayBytes::standard({{"Ada", "Lind", 4, 3}, {"Bo", "Kern", 6, 7}});
  bytes.lapBlock().crossings(3, {1000, 50000}).crossings(7, {2000, 40000});
  bytes.frameStream().frame({fixture::sessionClock(0, 6000)});
  auto player = open(bytes);
  stepOneFrame(*player);
  ASSERT_EQ(player->raceOrder.order[0], 7);
  RecordingSurface viaHook, direct;
  player->drawStandings(viaHook);
  player->raceOrder.drawStandings(direct, player->drivers);
  ASSERT_FALSE(textCalls(direct).empty());
  EXPECT_TRUE(sameCalls(viaHook.calls, 0, direct.calls));
  EXPECT_EQ(viaHook.calls.size(), direct.calls.size());
}

}  // namespace
