#pragma once
// A track of the Zem installation: found by its folder name (track file or archive entry), read
// into a chain of straight and curved sections, mapped from (distance, lateral) to map points,
// fitted to the map area and drawn.
#include <cstdint>
#include <memory>

#include "track/view_transform.h"

class Surface;
class Track;

struct MapPoint {
  float x = 0, y = 0;
};

struct TrackHeader {
  uint32_t words[7] = {};
  uint32_t rows() const { return words[3]; }
  uint32_t sectionCount() const { return words[4]; }
  uint32_t skipSize() const { return words[5]; }
};

struct SectionRecord {
  static constexpr size_t kSize = 52;
  uint32_t type = 0;  // 1 straight, 2 curve, anything else maps to (0, 0)
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t heading = 0;  // 2^32 per full turn, counterclockwise
  int32_t cx = 0, cy = 0;
  int32_t k = 0;  // total turn of a curve, 2^31 per full turn, positive turns left
  static SectionRecord decode(const uint8_t* data);
};

// How the outline's track points become pixels: the map's own view, or the overview inset.
struct OutlineMapping {
  virtual int32_t pixelX(int32_t x) const = 0;
  virtual int32_t pixelY(int32_t y) const = 0;
  // Whether a curve whose chord is `chord` track units long is drawn as an arc (else as a line).
  virtual bool showsArc(int64_t chord) const = 0;

 protected:
  ~OutlineMapping() = default;
};

// min x, max y, max x, min y over the sections' start and end points.
struct MapBounds {
  int32_t minX = 2147483647, maxY = -2147483647 - 1, maxX = -2147483647 - 1, minY = 2147483647;
};

class TrackSection {
 public:
  explicit TrackSection(const Track* owner) : track(owner) {}
  virtual ~TrackSection();  // destroys the rest of the chain (without recursion)
  TrackSection(const TrackSection&) = delete;
  TrackSection& operator=(const TrackSection&) = delete;

  // Walks forward from this section to the one holding `distance` and maps the point.
  MapPoint mapPoint(uint32_t distance, int32_t lateral) const;
  // Maps the point with this section's own geometry, without walking the chain.
  MapPoint mapLocal(uint32_t distance, int32_t lateral) const;
  // Chain operations, called on the first section.
  void extendBounds(MapBounds& bounds) const;
  void drawOutline(Surface& surface) const;
  void drawOutline(Surface& surface, const OutlineMapping& mapping) const;
  void drawStartCross(Surface& surface) const;

  int32_t x0() const;  // straight: origin x; curve: R0
  int32_t y0() const;
  int32_t r0() const { return x0(); }

  std::unique_ptr<TrackSection> next;
  const Track* track;
  int32_t startX = 0, startY = 0, endX = 0, endY = 0;
  uint8_t data[512] = {};  // up to 16 rows of 32 bytes; only the first row is interpreted
  SectionRecord record;
};

// Reads a track file from the reader's position into `track` (header, block, sections). On any
// fault the chain stays empty and false is returned; nothing half-read is kept.
class FileReader;
bool readTrackFile(FileReader& reader, Track& track);

class Track {
 public:
  // Looks the track up under <zemFolder>/tracks/<name>/ and reads it. Always yields a Track; one
  // whose chain is empty (available() false) means the track could not be loaded.
  static std::unique_ptr<Track> load(const char* zemFolder, const char* name);
  virtual ~Track();

  bool available() const { return first != nullptr; }
  int32_t lateralReference() const { return block64[0]; }
  void fitToWindow(int32_t width, int32_t height);
  // The outline of every section, then the start cross, with the surface's current pen.
  void draw(Surface& surface) const;
  // The outline's pixel mapping of a track point (valid after fitToWindow): the fit's integer
  // transform at the fitted view, the zoomed view's otherwise.
  int32_t pixelX(int32_t x) const;
  int32_t pixelY(int32_t y) const;
  // The same in floating point, for the car markers and the marks drawn over the map.
  double mapX(double x) const;
  double mapY(double y) const;

  char displayName[100] = {};
  TrackHeader header;
  int32_t block64[16] = {};
  std::unique_ptr<TrackSection> first;
  int32_t scaleX = 1, scaleY = 1, originX = 0, originY = 0;
  // Zoom and centre over the fit; a new Track starts at the fitted view.
  ViewTransform view;
};
