#pragma once
// The names of recorded races: the file name suggested for a live race (server, track and date),
// and the free name that a recording of every live race takes in its folder without overwriting.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/recording.h"

// The local date and time a recording starts at.
struct RecordingDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// A name part holds at most this many characters (UTF-16 units) once made safe, so the suggested
// name stays far below the 255 characters Windows allows for a file name.
constexpr size_t kRecordingNamePartChars = 64;

// "<server> - <track> - YYYY-MM-DD HH-MM.rpy" in UTF-8. The server and track names are
// Windows-1252 bytes (as the server sends them) and become UTF-8; the characters Windows forbids
// in a file name (< > : " / \ | ? *) and control characters become "_", spaces and dots at either
// end of a part go, and each part is cut at kRecordingNamePartChars characters. A server without a
// name is "live race"; a track without one is left out. Date fields out of range print as zeros.
std::string recordingFileName(const char* serverName, const char* trackName, const RecordingDate& date);

// The file name `name` with " (n)" before its extension for n >= 2: "a.rpy", "a (2).rpy", ...
std::string numberedRecordingName(const std::string& name, int number);

// A path in `folder` (UTF-8, with or without a closing backslash) for the file `name`.
std::string pathInFolder(const std::string& folder, const std::string& name);

// The longest path the program hands to Windows, in characters (UTF-16 units) with the terminator.
constexpr size_t kRecordingPathChars = 500;
// The tries of numbered names before a recording of every live race gives up.
constexpr int kRecordingNameTries = 999;

// Starts a recording of every live race in `folder` under `name`, never over an existing file:
// `start` (startRecording with replace unset) is tried with "name", "name (2)", ... while it
// answers FileExists. Answers what the last try answered; CannotCreate when no name fits
// kRecordingPathChars or all kRecordingNameTries are taken. `chosen` gets the path started.
RecordStart startUnderFreeName(const std::string& folder, const std::string& name,
                               const std::function<RecordStart(const std::string& path)>& start,
                               std::string* chosen = nullptr);
