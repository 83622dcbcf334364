#include "track/track_lookup.h"

#include <cstdio>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/utf.h"

namespace {

// A path being built: its UTF-8 bytes in `out` and its length in UTF-16 units, both held to
// their limits. Each append is false when the result would not fit with its terminator.
struct PathBuilder {
  char* out;
  size_t capacity;
  size_t len = 0;
  size_t units = 0;

  bool appendBytes(const char* piece, size_t n, size_t pieceUnits) {
    if (n >= capacity - len || pieceUnits >= kTrackPathSize - units) return false;
    std::memcpy(out + len, piece, n);
    len += n;
    units += pieceUnits;
    out[len] = 0;
    return true;
  }
  // A UTF-8 piece (the Zem folder, the fixed parts).
  bool append(const char* piece) {
    const size_t n = std::strlen(piece);
    return appendBytes(piece, n, utf16Length(std::string_view(piece, n)));
  }
  bool appendSeparator() { return appendBytes(&kPathSeparator, 1, 1); }
  // A Windows-1252 piece (the track name), one character per byte.
  bool appendWindows1252(const char* piece) {
    for (; *piece; ++piece) {
      char bytes[4];
      const size_t n = encodeUtf8(windows1252CodePoint(static_cast<uint8_t>(*piece)), bytes);
      if (!appendBytes(bytes, n, 1)) return false;
    }
    return true;
  }
};

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Entry names are 8.3 names in whatever case the archive's maker used; only A-Z fold.
bool entryNameMatches(const uint8_t (&field)[13], const char* wanted) {
  const void* end = std::memchr(field, 0, sizeof field);
  if (!end) return false;  // a name without its terminator names nothing
  size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - field);
  if (std::strlen(wanted) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (foldCase(static_cast<char>(field[i])) != foldCase(wanted[i])) return false;
  return true;
}

void setNotInstalled(char* out, const char* name) { std::snprintf(out, kDisplayNameSize, "-%s", name ? name : ""); }

// Reads lines as a text-mode read of at most 99 characters does: a CR LF pair is one line end
// (on every platform), a line end ends the piece, and the rest of a longer line comes as the
// next piece. Returns the piece's length including its line end, 0 at the end of the file.
class IniLineReader {
 public:
  explicit IniLineReader(FileReader& file) : file_(file) {}

  size_t next(char (&line)[kDisplayNameSize]) {
    size_t n = 0;
    while (n < kDisplayNameSize - 1) {
      int c = get();
      if (c < 0) break;
      if (c == '\r') {
        int after = get();
        if (after == '\n') {
          c = '\n';
        } else if (after >= 0) {
          pending_ = after;
        }
      }
      line[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    line[n] = 0;
    return n;
  }

 private:
  int get() {
    if (pending_ >= 0) {
      int c = pending_;
      pending_ = -1;
      return c;
    }
    uint8_t b;
    return file_.read(&b, 1) == 1 ? b : -1;
  }

  FileReader& file_;
  int pending_ = -1;
};

// A track folder name comes from a replay file, a live server or a list server: one that could
// lead out of the tracks folder ("..", a separator, a drive) names no track there.
bool isFolderName(const char* name) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "\\/:") == nullptr;
}

}  // namespace

bool buildTrackPath(char* out, size_t capacity, const char* zemFolder, const char* name, TrackPath which) {
  if (capacity == 0) return false;
  out[0] = 0;
  PathBuilder path{out, capacity};
  bool ok = zemFolder && name && isFolderName(name) && path.append(zemFolder) && path.appendSeparator() &&
            path.append("tracks") && path.appendSeparator() && path.appendWindows1252(name) &&
            path.appendSeparator();
  if (ok) {
    if (which == TrackPath::Ini) {
      ok = path.append("track.ini");
    } else {
      ok = path.appendWindows1252(name) && path.append(which == TrackPath::TrackFile ? ".trk" : ".dat");
    }
  }
  if (!ok) out[0] = 0;
  return ok;
}

bool openArchiveEntry(FileReader& reader, const char* archivePath, const char* entryName) {
  if (!reader.open(archivePath)) return false;
  uint8_t countBytes[2];
  if (!reader.readExact(countBytes, sizeof countBytes) || loadLe16(countBytes) == 0) {
    reader.close();
    return false;
  }
  const uint16_t count = loadLe16(countBytes);
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t entry[27];
    if (!reader.readExact(entry, sizeof entry)) break;  // a truncated directory holds nothing usable
    uint8_t name[13];
    std::memcpy(name, entry + 10, sizeof name);
    if (entryNameMatches(name, entryName)) {
      if (reader.seek(loadLe32(entry + 23))) return true;
      break;  // the offset lies beyond the end of the archive
    }
  }
  reader.close();
  return false;
}

void readTrackDisplayName(char* out, const char* name, const char* iniPath, bool shortName) {
  const char* key = shortName ? "track_name_short = " : "track_name = ";
  const size_t keyLen = std::strlen(key);
  FileReader file;
  if (!iniPath || !file.open(iniPath)) {
    setNotInstalled(out, name);
    return;
  }
  IniLineReader lines(file);
  char line[kDisplayNameSize];
  size_t n;
  while ((n = lines.next(line)) > 0) {
    if (n < keyLen || std::memcmp(line, key, keyLen) != 0) continue;
    if (line[n - 1] == '\n') line[--n] = 0;
    // The value ends at the line end or at a zero byte inside the line.
    std::snprintf(out, kDisplayNameSize, "%s", line + keyLen);
    return;
  }
  setNotInstalled(out, name);
}
