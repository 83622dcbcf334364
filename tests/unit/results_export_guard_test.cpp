// What the export guards against: names that a spreadsheet would take for formulas, and a last
// crossing printed where the source never told one (a live training).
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

TEST(ResultsExportGuard, NamesThatLookLikeFormulasStayText) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {"+49 Racer", "\"'+49 Racer\""},
      {"-.unknown", "\"'-.unknown\""},
      {"@home", "\"'@home\""},
      {"\tTab", "\"'\tTab\""},
      {"\rCR", "\"'\rCR\""},
      {"=\"x\",1", "\"'=\"\"x\"\",1\""},  // quotes still doubled
      {"A.Lind", "A.Lind"},
      {"Lind, A", "\"Lind, A\""},
      {"a=b", "a=b"},  // only the first character counts
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(csvTextField(c.in), c.out) << c.in;
}

TEST(ResultsExportGuard, CsvOfAReplayWritesFormulaNamesAsText) {
  fixture::TempFolder folder("results_export_guard");
  const std::string path = folder.file("formula.rpy");
  auto bytes = fixture::ReplayBytes::standard({{"", "=HYPERLINK(1)", 0, 3}, {"", "@cmd", 1, 7}});
  bytes.lapBlock().crossings(3, {1000, 62000}).crossings(7, {1500, 64000});
  bytes.lapBlock().crossings(3, {900, 60900}).crossings(7, {1100, 62300});
  bytes.frameStream();
  ASSERT_TRUE(fixture::writeFile(path, bytes.bytes));
  RecordingHost host;
  FakeClock clock(1000);
  ReplayPlayer player(path.c_str(), nullptr, host, clock);
  EXPECT_EQ(player.track, nullptr) << "no Zem folder: no track looked up";
  ASSERT_NE(player.startTick, 0u) << "the replay itself reads";
  Results results;
  results.loadFromDrivers(player.drivers);
  const std::string csv = resultsCsv(ResultsSource{results, player.drivers, "ring"}, SessionChoice::Race);
  EXPECT_NE(csv.find(",\"'=HYPERLINK(1)\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",\"'@cmd\","), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",=HYPERLINK"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",+1.40,"), std::string::npos) << "the gap is left as it is:\n" << csv;
}

// A live training record tells lap times only: the crossing is unknown, not 0.
TEST(ResultsExportGuard, LiveTrainingHasNoLastCrossing) {
  Results results;
  results.setPresentSlots(1u << 2 | 1u << 4);
  TimingRecord training;  // slot 2, lap 1: best 61000, last 61000
  training.bytes[0] = 2;
  training.bytes[1] = 1;
  for (int i = 0; i < 4; ++i) training.bytes[2 + i] = training.bytes[6 + i] = uint8_t(61000 >> (8 * i));
  results.apply(training);
  TimingRecord race;  // slot 4 in the race: crossing 90000, best 0
  race.bytes[0] = 4 | 0x80;
  race.bytes[1] = 1;
  for (int i = 0; i < 4; ++i) race.bytes[2 + i] = uint8_t(90000 >> (8 * i));
  results.apply(race);
  DriverSlots drivers;
  const ResultsSource source{results, drivers, "ring"};
  const std::string json = resultsJson(source, SessionChoice::All);
  EXPECT_EQ(json.find("\"last_crossing_ms\": 0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"last_crossing_ms\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"last_crossing_ms\": 90000"), std::string::npos) << "a race crossing is known:\n" << json;
  const std::string csv = resultsCsv(source, SessionChoice::Training);
  EXPECT_EQ(csv.substr(csv.size() - 3), ",\r\n") << csv;  // the last field empty
}

}  // namespace
