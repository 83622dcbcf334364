/*
 * Builds window title text: makeTitleSuffix makes " - name", shortened to kLongestTitleName UTF-16
 * units, and composeWindowTitles joins it to the main, chat and standings titles.
 */
#include "app/window_titles.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/utf.h"

void makeTitleSuffix(char (&suffix)[kTitleSuffixSize], const char* name) {
  if (!name) {
    suffix[0] = 0;
    return;
  }
  // The length is bounded, so a very long name is scanned no further than the suffix can hold.
  const size_t length = strnlen(name, kTitleSuffixSize);
  const std::string_view text(name, length);
  if (length < kTitleSuffixSize && utf16Length(text) <= kLongestTitleName) {
    std::snprintf(suffix, sizeof suffix, " - %s", name);
    return;
  }
  // Too long: as much of the start as fits with "..." after it.
  const int kept = int(utf8PrefixWithin(text, kLongestTitleName - 3));
  std::snprintf(suffix, sizeof suffix, " - %.*s...", kept, name);
}

void composeWindowTitles(const char* appTitle, const char* suffix, WindowTitles& titles) {
  if (suffix[0]) {
    // "%.99s" caps the program's title at 99 bytes, and the rest of kSize holds the whole suffix
    // and the terminator.
    std::snprintf(titles.main, sizeof titles.main, "%.99s%s", appTitle, suffix);
    std::snprintf(titles.chat, sizeof titles.chat, "chat%s", suffix);
    std::snprintf(titles.standings, sizeof titles.standings, "standings%s", suffix);
  } else {
    std::snprintf(titles.main, sizeof titles.main, "%.99s", appTitle);
    std::snprintf(titles.chat, sizeof titles.chat, "chat window");
    std::snprintf(titles.standings, sizeof titles.standings, "standings window");
  }
}

const char* fileNameOfPath(const char* path) {
  const char* lastBackslash = std::strrchr(path, '\\');
  return lastBackslash ? lastBackslash + 1 : path;
}
