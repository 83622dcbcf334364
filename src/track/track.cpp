#include "track/track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/byte_reader.h"
#include "platform/file_reader.h"
#include "track/track_lookup.h"
#include "track/track_math.h"

namespace {
constexpr size_t kHeaderSize = 28;
constexpr size_t kBlockSize = 64;
constexpr uint32_t kMaxRows = 16;  // a section's data block has room for 16 rows of 32 bytes
constexpr uint64_t kRowSize = 32;
}  // namespace

Track::~Track() = default;  // the first section unlinks the rest of the chain

std::unique_ptr<Track> Track::load(const char* zemFolder, const char* name) {
  auto track = std::make_unique<Track>();
  char path[kTrackPathBytes];
  FileReader reader;
  bool opened = buildTrackPath(path, zemFolder, name, TrackPath::TrackFile) && reader.open(path);
  if (!opened && buildTrackPath(path, zemFolder, name, TrackPath::Archive)) {
    char entryName[kTrackPathSize];
    int n = std::snprintf(entryName, sizeof entryName, "%s.trk", name);
    opened = n > 0 && static_cast<size_t>(n) < sizeof entryName && openArchiveEntry(reader, path, entryName);
  }
  if (!opened) return track;
  const bool iniFits = buildTrackPath(path, zemFolder, name, TrackPath::Ini);
  readTrackDisplayName(track->displayName, name, iniFits ? path : nullptr, false);
  readTrackFile(reader, *track);
  reader.close();
  return track;
}

bool readTrackFile(FileReader& reader, Track& track) {
  track.first.reset();
  uint8_t header[kHeaderSize];
  uint8_t block[kBlockSize];
  if (!reader.readExact(header, sizeof header) || !reader.readExact(block, sizeof block)) return false;
  for (int i = 0; i < 7; ++i) track.header.words[i] = loadLe32(header + 4 * i);
  for (int i = 0; i < 16; ++i) track.block64[i] = loadLeI32(block + 4 * i);

  const uint32_t count = track.header.sectionCount();
  const uint32_t rows = track.header.rows();
  const uint64_t skipRows = track.header.skipSize() / kRowSize;
  if (count == 0) return false;
  // A block of more than 16 rows would not fit a section; a block of none holds no geometry.
  if (rows == 0 || rows > kMaxRows) return false;
  // Refuse a count the file cannot hold before a single section is allocated.
  const uint64_t needed = count * (4 + rows * kRowSize + SectionRecord::kSize) + skipRows * kRowSize;
  if (needed > reader.size() - reader.position()) return false;

  // The sections exist before any is filled; then blocks, the skipped rows and the records are
  // read in file order.
  std::unique_ptr<TrackSection>* link = &track.first;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t unused[4];
    if (!reader.readExact(unused, sizeof unused)) {
      track.first.reset();
      return false;
    }
    *link = std::make_unique<TrackSection>(&track);
    link = &(*link)->next;
  }
  bool ok = true;
  for (TrackSection* s = track.first.get(); s && ok; s = s->next.get())
    ok = reader.readExact(s->data, rows * kRowSize);
  ok = ok && reader.skip(skipRows * kRowSize);
  for (TrackSection* s = track.first.get(); s && ok; s = s->next.get()) {
    uint8_t record[SectionRecord::kSize];
    ok = reader.readExact(record, sizeof record);
    if (ok) s->record = SectionRecord::decode(record);
  }
  if (!ok) {
    track.first.reset();
    return false;
  }
  // Start and end points on the line of lateral offset 0, each from the section's own geometry.
  for (TrackSection* s = track.first.get(); s; s = s->next.get()) {
    const MapPoint a = s->mapLocal(s->record.start, 0);
    const MapPoint b = s->mapLocal(s->record.start + s->record.length, 0);
    s->startX = truncClamp(a.x);
    s->startY = truncClamp(a.y);
    s->endX = truncClamp(b.x);
    s->endY = truncClamp(b.y);
  }
  return true;
}

namespace {
// Zoomed pixels stay within this, as the markers' do, so that small offsets never overflow.
constexpr int32_t kZoomedPixelLimit = 1 << 30;
}  // namespace

int32_t Track::pixelX(int32_t x) const {
  if (view.zoomed()) return int32_t(std::clamp<int64_t>(view.pixelX(x), -kZoomedPixelLimit, kZoomedPixelLimit));
  return wrapAdd(safeDiv(x, scaleX), originX);
}
int32_t Track::pixelY(int32_t y) const {
  if (view.zoomed()) return int32_t(std::clamp<int64_t>(view.pixelY(y), -kZoomedPixelLimit, kZoomedPixelLimit));
  return wrapSub(originY, safeDiv(y, scaleY));
}

double Track::mapX(double x) const {
  if (view.zoomed()) return view.mapX(x);
  return x / (scaleX != 0 ? double(scaleX) : 1.0) + originX;
}
double Track::mapY(double y) const {
  if (view.zoomed()) return view.mapY(y);
  return originY - y / (scaleY != 0 ? double(scaleY) : 1.0);
}

void Track::fitToWindow(int32_t width, int32_t height) {
  if (!first) return;
  MapBounds b;
  first->extendBounds(b);
  if (width == 0 || height == 0) width = height = 100;
  const double sx = wrapSub(b.maxX, b.minX) * 1.1 / width;
  const double sy = wrapSub(b.maxY, b.minY) * 1.1 / height;
  int32_t scale = sx > sy ? truncClamp(sx) : truncClamp(sy);
  // A track smaller than the area would get scale 0; draw it at one track unit per pixel.
  if (scale < 1) scale = 1;
  scaleX = scaleY = scale;
  const int32_t twice = wrapMul(2, scale);
  originX = wrapSub(width / 2, safeDiv(wrapAdd(b.maxX, b.minX), twice));
  originY = wrapAdd(safeDiv(wrapAdd(b.maxY, b.minY), twice), height / 2);
  view.fitted(scale, originX, originY, width, height);
}

void Track::draw(Surface& surface) const {
  if (!first) return;
  first->drawOutline(surface);
  first->drawStartCross(surface);
}
