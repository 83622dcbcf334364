// kervio-results --sectors and --compare on a meeting written by the project's tools (zemtrack,
// zemreplay): the sector columns follow the existing ones unchanged, a lap compared with itself has
// no delta anywhere, two cars' laps end their comparison at their lap times, and bad command lines
// are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/meeting_tools.h"

namespace {

using fixture::readText;

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

class LapAnalysisTools : public fixture::MeetingTools {
 protected:
  LapAnalysisTools()
      : MeetingTools("lap_analysis_tools", "--preset demo", "--drivers 12 --training 20 --race 90 --seed 3") {}
  int results(const std::string& arguments) { return kervioResults("'" + rpy + "' " + arguments); }
  // The race's CSV lines (without the header and the empty last line), each split into fields.
  std::vector<std::vector<std::string>> raceRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split(csv, "\r\n"))
      if (line.rfind("race,", 0) == 0) rows.push_back(split(line, ","));
    return rows;
  }
};

TEST_F(LapAnalysisTools, SectorColumnsFollowTheExistingOnesUnchanged) {
  ASSERT_EQ(results("--zem '" + zem + "'"), 0) << err;
  const std::string plain = out;
  ASSERT_EQ(results("--zem '" + zem + "' --sectors"), 0) << err;
  const std::vector<std::string> plainLines = split(plain, "\r\n"), lines = split(out, "\r\n");
  ASSERT_EQ(lines.size(), plainLines.size());
  EXPECT_EQ(lines[0], plainLines[0] + ",best_s1_ms,best_s2_ms,best_s3_ms,ideal_lap_ms");
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].substr(0, plainLines[i].size()), plainLines[i]) << i;
    EXPECT_EQ(split(lines[i].substr(plainLines[i].size()), ",").size(), 5u) << lines[i];
  }
  // Each car with a valid timed lap: three best sectors that add up to its ideal lap, no slower than
  // its best lap (the race has one timed lap per car, so they are equal).
  const auto rows = raceRows(out);
  ASSERT_EQ(rows.size(), 12u);
  int timed = 0;
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 16u);
    if (f[6].empty()) continue;
    ++timed;
    const long s1 = std::stol(f[12]), s2 = std::stol(f[13]), s3 = std::stol(f[14]);
    EXPECT_EQ(s1 + s2 + s3, std::stol(f[15])) << f[3];
    EXPECT_EQ(std::stol(f[15]), std::stol(f[6])) << f[3];
    for (long s : {s1, s2, s3}) EXPECT_GT(s, std::stol(f[6]) / 5) << f[3];
  }
  EXPECT_GE(timed, 10);

  ASSERT_EQ(results("--zem '" + zem + "' --sectors --format json --session race"), 0) << err;
  EXPECT_NE(out.find("\"sectors_ms\": ["), std::string::npos);
  EXPECT_NE(out.find("\"ideal_lap_ms\": " + rows[0][15]), std::string::npos);
}

TEST_F(LapAnalysisTools, ALapAgainstItselfHasNoDeltaAndTwoCarsEndAtTheirLapTimes) {
  ASSERT_EQ(results("--zem '" + zem + "' --sectors"), 0) << err;
  const auto rows = raceRows(out);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_FALSE(rows[0][6].empty());
  ASSERT_FALSE(rows[1][6].empty());
  const std::string a = rows[1][2] + ":2", b = rows[0][2] + ":2";

  ASSERT_EQ(results("--zem '" + zem + "' --compare " + a + " " + a), 0) << err;
  std::vector<std::string> lines = split(out, "\r\n");
  ASSERT_EQ(lines.size(), 603u);  // header, 601 samples, the empty rest after the last line end
  EXPECT_EQ(lines[0], "distance,sector,time_a_ms,time_b_ms,delta_ms,speed_a,speed_b");
  double previous = -1;
  for (size_t i = 1; i <= 601; ++i) {
    const auto f = split(lines[i], ",");
    ASSERT_EQ(f.size(), 7u) << lines[i];
    EXPECT_EQ(f[4], "0.0") << lines[i];
    EXPECT_EQ(f[5], f[6]) << lines[i];
    EXPECT_GT(std::stod(f[0]), previous);
    previous = std::stod(f[0]);
  }

  ASSERT_EQ(results("--zem '" + zem + "' --compare " + a + " " + b), 0) << err;
  lines = split(out, "\r\n");
  ASSERT_EQ(lines.size(), 603u);
  const auto last = split(lines[601], ",");
  EXPECT_EQ(last[1], "3");
  EXPECT_EQ(std::stod(last[2]), std::stod(rows[1][6]));
  EXPECT_EQ(std::stod(last[3]), std::stod(rows[0][6]));
  EXPECT_EQ(std::stod(last[4]), std::stod(rows[1][6]) - std::stod(rows[0][6]));
}

TEST_F(LapAnalysisTools, BadComparisonsAreRefused) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"--sectors", 2, "need the track"},
      {"--compare 1:2 1:2", 2, "need the track"},
      {"--zem '" + zem + "' --compare 1:2", 2, "two laps"},
      {"--zem '" + zem + "' --compare 32:2 1:2", 2, "CAR:LAP"},
      {"--zem '" + zem + "' --compare 1:x 1:2", 2, "CAR:LAP"},
      {"--zem '" + zem + "' --compare :2 1:2", 2, "CAR:LAP"},
      {"--zem '" + zem + "' --compare 1:2 1:99", 1, "no lap 99 of car 1 in the race"},
      {"--zem '" + zem + "' --compare 1:2 1:2 --session training", 1, "no lap 2 of car 1 in the training"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(results(c.arguments), c.status) << c.arguments;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.arguments << ": " << err;
    EXPECT_TRUE(out.empty()) << c.arguments;
  }
}

}  // namespace
