// A whole replay written by the project's own tools (zemtrack, then zemreplay) and played from the
// first frame to the end, checked against the summary that zemreplay writes of its meeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"

namespace {

const std::string kTools = KERVIO_TOOLS_DIR;

// Appends ">/dev/null" to silence stdout and returns the std::system status; the tests only
// compare it with zero, which means success.
int run(const std::string& commandLine) { return std::system((commandLine + " >/dev/null").c_str()); }

struct Summary {
  uint32_t trainingFrames = 0, raceFrames = 0;
  // Keyed by slot: the first of the pair is the training count and the second is the race count,
  // both read from the tool's "driver" lines.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> laps;  // slot: training, race crossings counted
  std::map<uint32_t, uint32_t> carType;
  std::vector<uint32_t> raceOrder;
};

// Reads the summary line by line, and the first word picks the field: "frames" gives the training
// and race frame counts, "driver" gives slot, car type, training and race counts, and "race-order"
// lists slots from first place down. Other lines are ignored, a repeated slot overwrites the
// earlier one, and a missing file gives an empty Summary, so the size checks fail.
Summary readSummary(const std::string& path) {
  Summary s;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "frames") {
      words >> s.trainingFrames >> s.raceFrames;
    } else if (key == "driver") {
      uint32_t slot, type, training, race;
      words >> slot >> type >> training >> race;
      s.laps[slot] = {training, race};
      s.carType[slot] = type;
    } else if (key == "race-order") {
      uint32_t slot;
      while (words >> slot) s.raceOrder.push_back(slot);
    }
  }
  return s;
}

class ReplayTools : public ::testing::Test {
 protected:
  // Every test needs a fresh Zem folder inside the temporary folder with the demo track installed;
  // a failed ASSERT here stops the test before it runs.
  void SetUp() override {
    zem = folder.path().string() + "/zem";
    ASSERT_EQ(run(kTools + "/zemtrack install '" + zem + "' --track demo --preset demo"), 0);
  }
  fixture::TempFolder folder{"replay_tools"};
  std::string zem;
  RecordingHost host;
  FakeClock clock{1000};
};

TEST_F(ReplayTools, ADemoMeetingPlaysToTheEndWithTheRaceOrderOfTheMeeting) {
  const std::string rpy = folder.file("demo.rpy"), summaryPath = folder.file("demo.txt");
  // The fixed seed 7 lets the summary's race order be checked exactly against playback.
  ASSERT_EQ(run(kTools + "/zemreplay --zem '" + zem + "' --track demo --out '" + rpy +
                "' --drivers 14 --training 120 --race 180 --seed 7 --summary '" + summaryPath + "'"),
            0);
  const Summary summary = readSummary(summaryPath);
  ASSERT_EQ(summary.laps.size(), 14u);
  ASSERT_EQ(summary.raceOrder.size(), 14u);

  ReplayPlayer player(rpy.c_str(), zem.c_str(), host, clock);
  ASSERT_NE(player.track, nullptr);
  int present = 0;
  bool longName = false, lastNameOnly = false;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    const auto& d = player.drivers[slot];
    // A slot holds a driver exactly when the summary names that slot.
    ASSERT_EQ(d != nullptr, summary.laps.count(slot) == 1) << slot;
    if (!d) continue;
    ++present;
    EXPECT_EQ(d->entry.carType, summary.carType.at(slot));
    EXPECT_NE(std::string(d->carCode), "??? ");
    // Only one car each needs an 18-character name and a name with no dot, so the meeting shows
    // both name forms.
    longName |= std::strlen(d->displayName) == 18;
    lastNameOnly |= std::strchr(d->displayName, '.') == nullptr && d->displayName[0] != 0;
  }
  EXPECT_EQ(present, 14);
  EXPECT_TRUE(longName);
  EXPECT_TRUE(lastNameOnly);

  // A second of real time: cars appear on the track.
  clock.advance(1000);
  ASSERT_TRUE(player.stepPlayback());
  EXPECT_EQ(player.session, 0);

  player.nextSession();
  ASSERT_TRUE(player.stepPlayback());
  // nextSession then one step puts playback one frame past the training frames, e.g. 120 training
  // frames give position 121.
  EXPECT_EQ(player.playbackPosition, summary.trainingFrames + 1);
  EXPECT_EQ(player.session, 1);
  ASSERT_EQ(player.raceOrder.mode, 1);
  int seenAtStart = 0;
  for (const auto& d : player.drivers) seenAtStart += d && d->seen;
  EXPECT_EQ(seenAtStart, 14);  // the whole grid stands on the track

  player.nextSession();
  ASSERT_TRUE(player.stepPlayback());
  // After the race, playback stands one frame past both sessions, and the test expects speed -1
  // there.
  EXPECT_EQ(player.playbackPosition, summary.trainingFrames + summary.raceFrames + 1);
  EXPECT_EQ(player.speed, -1);

  const RaceOrder& order = player.raceOrder;
  EXPECT_EQ(order.mode, 1);
  // Each car's race laps must equal the race crossings the summary counted for its slot.
  for (const auto& [slot, laps] : summary.laps) EXPECT_EQ(order.standings[slot].laps, laps.second) << slot;
  for (size_t place = 0; place < summary.raceOrder.size(); ++place)
    EXPECT_EQ(order.order[place], summary.raceOrder[place]) << place;
  // Plausible: laps never rise down the order, the leader did several, someone was lapped.
  const uint32_t leaderLaps = order.standings[order.order[0]].laps;
  EXPECT_GE(leaderLaps, 3u);
  // Walks places 1 to 13, and each car may have no more laps than the car placed ahead of it.
  for (size_t place = 1; place < 14; ++place)
    EXPECT_LE(order.standings[order.order[place]].laps, order.standings[order.order[place - 1]].laps);
  // The last of the 14 cars has fewer laps than the leader, so at least one car was lapped.
  EXPECT_LT(order.standings[order.order[13]].laps, leaderLaps);
  for (size_t place = 0; place < 14; ++place) EXPECT_GT(order.standings[order.order[place]].bestLap, 0u);
}

TEST_F(ReplayTools, ACarSetWrittenInCapitalsGivesTheCarCodes) {
  const std::string rpy = folder.file("upper.rpy");
  ASSERT_EQ(run(kTools + "/zemreplay --zem '" + zem + "' --track demo --out '" + rpy +
                "' --drivers 7 --training 5 --race 5 --car-set lite65 --car-set-upper"),
            0);
  ReplayPlayer player(rpy.c_str(), zem.c_str(), host, clock);
  ASSERT_NE(player.track, nullptr);
  std::vector<std::string> codes;
  for (const auto& d : player.drivers)
    if (d) codes.emplace_back(d->carCode);
  ASSERT_EQ(codes.size(), 7u);
  // Car codes are four characters padded with spaces, and each of the seven must appear exactly
  // once among the seven cars.
  for (const char* code : {"BT11", "BRM ", "COO ", "BT7 ", "FER ", "LOT ", "HON "})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << code;
}

TEST_F(ReplayTools, ZemreplayRefusesAMissingTrackAndBadOptions) {
  const std::string rpy = folder.file("none.rpy");
  // Three refusals: an unknown track, 32 drivers, and no --out path; "2>/dev/null" hides their
  // error messages.
  EXPECT_NE(run(kTools + "/zemreplay --zem '" + zem + "' --track nowhere --out '" + rpy + "' 2>/dev/null"), 0);
  EXPECT_NE(run(kTools + "/zemreplay --zem '" + zem + "' --track demo --out '" + rpy + "' --drivers 32 2>/dev/null"), 0);
  EXPECT_NE(run(kTools + "/zemreplay --zem '" + zem + "' --track demo 2>/dev/null"), 0);
}

}  // namespace
