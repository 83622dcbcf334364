#pragma once
// The titles of the main, chat and standings windows: the program's title, "chat" or "standings",
// followed by " - " and the name of what is shown (a replay file or a live server).
#include <cstddef>

constexpr size_t kTitleSuffixSize = 200;
// The longest name that fits the suffix whole: 200 bytes less " - " and the terminator.
constexpr size_t kLongestTitleName = kTitleSuffixSize - 4;

// " - " and the name; a longer name keeps its first characters and ends in "...". No name: empty.
void makeTitleSuffix(char (&suffix)[kTitleSuffixSize], const char* name);

// The part of a path after its last backslash: the file name that titles show. A path without a
// backslash is its own file name.
const char* fileNameOfPath(const char* path);

struct WindowTitles {
  static constexpr size_t kSize = 100 + kTitleSuffixSize;
  char main[kSize];
  char chat[kSize];
  char standings[kSize];
};

// With a suffix: appTitle, "chat" and "standings" followed by it; without: appTitle,
// "chat window" and "standings window".
void composeWindowTitles(const char* appTitle, const char* suffix, WindowTitles& titles);
