/*
 * Builds the file names of recorded races and finds one that is free. safePart turns each
 * Windows-1252 name into a UTF-8 part that Windows accepts as a file name. recordingFileName joins
 * the server part, the track part and the date into one name. startUnderFreeName combines
 * numberedRecordingName and pathInFolder into candidate paths and hands each one to the caller's
 * start function until it stops answering FileExists.
 */
#include "app/recording_names.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/utf.h"

namespace {

// Forbidden characters are C0 controls and 0x7F to 0x9F, plus the listed punctuation. That
// punctuation is only looked up below 0x80, so strchr never gets a value past ASCII.
bool forbiddenInFileName(uint32_t codePoint) {
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return true;  // control characters
  return codePoint < 0x80 && std::strchr("<>:\"/\\|?*", int(codePoint)) != nullptr;
}

// One part of the name: Windows-1252 bytes to UTF-8, forbidden characters replaced, spaces and dots
// at either end dropped, at most kRecordingNamePartChars characters.
std::string safePart(const char* bytes) {
  std::string part;
  size_t characters = 0;
  // The cap counts input characters before trimming, so a trimmed part can be shorter than
  // kRecordingNamePartChars.
  for (const char* c = bytes; c && *c && characters < kRecordingNamePartChars; ++c) {
    uint32_t codePoint = windows1252CodePoint(static_cast<uint8_t>(*c));
    if (forbiddenInFileName(codePoint)) codePoint = '_';
    char utf8[4];
    part.append(utf8, encodeUtf8(codePoint, utf8));
    ++characters;  // every Windows-1252 character is one UTF-16 unit
  }
  // " .a b. " keeps "a b". A part made only of spaces and dots becomes "", so the caller falls
  // back to "live race" or leaves the track out.
  const size_t first = part.find_first_not_of(" .");
  if (first == std::string::npos) return std::string();
  const size_t last = part.find_last_not_of(" .");
  return part.substr(first, last - first + 1);
}

// A field outside its range prints as zero: month 13 gives "00".
int inRange(int value, int low, int high) { return value >= low && value <= high ? value : 0; }

}  // namespace

std::string recordingFileName(const char* serverName, const char* trackName, const RecordingDate& date) {
  std::string name = safePart(serverName);
  if (name.empty()) name = "live race";
  const std::string track = safePart(trackName);
  if (!track.empty()) name += " - " + track;
  char when[40];
  // The suffix takes at most 23 bytes (" - ", 16 for the date and time, ".rpy"), well inside the
  // 40-byte buffer.
  std::snprintf(when, sizeof when, " - %04d-%02d-%02d %02d-%02d.rpy", inRange(date.year, 0, 9999),
                inRange(date.month, 1, 12), inRange(date.day, 1, 31), inRange(date.hour, 0, 23),
                inRange(date.minute, 0, 59));
  return name + when;
}

std::string numberedRecordingName(const std::string& name, int number) {
  if (number < 2) return name;
  const size_t dot = name.rfind('.');
  // A dot at index 0 is not taken as an extension, so ".rpy" with 2 becomes ".rpy (2)". "a.rpy"
  // with 3 gives "a (3).rpy".
  const size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, at) + " (" + std::to_string(number) + ")" + name.substr(at);
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

RecordStart startUnderFreeName(const std::string& folder, const std::string& name,
                               const std::function<RecordStart(const std::string& path)>& start,
                               std::string* chosen) {
  if (chosen) chosen->clear();
  for (int number = 1; number <= kRecordingNameTries; ++number) {
    const std::string path = pathInFolder(folder, numberedRecordingName(name, number));
    // Stops at the first path that is too long, since later numbers only make the name longer.
    if (utf16Length(path) >= kRecordingPathChars) return RecordStart::CannotCreate;
    const RecordStart result = start(path);
    // Only FileExists moves on to the next number; any other answer, failures included, ends the
    // search.
    if (result == RecordStart::FileExists) continue;
    if (chosen && result == RecordStart::Started) *chosen = path;
    return result;
  }
  return RecordStart::CannotCreate;
}
