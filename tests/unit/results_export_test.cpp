// CSV and JSON of a small meeting, compared whole; CSV quoting and the 8-bit to UTF-8 conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "results/results_export.h"
#include "support/replay_fixture.h"

namespace {

using fixture::ReplayBytes;

// A.Lind wins the race by 2.5 s; the second name holds a comma, quotes and an 8-bit e acute; B.Kern
// never crosses. In training the second car's only lap was invalid, so it stands with B.Kern among
// the cars without a best lap, without a place, ahead of B.Kern for its laps.
struct SmallMeeting {
  SmallMeeting() {
    const std::string path = folder.file("small.rpy");
    auto bytes = ReplayBytes::standard({{"Ann", "Lind", 0, 3}, {"", "R\xE9, \"Q\"", 4, 7}, {"Bo", "Kern", 1, 1}});
    bytes.lapBlock().crossings(3, {1000, 62000}).crossings(7, {1500, 64000 | kCrossingInvalidLap});
    bytes.lapBlock().crossings(3, {900, 60900, 121800}).crossings(7, {1100, 62300, 124300});
    bytes.frameStream();
    EXPECT_TRUE(fixture::writeFile(path, bytes.bytes));
    player = std::make_unique<ReplayPlayer>(path.c_str(), "", host, clock);
    results.loadFromDrivers(player->drivers);
  }
  ResultsSource source() const { return ResultsSource{results, player->drivers, "R\xE9gion"}; }
  fixture::TempFolder folder{"results_export"};
  RecordingHost host;
  FakeClock clock{1000};
  std::unique_ptr<ReplayPlayer> player;
  Results results;
};

TEST(ResultsExport, CsvOfASmallMeeting) {
  SmallMeeting m;
  EXPECT_EQ(resultsCsv(m.source(), SessionChoice::All),
            "session,position,slot,driver,car,laps,best_lap_ms,best_lap,gap_ms,gap_laps,gap,last_crossing_ms\r\n"
            "training,1,3,A.Lind,BRA,2,61000,1:01.00,,,,62000\r\n"
            "training,,7,\"R\xC3\xA9, \"\"Q\"\"\",FER,2,,,,,,64000\r\n"
            "training,,1,B.Kern,BRM,0,,,,,,\r\n"
            "race,1,3,A.Lind,BRA,3,60000,1:00.00,,,,121800\r\n"
            "race,2,7,\"R\xC3\xA9, \"\"Q\"\"\",FER,3,61200,1:01.20,2500,,+2.50,124300\r\n"
            "race,3,1,B.Kern,BRM,0,,,,,,\r\n");
  const std::string raceOnly = resultsCsv(m.source(), SessionChoice::Race);
  EXPECT_EQ(raceOnly.find("training"), std::string::npos);
  EXPECT_NE(raceOnly.find("race,3,1,B.Kern"), std::string::npos);
}

TEST(ResultsExport, JsonOfASmallMeeting) {
  SmallMeeting m;
  EXPECT_EQ(resultsJson(m.source(), SessionChoice::Race), R"({
  "format": "kervio-results",
  "version": 1,
  "track": "Région",
  "sessions": [
    {
      "session": "race",
      "classification": [
        {
          "position": 1,
          "slot": 3,
          "driver": "A.Lind",
          "car": "BRA",
          "laps": 3,
          "best_lap_ms": 60000,
          "best_lap": "1:00.00",
          "gap_ms": null,
          "gap_laps": null,
          "gap": "",
          "last_crossing_ms": 121800,
          "lap_times": [
            {
              "lap": 1,
              "crossing_ms": 900,
              "time_ms": null,
              "time": null,
              "valid": false
            },
            {
              "lap": 2,
              "crossing_ms": 60900,
              "time_ms": 60000,
              "time": "1:00.00",
              "valid": true
            },
            {
              "lap": 3,
              "crossing_ms": 121800,
              "time_ms": 60900,
              "time": "1:00.90",
              "valid": true
            }
          ]
        },
        {
          "position": 2,
          "slot": 7,
          "driver": "Ré, \"Q\"",
          "car": "FER",
          "laps": 3,
          "best_lap_ms": 61200,
          "best_lap": "1:01.20",
          "gap_ms": 2500,
          "gap_laps": null,
          "gap": "+2.50",
          "last_crossing_ms": 124300,
          "lap_times": [
            {
              "lap": 1,
              "crossing_ms": 1100,
              "time_ms": null,
              "time": null,
              "valid": false
            },
            {
              "lap": 2,
              "crossing_ms": 62300,
              "time_ms": 61200,
              "time": "1:01.20",
              "valid": true
            },
            {
              "lap": 3,
              "crossing_ms": 124300,
              "time_ms": 62000,
              "time": "1:02.00",
              "valid": true
            }
          ]
        },
        {
          "position": 3,
          "slot": 1,
          "driver": "B.Kern",
          "car": "BRM",
          "laps": 0,
          "best_lap_ms": null,
          "best_lap": null,
          "gap_ms": null,
          "gap_laps": null,
          "gap": "",
          "last_crossing_ms": null,
          "lap_times": []
        }
      ]
    }
  ]
}
)");
}

TEST(ResultsExport, JsonMarksAnInvalidLapAndKeepsBothSessions) {
  SmallMeeting m;
  const std::string json = resultsJson(m.source(), SessionChoice::All);
  EXPECT_NE(json.find(R"("session": "training")"), std::string::npos);
  EXPECT_NE(json.find(R"("session": "race")"), std::string::npos);
  // An invalid lap has no time in either key, as the car's best lap has none.
  EXPECT_NE(json.find(R"("crossing_ms": 64000,
              "time_ms": null,
              "time": null,
              "valid": false)"),
            std::string::npos);
  EXPECT_EQ(json.find("-.--"), std::string::npos);
  // A training car without a valid lap has no place.
  EXPECT_NE(json.find(R"("position": null,
          "slot": 7,)"),
            std::string::npos);
}

// Training cars without a valid lap, after the timed ones: more laps first, equal laps by name
// (not by slot), none with a place. The race keeps every car placed.
TEST(ResultsExport, TrainingCarsWithoutATimeGoByLapsThenName) {
  fixture::TempFolder folder{"results_untimed"};
  const std::string path = folder.file("untimed.rpy");
  auto bytes = ReplayBytes::standard(
      {{"Zed", "Ames", 0, 2}, {"Al", "Zorn", 0, 4}, {"Cy", "Berg", 1, 6}, {"Di", "Cole", 2, 9}, {"Ed", "Dunn", 3, 11}});
  bytes.lapBlock()
      .crossings(2, {1000, 2000 | kCrossingInvalidLap})
      .crossings(4, {1200, 3000 | kCrossingInvalidLap})
      .crossings(6, {1500})
      .crossings(9, {800, 50000});
  bytes.lapBlock().crossings(9, {700});
  bytes.frameStream();
  ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
  RecordingHost host;
  FakeClock clock{1000};
  ReplayPlayer player(path.c_str(), "", host, clock);
  Results results;
  results.loadFromDrivers(player.drivers);
  const std::string csv = resultsCsv(ResultsSource{results, player.drivers, "T"}, SessionChoice::All);
  const std::string header = csv.substr(0, csv.find("\r\n") + 2);
  EXPECT_EQ(csv.substr(header.size()),
            "training,1,9,D.Cole,COO,2,49200,49.20,,,,50000\r\n"
            "training,,4,A.Zorn,BRA,2,,,,,,3000\r\n"
            "training,,2,Z.Ames,BRA,2,,,,,,2000\r\n"
            "training,,6,C.Berg,BRM,1,,,,,,1500\r\n"
            "training,,11,E.Dunn,EAG,0,,,,,,\r\n"
            "race,1,9,D.Cole,COO,1,,,,,,700\r\n"
            "race,2,2,Z.Ames,BRA,0,,,,,,\r\n"
            "race,3,4,A.Zorn,BRA,0,,,,,,\r\n"
            "race,4,6,C.Berg,BRM,0,,,,,,\r\n"
            "race,5,11,E.Dunn,EAG,0,,,,,,\r\n");
}

// Nothing to export: results whose source names no car (a live session before its drivers).
TEST(ResultsExport, ResultsWithoutCarsHaveNothingToExport) {
  Results none;
  EXPECT_FALSE(hasClassifiedCars(none));
  SmallMeeting m;
  EXPECT_TRUE(hasClassifiedCars(m.results));
  m.results.setPresentSlots(0);
  EXPECT_FALSE(hasClassifiedCars(m.results));
}

struct TextCase {
  std::string in;
  std::string out;
};

TEST(ResultsExport, CsvFieldsAreQuotedWhenTheyMustBe) {
  const TextCase cases[] = {
      {"A.Lind", "A.Lind"},
      {"", ""},
      {"Lind, A", "\"Lind, A\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"BT7 ", "\"BT7 \""},
      {" lead", "\" lead\""},
      {"in side", "in side"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.in), c.out) << c.in;
}

TEST(ResultsExport, EightBitNamesBecomeUtf8AsWindows1252) {
  const TextCase cases[] = {
      {"Murl", "Murl"},
      {"\xE9", "\xC3\xA9"},          // e acute
      {"\xFF", "\xC3\xBF"},          // y diaeresis
      {"\xA0", "\xC2\xA0"},          // no-break space
      {"\x80", "\xE2\x82\xAC"},      // euro sign
      {"\x9F", "\xC5\xB8"},          // Y diaeresis
      {"\x8A", "\xC5\xA0"},          // S caron
      {"\x81", "\xC2\x81"},          // unassigned: the control character U+0081
      {"\x01", "\x01"},
      {"M\xFC\x96ller", "M\xC3\xBC\xE2\x80\x93ller"},  // u umlaut, en dash
  };
  for (const auto& c : cases) EXPECT_EQ(windows1252ToUtf8(c.in), c.out) << c.in;
}

}  // namespace
