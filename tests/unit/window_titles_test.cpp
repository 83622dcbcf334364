/*
 * These tests check three title helpers against tables of cases. makeTitleSuffix fills a buffer of
 * kTitleSuffixSize with " - name", or with nothing when no name is given. composeWindowTitles
 * joins a base name and that suffix into the main, chat and standings titles. fileNameOfPath
 * returns the part of a path after its last backslash.
 */
#include "app/window_titles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct SuffixCase {
  const char* label;
  bool hasName;
  std::string name;
  std::string expected;
};

TEST(MakeTitleSuffix, Table) {
  const std::string fits(kLongestTitleName, 'n');
  const std::string oneTooMany(kLongestTitleName + 1, 'n');
  // A name one character over kLongestTitleName keeps kLongestTitleName - 3 characters and gains
  // "...". So a cut suffix is exactly as long as the longest one that fits whole.
  const SuffixCase cases[] = {
      {"none", false, "", ""},
      {"empty name", true, "", " - "},
      {"file name", true, "race.rpy", " - race.rpy"},
      {"longest that fits", true, fits, " - " + fits},
      {"one too many", true, oneTooMany, " - " + std::string(kLongestTitleName - 3, 'n') + "..."},
      {"far too long", true, std::string(5000, 'z'), " - " + std::string(kLongestTitleName - 3, 'z') + "..."},
  };
  for (const SuffixCase& c : cases) {
    char suffix[kTitleSuffixSize];
    // Filling with 'x' means a suffix without a terminator is caught by the memchr check.
    std::memset(suffix, 'x', sizeof suffix);
    makeTitleSuffix(suffix, c.hasName ? c.name.c_str() : nullptr);
    // This is an ASSERT so the loop stops before std::string reads past an unterminated buffer.
    ASSERT_NE(std::memchr(suffix, 0, sizeof suffix), nullptr) << c.label;
    EXPECT_EQ(std::string(suffix), c.expected) << c.label;
  }
}

TEST(ComposeWindowTitles, Table) {
  struct Case {
    const char* suffix;
    const char* main;
    const char* chat;
    const char* standings;
  };
  // With an empty suffix, chat and standings fall back to "chat window" and "standings window",
  // while main is the bare base name.
  const Case cases[] = {
      {"", "Kervio", "chat window", "standings window"},
      {" - race.rpy", "Kervio - race.rpy", "chat - race.rpy", "standings - race.rpy"},
      {" - ", "Kervio - ", "chat - ", "standings - "},
  };
  for (const Case& c : cases) {
    WindowTitles titles;
    composeWindowTitles("Kervio", c.suffix, titles);
    EXPECT_STREQ(titles.main, c.main);
    EXPECT_STREQ(titles.chat, c.chat);
    EXPECT_STREQ(titles.standings, c.standings);
  }
}

TEST(FileNameOfPath, Table) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // A trailing backslash yields an empty name, and forward slashes are kept as part of the name.
  const Case cases[] = {
      {"Z:\\work\\build\\demo\\demo.rpy", "demo.rpy"},
      {"C:\\race.rpy", "race.rpy"},
      {"race.rpy", "race.rpy"},
      {"", ""},
      {"C:\\replays\\", ""},
      {"\\\\server\\share\\a b.rpy", "a b.rpy"},
      {"Z:/unix/style/x.rpy", "Z:/unix/style/x.rpy"},  // only the backslash separates
  };
  for (const Case& c : cases) EXPECT_STREQ(fileNameOfPath(c.path), c.expected) << c.path;
}

// The longest suffix still fits every title whole.
TEST(ComposeWindowTitles, LongestSuffixFits) {
  char suffix[kTitleSuffixSize];
  makeTitleSuffix(suffix, std::string(1000, 'q').c_str());
  WindowTitles titles;
  // A 99-character base name plus the longest suffix must still come out whole.
  composeWindowTitles(std::string(99, 'K').c_str(), suffix, titles);
  EXPECT_EQ(std::string(titles.main), std::string(99, 'K') + suffix);
  EXPECT_EQ(std::string(titles.standings), std::string("standings") + suffix);
}

}  // namespace
