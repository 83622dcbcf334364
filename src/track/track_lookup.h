#pragma once
// Finding a track in the Zem installation: the paths under <zem>/tracks/<name>/, the track archive
// (".dat") and the display names in track.ini.
#include <cstddef>

#include "platform/file_reader.h"

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

constexpr size_t kTrackPathSize = 256;  // 255 characters and the terminator
// The UTF-8 form of a path of kTrackPathSize - 1 characters (UTF-16 units) takes at most three bytes
// per unit: a buffer of this size holds every path that fits in characters.
constexpr size_t kTrackPathBytes = 3 * (kTrackPathSize - 1) + 1;
constexpr size_t kDisplayNameSize = 100;

enum class TrackPath { TrackFile, Archive, Ini };

// <zemFolder>/tracks/<name>/<name>.trk, .../<name>.dat or .../track.ini with the platform's
// separator, in UTF-8: the Zem folder is UTF-8, the track name Windows-1252 (converted). False (out
// empty) when the path is longer than kTrackPathSize - 1 characters (UTF-16 units) or does not fit
// in `capacity` bytes with its terminator.
bool buildTrackPath(char* out, size_t capacity, const char* zemFolder, const char* name, TrackPath which);

template <size_t N>
bool buildTrackPath(char (&out)[N], const char* zemFolder, const char* name, TrackPath which) {
  return buildTrackPath(out, N, zemFolder, name, which);
}

// Opens the archive and positions `reader` at the data of the entry called `entryName` (letters
// compared without case). On failure the reader is closed and false returned.
bool openArchiveEntry(FileReader& reader, const char* archivePath, const char* entryName);

// The value of "track_name = " (or "track_name_short = " when shortName is set) from the ini file,
// or "-" followed by the folder name when the file or the key is missing. `out` holds 100 bytes.
void readTrackDisplayName(char* out, const char* name, const char* iniPath, bool shortName);
