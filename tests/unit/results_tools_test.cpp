// Results of a whole meeting written by the project's tools (zemtrack, zemreplay): agreement with
// the standings after playing the replay to its end, and the kervio-results console tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "support/meeting_tools.h"
#include "support/replay_fixture.h"
#include "version.h"

namespace {

using fixture::readText;

class ResultsTools : public fixture::MeetingTools {
 protected:
  ResultsTools()
      : MeetingTools("results_tools", "--preset demo --display 'Demo Ring'",
                     "--drivers 12 --training 150 --race 200 --seed 11") {}
  int results(const std::string& arguments) { return kervioResults(arguments); }
};

TEST_F(ResultsTools, TheRaceClassificationIsTheStandingsAfterPlayingToTheEnd) {
  RecordingHost host;
  FakeClock clock{1000};
  ReplayPlayer player(rpy.c_str(), zem.c_str(), host, clock);
  ASSERT_NE(player.track, nullptr);
  Results results;
  results.loadFromDrivers(player.drivers);  // at load, before a single frame is played

  clock.advance(1000);
  player.nextSession();
  ASSERT_TRUE(player.stepPlayback());
  player.nextSession();
  ASSERT_TRUE(player.stepPlayback());
  ASSERT_EQ(player.raceOrder.mode, 1);
  // Crossings after the last frame's clock, if any, count as well.
  player.raceOrder.advanceTo(kCrossingEnd - 1, player.drivers);

  const RaceOrder& order = player.raceOrder;
  const SessionResults& race = results.session(SessionKind::Race);
  ASSERT_EQ(race.rowCount, 12);
  int row = 0;
  for (int p = 0; p < kSlots; ++p) {
    const uint8_t slot = order.order[p];
    if (!player.drivers[slot]) continue;
    EXPECT_EQ(race.rows[row].slot, slot) << "position " << row + 1;
    EXPECT_EQ(race.cars[slot].standing.laps, order.standings[slot].laps);
    EXPECT_EQ(race.cars[slot].standing.bestLap, order.standings[slot].bestLap);
    EXPECT_EQ(race.cars[slot].standing.lastCrossing, order.standings[slot].lastCrossing);
    ++row;
  }
  // The meeting laps its slowest car: the last row is behind by laps.
  EXPECT_EQ(race.rows[0].gap, GapKind::Leader);
  EXPECT_EQ(race.rows[11].gap, GapKind::Laps);
}

// The results as of the playback position, worked out from the crossing tables, stand as the
// standings do at that moment: the same cars in the same order with the same laps and best laps,
// while the replay plays at 5x through both sessions and after jumps back and forth.
TEST_F(ResultsTools, AsOfNowIsTheStandingsAtThePlaybackPosition) {
  RecordingHost host;
  FakeClock clock{1000};
  ReplayPlayer player(rpy.c_str(), zem.c_str(), host, clock);
  ASSERT_NE(player.track, nullptr);
  Results now;
  int compared = 0, withCrossings = 0;
  auto expectSameAsStandings = [&](const std::string& where) {
    SCOPED_TRACE(where);
    now.loadAsOf(player.drivers, player.session, player.sessionTimeMs());
    const RaceOrder& order = player.raceOrder;
    const SessionResults& s = now.session(order.mode != 0 ? SessionKind::Race : SessionKind::Training);
    std::vector<int> standings, results;
    for (int p = 0; p < kSlots; ++p) {
      if (player.drivers[order.order[p]]) standings.push_back(order.order[p]);
      if (player.drivers[s.order[p]]) results.push_back(s.order[p]);
    }
    ASSERT_EQ(results, standings);
    for (int slot = 0; slot < kSlots; ++slot) {
      if (!player.drivers[slot]) continue;
      ASSERT_EQ(s.cars[slot].standing.laps, order.standings[slot].laps) << slot;
      ASSERT_EQ(s.cars[slot].standing.bestLap, order.standings[slot].bestLap) << slot;
      ASSERT_EQ(s.cars[slot].standing.lastCrossing, order.standings[slot].lastCrossing) << slot;
      withCrossings += order.standings[slot].laps != 0;
    }
    // A session not begun yet has no crossing; one that is over, all of them.
    if (player.session == 1) {
      Results whole;
      whole.loadFromDrivers(player.drivers);
      for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(now.session(SessionKind::Training).cars[slot].standing.laps,
                  whole.session(SessionKind::Training).cars[slot].standing.laps);
    } else {
      for (int slot = 0; slot < kSlots; ++slot) EXPECT_EQ(now.session(SessionKind::Race).cars[slot].standing.laps, 0u);
    }
    ++compared;
  };
  expectSameAsStandings("loaded");
  player.forward();
  while (player.playbackPosition < player.timelineLength()) {
    clock.advance(2000);  // ten seconds of the replay
    ASSERT_TRUE(player.stepPlayback());
    ASSERT_NO_FATAL_FAILURE(expectSameAsStandings("played to frame " + std::to_string(player.playbackPosition)));
  }
  const uint32_t length = player.timelineLength();
  for (uint32_t target : {length / 3, 100u, length - 50, 0u, length / 2}) {
    ASSERT_TRUE(player.seekTo(target));
    ASSERT_NO_FATAL_FAILURE(expectSameAsStandings("jumped to frame " + std::to_string(target)));
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(withCrossings, 100) << "the replay's standings hardly move: the comparison shows little";
}

TEST_F(ResultsTools, TheConsoleToolPrintsBothSessions) {
  ASSERT_EQ(results("'" + rpy + "'"), 0) << err;
  EXPECT_EQ(out.rfind("session,position,slot,driver,car,laps,", 0), 0u);
  EXPECT_NE(out.find("\r\ntraining,1,"), std::string::npos);
  EXPECT_NE(out.find("\r\nrace,12,"), std::string::npos);
  EXPECT_EQ(err, "");

  ASSERT_EQ(results("'" + rpy + "' --session race --format json --zem '" + zem + "'"), 0) << err;
  EXPECT_NE(out.find("\"track\": \"Demo Ring\""), std::string::npos);
  EXPECT_EQ(out.find("\"session\": \"training\""), std::string::npos);
  EXPECT_NE(out.find("\"session\": \"race\""), std::string::npos);

  ASSERT_EQ(results("--format json --session training '" + rpy + "'"), 0) << err;
  EXPECT_NE(out.find("\"track\": \"demo\""), std::string::npos);  // no Zem folder: the replay's name
  EXPECT_EQ(out.find("\"session\": \"race\""), std::string::npos);
}

TEST_F(ResultsTools, TheConsoleToolRefusesWhatItCannotRead) {
  // Malformed files: garbage, a replay cut inside its crossing tables (the drivers end at byte
  // 2132), a missing file.
  fixture::writeFile(folder.file("garbage.rpy"), fixture::Bytes(500, 0x5A));
  const std::string whole = readText(rpy);
  std::ofstream(folder.file("cut.rpy"), std::ios::binary).write(whole.data(), 2300);
  const std::string unreadable[] = {
      "'" + folder.file("garbage.rpy") + "'",
      "'" + folder.file("cut.rpy") + "'",
      "'" + folder.file("missing.rpy") + "'",
      "'" + rpy + "' --zem '" + folder.file("nozem") + "'",  // the track is not there
  };
  for (const auto& arguments : unreadable) {
    EXPECT_EQ(results(arguments), 1) << arguments;
    EXPECT_EQ(err, "could not load replay or track\n") << arguments;
    EXPECT_EQ(out, "") << arguments;
  }
  const std::string usage[] = {
      "",
      "'" + rpy + "' --format xml",
      "'" + rpy + "' --session qualifying",
      "'" + rpy + "' --session",
      "'" + rpy + "' --verbose",
      "'" + rpy + "' '" + rpy + "'",
      "--version '" + rpy + "'",  // the version is asked alone
  };
  for (const auto& arguments : usage) {
    EXPECT_EQ(results(arguments), 2) << arguments;
    EXPECT_NE(err.find("usage: kervio-results REPLAY"), std::string::npos) << arguments;
    EXPECT_EQ(out, "") << arguments;
  }
}

TEST_F(ResultsTools, VersionAloneNamesTheProgramsVersion) {
  EXPECT_EQ(results("--version"), 0);
  EXPECT_EQ(out, std::string("kervio-results ") + KERVIO_VERSION + "\n");
  EXPECT_EQ(err, "");
  EXPECT_NE(std::string(KERVIO_VERSION), "");
}

// --output writes into the file exactly the bytes standard output gets, a name in Windows-1252 as
// UTF-8 included; a file that cannot be written gives the message and is not left behind.
TEST_F(ResultsTools, OutputWritesTheBytesOfStandardOutput) {
  // One driver renamed "Müller" (0xFC in Windows-1252), "Tanaka" having as many bytes.
  std::string bytes = readText(rpy);
  size_t renamed = 0;
  for (size_t at = bytes.find("Tanaka"); at != std::string::npos; at = bytes.find("Tanaka", at)) {
    bytes.replace(at, 6, "M\xFCller");
    ++renamed;
  }
  ASSERT_GT(renamed, 0u);
  const std::string mueller = folder.file("mueller.rpy");
  std::ofstream(mueller, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const std::string arguments = "'" + mueller + "' --format " + format;
    ASSERT_EQ(results(arguments), 0) << err;
    const std::string printed = out;
    EXPECT_NE(printed.find("M\xC3\xBCller"), std::string::npos);
    const std::string file = folder.file(std::string("results.") + format);
    ASSERT_EQ(results(arguments + " --output '" + file + "'"), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(readText(file), printed);
  }

  const std::string nowhere = folder.file("no-such-folder") + "/results.csv";
  EXPECT_EQ(results("'" + mueller + "' --output '" + nowhere + "'"), 1);
  EXPECT_EQ(err, "kervio-results: could not write the results\n");
  EXPECT_FALSE(std::ifstream(nowhere).good());
  EXPECT_EQ(results("'" + mueller + "' --output"), 2);
  EXPECT_NE(err.find("usage: kervio-results REPLAY"), std::string::npos);
}

}  // namespace
