/*
 * Turns a short layout text into track sections, encodes them as the binary track file and an
 * optional archive, and installs both in a directory tree. buildTrack walks the tokens while
 * carrying the current end point, heading and total turn; each new section's origin or centre is
 * snapped so that sectionPoint, which mirrors the viewer's float arithmetic, puts its start
 * exactly on the previous end. encodeTrackFile writes a header, a row block per section, a skip
 * area and a record per section. encodeArchive puts a directory in front of its entries, and
 * installTrack chains building, encoding and writing.
 */
#include "writers/zem_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zem {
namespace {

// The viewer's binary-angle constants: radians per heading unit and per turn unit.
constexpr double kHeadingToRadians = 1.462918079267163e-9;
// A full turn is 2^31 turn units (buildTrack) and 2^32 heading units, so a heading step is twice
// the turn step, matching heading += 2 * k.
constexpr double kTurnToRadians = 2.925836158534326e-9;
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxDimension = 100000000;  // keeps every coordinate far inside 32 bits

int32_t truncate(float v) {
  // Mirrors float-to-int truncation toward zero with saturation: NaN gives 0, values below the
  // range INT32_MIN, values at or above 2^31 INT32_MAX; 2.9f gives 2 and -2.9f gives -2.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putZeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

// Picks the integer near `base` for the section's `field` with which the section's start point,
// as the viewer maps it, lands exactly on `target` along one axis, so a section starts exactly
// where the previous one ended.
int32_t snap(const SectionPlan& s, int32_t SectionPlan::*field, double base, int32_t target, int32_t ref,
             bool yAxis) {
  // Tries the rounded base and then offsets of up to 3 either way, nearest first, because
  // sectionPoint's float rounding can move the mapped start by a unit or two; if none lands on the
  // target the rounded base is kept.
  int32_t b = static_cast<int32_t>(std::lround(base));
  for (int32_t delta : {0, 1, -1, 2, -2, 3, -3}) {
    SectionPlan t = s;
    t.*field = b + delta;
    IntPoint start = sectionPoint(t, ref, t.start);
    if ((yAxis ? start.y : start.x) == target) return b + delta;
  }
  return b;
}

bool parseNumber(const std::string& text, size_t& pos, double& out) {
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  // A text that parses as inf or nan advances pos but is rejected by the finiteness check.
  out = std::strtod(begin, &end);
  if (end == begin) return false;
  pos += static_cast<size_t>(end - begin);
  return std::isfinite(out);
}

}  // namespace

uint32_t TrackPlan::totalLength() const {
  if (sections.empty()) return 0;
  // Sections are laid end to end, so the last one's end is the lap length.
  return sections.back().start + sections.back().length;
}

IntPoint sectionPoint(const SectionPlan& s, int32_t lateralReference, uint32_t distance) {
  // The unsigned difference goes through int32, so a distance before the section start gives a
  // negative offset instead of a huge one.
  double d = static_cast<int32_t>(distance - s.start);
  double a = s.heading * kHeadingToRadians;
  // w is the offset from the section's origin line to the reference line.
  double w = -static_cast<double>(lateralReference);  // the reference line: lateral 0
  double x = 0, y = 0;
  if (s.type == 1) {
    x = d * std::cos(a) + s.x0 - w * std::sin(a);
    y = d * std::sin(a) + w * std::cos(a) + s.y0;
  } else if (s.type == 2) {
    // The curve radius at the reference line is R0 plus the lateral reference; the point is the
    // centre plus r·(sin a, -cos a), turned by phi, which grows with distance from 0 to the
    // section's full turn k.
    double r = static_cast<double>(s.x0) - w;
    double phi = s.length ? s.k * kTurnToRadians * d / s.length : 0.0;
    double sv = r * std::sin(a), c = -r * std::cos(a);
    x = std::cos(phi) * sv + s.cx - std::sin(phi) * c;
    y = std::sin(phi) * sv + std::cos(phi) * c + s.cy;
  }
  // Any type other than 1 or 2 maps every distance to (0, 0).
  return {truncate(static_cast<float>(x)), truncate(static_cast<float>(y))};
}

bool buildTrack(const std::string& layout, TrackPlan& track, std::string& error, bool open) {
  track.sections.clear();
  const int32_t ref = track.lateralReference;
  IntPoint p;
  uint32_t heading = 0;
  // Kept in 64 bits so the length check below sees a sum that no longer fits.
  uint64_t start = 0;
  double turnDegrees = 0;  // signed total turn so far
  // k is the difference of consecutive rounded totals, so the k values add up to the rounded
  // total: four L90 curves total exactly 2^31 turn units and the heading wraps back to exactly 0.
  int64_t turnUnits = 0;   // the same, rounded to turn units; keeps full turns exact
  std::istringstream tokens(layout);
  std::string tok;
  bool closed = false;
  while (tokens >> tok) {
    if (closed) {
      error = "C must be the last token";
      return false;
    }
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[0])));
    SectionPlan s;
    s.start = static_cast<uint32_t>(start);
    s.heading = heading;
    double a = heading * kHeadingToRadians;
    if (kind == 'S' || kind == 'C') {
      double length = 0;
      if (kind == 'S') {
        size_t pos = 1;
        if (!parseNumber(tok, pos, length) || pos != tok.size() || length < 1 || length > kMaxDimension) {
          error = "bad straight: " + tok;
          return false;
        }
      } else {
        // C takes no number and needs the heading back at 0; the closing length is derived from
        // the current point.
        if (tok.size() != 1 || heading != 0) {
          error = "C closes only a layout whose turns add up to full turns";
          return false;
        }
        // With heading 0, along is -p.x and across is -p.y: an end point of (-500, 1) gives a
        // closing straight of 500 with 1 unit across, within the allowed 2.
        double along = -p.x * std::cos(a) - p.y * std::sin(a);
        double across = p.x * std::sin(a) - p.y * std::cos(a);
        if (along < 1 || std::fabs(across) > 2) {
          char buf[160];
          std::snprintf(buf, sizeof buf, "C cannot close: the start is %.1f ahead and %.1f across", along, across);
          error = buf;
          return false;
        }
        length = along;
        closed = true;
      }
      s.type = 1;
      s.length = static_cast<uint32_t>(std::lround(length));
      // The origin lies lateralReference across the heading from the reference point and is
      // snapped so that the section starts exactly on p.
      s.x0 = snap(s, &SectionPlan::x0, p.x - ref * std::sin(a), p.x, ref, false);
      s.y0 = snap(s, &SectionPlan::y0, p.y + ref * std::cos(a), p.y, ref, true);
    } else if (kind == 'L' || kind == 'R') {
      double degrees = 0, radius = 0;
      size_t pos = 1;
      if (!parseNumber(tok, pos, degrees) || pos >= tok.size() || std::tolower(tok[pos]) != 'r' ||
          !parseNumber(tok, ++pos, radius) || pos != tok.size() || !(degrees > 0 && degrees < 360) ||
          !(radius >= 1 && radius <= kMaxDimension)) {
        error = "bad curve: " + tok;
        return false;
      }
      double sign = kind == 'L' ? 1 : -1;
      turnDegrees += sign * degrees;
      // 360 degrees is 2^31 units; rounding the running total rather than each curve keeps small
      // errors from adding up.
      int64_t units = std::llround(turnDegrees / 360.0 * 2147483648.0);
      s.type = 2;
      s.k = static_cast<int32_t>(units - turnUnits);
      turnUnits = units;
      s.length = static_cast<uint32_t>(std::lround(radius * degrees * kPi / 180.0));
      // A curve whose arc rounds to 0 gets length 1, so it still takes up distance along the
      // track.
      if (s.length == 0) s.length = 1;
      double r = sign * radius;  // signed radius of the reference line
      // R0 is the signed reference radius minus the lateral reference; rr is recomputed from the
      // rounded x0 so that the centre matches what the file stores.
      s.x0 = static_cast<int32_t>(std::lround(r)) - ref;
      double rr = static_cast<double>(s.x0) + ref;
      s.cx = snap(s, &SectionPlan::cx, p.x - rr * std::sin(a), p.x, ref, false);
      s.cy = snap(s, &SectionPlan::cy, p.y + rr * std::cos(a), p.y, ref, true);
      // Unsigned arithmetic wraps the heading modulo a full turn; a right curve's negative k turns
      // it back.
      heading += 2u * static_cast<uint32_t>(s.k);
    } else {
      error = "unknown token: " + tok;
      return false;
    }
    start += s.length;
    // Starts stay at or below 2^31 - 1, so the int32 offsets in sectionPoint cannot wrap.
    if (start > 0x7FFFFFFFu) {
      error = "track too long";
      return false;
    }
    // The end point of this section is where the next one must start.
    p = sectionPoint(s, ref, s.start + s.length);
    track.sections.push_back(s);
  }
  if (track.sections.empty()) {
    error = "empty layout";
    return false;
  }
  // A closed layout must end at the start heading and within 2 units of the origin on each axis.
  if (!open && (heading != 0 || std::abs(p.x) > 2 || std::abs(p.y) > 2)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "layout does not close: ends at (%d, %d) heading %.3f degrees", p.x, p.y,
                  heading * 360.0 / 4294967296.0);
    error = buf;
    return false;
  }
  return true;
}

std::string presetLayout(const std::string& name) {
  // Sizes as real circuits have them: a few million track units around. Every curve turns at most
  // 90 degrees, so the section end points span the whole outline and the fit leaves its margin.
  if (name == "oval") return "S400000 L90r150000 L90r150000 S400000 L90r150000 L90r150000";
  // A counterclockwise circuit: a long main straight, two right-left esses and a closing straight.
  if (name == "demo")
    return "S600000 L90r150000 S100000 L90r100000 R90r80000 L90r80000 S550000 L90r120000 S80000 R90r50000 L90r50000 "
           "S60000 L90r150000 C";
  // Diagonal corners of 45-degree pairs and a hairpin at the far end.
  if (name == "ring")
    return "S500000 L45r100000 S100000 L45r100000 S150000 L90r80000 S700000 R90r40000 L90r40000 L90r40000 S270000 "
           "L45r100000 S100000 L45r100000 C";
  // Unknown names give an empty layout, which buildTrack rejects as an empty layout.
  return {};
}

std::vector<std::string> presetNames() { return {"oval", "demo", "ring"}; }

std::vector<uint8_t> encodeTrackFile(const TrackPlan& track) {
  std::vector<uint8_t> out;
  // The count word can be set apart from the real section count, but the index list and every
  // block below are always written per actual section.
  const uint32_t count = track.overrideCount ? track.countWord : static_cast<uint32_t>(track.sections.size());
  // Header: format word, total length and road width are not read by the viewer but realistic.
  put32(out, 1);
  put32(out, track.totalLength());
  put32(out, static_cast<uint32_t>(track.lateralReference) * 2u);
  put32(out, track.rows);
  put32(out, count);
  put32(out, track.skipSize);
  put32(out, 0);
  // 64-byte block: lateral reference, road width, the rest unused.
  put32(out, static_cast<uint32_t>(track.lateralReference));
  put32(out, static_cast<uint32_t>(track.lateralReference) * 2u);
  putZeros(out, 56);
  for (size_t i = 0; i < track.sections.size(); ++i) put32(out, static_cast<uint32_t>(i));
  // Each section block is `rows` rows of 32 bytes; row 0 holds type, start, length, 12 zero bytes
  // and x0/y0, the other rows their row number and zeros.
  for (const SectionPlan& s : track.sections) {
    for (uint32_t row = 0; row < track.rows; ++row) {
      if (row == 0) {
        put32(out, s.type);
        put32(out, s.start);
        put32(out, s.length);
        putZeros(out, 12);
        put32(out, static_cast<uint32_t>(s.x0));
        put32(out, static_cast<uint32_t>(s.y0));
      } else {
        put32(out, row);
        putZeros(out, 28);
      }
    }
  }
  // The area is rounded down to whole 32-byte rows, so the default 200 writes 192 bytes while the
  // header word still says 200.
  putZeros(out, track.skipSize / 32 * 32);
  // Each record is 52 bytes: eight words followed by 20 zero bytes.
  for (const SectionPlan& s : track.sections) {
    put32(out, s.type);
    put32(out, s.start);
    put32(out, s.length);
    put32(out, s.heading);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(s.cx));
    put32(out, static_cast<uint32_t>(s.cy));
    put32(out, static_cast<uint32_t>(s.k));
    putZeros(out, 20);
  }
  return out;
}

std::vector<uint8_t> encodeArchive(const std::vector<ArchiveEntry>& entries) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(entries.size()));
  out.push_back(static_cast<uint8_t>(entries.size() >> 8));
  // Data starts after the 2-byte count and the 27-byte entries (4-byte size, 6 zero bytes, 13-byte
  // name, 4-byte offset); with two entries the first data begins at offset 56.
  uint32_t offset = static_cast<uint32_t>(2 + 27 * entries.size());
  for (const ArchiveEntry& e : entries) {
    put32(out, static_cast<uint32_t>(e.data.size()));  // the first 10 bytes: size and padding
    putZeros(out, 6);
    uint8_t name[13] = {};
    // Names are cut at 12 characters and the 13th byte stays zero.
    for (size_t i = 0; i < e.name.size() && i < 12; ++i) name[i] = static_cast<uint8_t>(e.name[i]);
    out.insert(out.end(), name, name + 13);
    put32(out, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const ArchiveEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The result is the stream's state after the write, false when the file could not be opened or
  // the write failed.
  return static_cast<bool>(f);
}

bool writeText(const std::string& path, const std::string& text) {
  return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool installTrack(const std::string& dir, const InstallOptions& o, uint32_t& totalLength, std::string& error) {
  namespace fs = std::filesystem;
  // The name becomes a directory and a file name, so it must not be empty or hold a path
  // separator.
  if (o.trackName.empty() || o.trackName.find_first_of("/\\") != std::string::npos) {
    error = "bad track name";
    return false;
  }
  std::string entryName = o.trackName + ".trk";
  // The entry name must fit the archive's 12-character name field: a 9-character track name plus
  // ".trk" makes 13 and is refused.
  if (o.archive && entryName.size() > 12) {
    error = "an archive entry name holds at most 12 characters: " + entryName;
    return false;
  }
  TrackPlan track;
  track.lateralReference = o.lateralReference;
  track.rows = o.rows;
  // The layout is built before anything touches the disk, so a bad layout leaves no directories
  // behind.
  if (!buildTrack(o.layout, track, error, o.open)) return false;

  std::error_code ec;
  fs::path trackDir = fs::path(dir) / "tracks" / o.trackName;
  fs::create_directories(trackDir, ec);
  if (ec) {
    error = "cannot create " + trackDir.string();
    return false;
  }
  fs::path exe = fs::path(dir) / "zem.exe";
  // An existing zem.exe is kept; a missing one is created empty.
  if (!fs::exists(exe) && !writeBytes(exe.string(), {})) {
    error = "cannot write " + exe.string();
    return false;
  }
  std::vector<uint8_t> file = encodeTrackFile(track);
  bool ok;
  if (o.archive) {
    // Only the name inside the archive is capitalised; the .dat file name keeps the track name as
    // given.
    if (o.upperEntry)
      for (char& c : entryName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string note = "zemtrack archive\r\n";
    std::vector<ArchiveEntry> entries{{"readme.txt", {note.begin(), note.end()}}, {entryName, file}};
    ok = writeBytes((trackDir / (o.trackName + ".dat")).string(), encodeArchive(entries));
  } else {
    ok = writeBytes((trackDir / entryName).string(), file);
  }
  // track.ini is written only after the track file was written successfully.
  if (ok && o.writeIni) {
    std::string display = o.displayName.empty() ? o.trackName : o.displayName;
    std::string shortName = o.shortName.empty() ? display : o.shortName;
    ok = writeText((trackDir / "track.ini").string(),
                   "; written by zemtrack\r\ntrack_name = " + display + "\r\ntrack_name_short = " + shortName + "\r\n");
  }
  if (!ok) {
    error = "cannot write into " + trackDir.string();
    return false;
  }
  // totalLength is set only on success.
  totalLength = track.totalLength();
  return true;
}

}  // namespace zem
