#pragma once
// The titles of the main, chat and standings windows: the program's title, "chat" or "standings",
// followed by " - " and the name of what is shown (a replay file or a live server). Titles are
// UTF-8: a file name as it is, a server's Windows-1252 name converted; the shell sets them through
// the wide calls.
#include <cstddef>

// The longest name that fits the suffix whole: 196 characters (UTF-16 units), what 200 bytes hold
// less " - " and the terminator in an 8-bit title.
constexpr size_t kLongestTitleName = 196;
// " - ", the longest name in UTF-8 (at most three bytes per unit) and the terminator.
constexpr size_t kTitleSuffixSize = 3 + 3 * kLongestTitleName + 1;

// " - " and the UTF-8 name; a longer name keeps its first characters and ends in "...", never
// cutting a character in two. No name: empty.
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
