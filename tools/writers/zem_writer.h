#pragma once
// Writes Zem installations for tests and the demo: track files built from a short layout text
// ("S800 L90r300 S400 R90r200 ... C"), track archives, track.ini and the zem.exe placeholder.
// In the writers library, used by the zemtrack tool, the unit tests, benchmarks and fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>

namespace zem {

// One section as it goes into the file. For a straight x0/y0 is the origin of the line at
// lateral -lateralReference; for a curve x0 holds R0 and y0 is not used.
struct SectionPlan {
  uint32_t type = 1;  // 1 straight, 2 curve
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t heading = 0;
  int32_t cx = 0, cy = 0;
  int32_t k = 0;
  int32_t x0 = 0, y0 = 0;
};

struct TrackPlan {
  std::vector<SectionPlan> sections;
  int32_t lateralReference = 400;  // half the width of the road
  uint32_t rows = 4;                // rows of 32 bytes per section data block
  uint32_t skipSize = 200;          // byte length of the area between data blocks and records
  // Header word 4 as written; by default the number of sections. Tests set other values.
  bool overrideCount = false;
  uint32_t countWord = 0;

  uint32_t totalLength() const;
};

// The reference-line points at a section's start and end, computed with the same formulas as the
// viewer (float storage, truncation toward zero).
struct IntPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};
IntPoint sectionPoint(const SectionPlan& s, int32_t lateralReference, uint32_t distance);

// Builds sections from a layout text. Tokens, separated by blanks:
//   S<length>            straight of that length (track units)
//   L<degrees>r<radius>  left curve, R<degrees>r<radius> right curve (radius of the reference line)
//   C                    closing straight back to the start (last token only)
// The track starts at (0, 0) heading along +x. Each section starts exactly on the previous
// section's end point. Unless `open` is set the layout must come back to its start with the start
// heading (within 2 track units); otherwise `error` says by how much it misses.
bool buildTrack(const std::string& layout, TrackPlan& track, std::string& error, bool open = false);

// Built-in layouts: "oval", "demo" (a circuit with left and right curves) and "ring" (diagonal
// corners and a hairpin), each a few million track units around. Empty when unknown.
std::string presetLayout(const std::string& name);
// The lateral reference (half the road width) that goes with the built-in layouts.
constexpr int32_t kPresetLateralReference = 6000;
std::vector<std::string> presetNames();

std::vector<uint8_t> encodeTrackFile(const TrackPlan& track);

struct ArchiveEntry {
  std::string name;  // at most 12 characters (13 bytes with the terminator)
  std::vector<uint8_t> data;
};
// Count, 27-byte directory entries, then the entries' data in order.
std::vector<uint8_t> encodeArchive(const std::vector<ArchiveEntry>& entries);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);

struct InstallOptions {
  std::string trackName;
  std::string layout;       // layout text (see buildTrack)
  std::string displayName;  // "track_name = " line; empty: the track name
  std::string shortName;    // "track_name_short = " line; empty: the display name
  bool writeIni = true;
  bool archive = false;     // write <name>.dat instead of <name>.trk
  bool upperEntry = false;  // archive entry name in capitals
  bool open = false;        // allow a layout that does not close
  int32_t lateralReference = 400;
  uint32_t rows = 4;
};

// Creates <dir>/zem.exe (empty, kept if present), <dir>/tracks/<name>/ with the track file or
// archive and track.ini. On success `totalLength` is the track's length in track units.
bool installTrack(const std::string& dir, const InstallOptions& options, uint32_t& totalLength, std::string& error);

}  // namespace zem
