#include <algorithm>
#include <cmath>

#include "platform/byte_reader.h"
#include "platform/surface.h"
#include "track/track.h"
#include "track/track_math.h"

namespace {
// Radians per heading unit (2^32 per turn) and per turn unit of K (2^31 per turn). These exact
// decimal values are the ones track positions were laid out with; 2*pi/2^32 computed afresh
// differs in the last bits.
constexpr double kHeadingToRadians = 1.462918079267163e-9;
constexpr double kTurnToRadians = 2.925836158534326e-9;
}  // namespace

SectionRecord SectionRecord::decode(const uint8_t* data) {
  SectionRecord r;
  r.type = loadLe32(data);
  r.start = loadLe32(data + 4);
  r.length = loadLe32(data + 8);
  r.heading = loadLe32(data + 12);
  r.cx = loadLeI32(data + 20);
  r.cy = loadLeI32(data + 24);
  r.k = loadLeI32(data + 28);
  return r;
}

TrackSection::~TrackSection() {
  // Unlink one section at a time: a chain of millions of sections must not recurse.
  std::unique_ptr<TrackSection> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

int32_t TrackSection::x0() const { return loadLeI32(data + 24); }
int32_t TrackSection::y0() const { return loadLeI32(data + 28); }

MapPoint TrackSection::mapPoint(uint32_t distance, int32_t lateral) const {
  const TrackSection* s = this;
  // The end is start + length in wrapping 32-bit arithmetic; past the last end the last section
  // is extended.
  while (s->next && distance > s->record.start + s->record.length) s = s->next.get();
  return s->mapLocal(distance, lateral);
}

MapPoint TrackSection::mapLocal(uint32_t distance, int32_t lateral) const {
  const double d = static_cast<int32_t>(distance - record.start);
  const double a = record.heading * kHeadingToRadians;
  const int32_t w = wrapSub(lateral, track->lateralReference());  // positive: left of travel
  double x = 0, y = 0;
  if (record.type == 1) {
    x = d * std::cos(a) + x0() - w * std::sin(a);
    y = d * std::sin(a) + w * std::cos(a) + y0();
  } else if (record.type == 2) {
    const int32_t r = wrapSub(r0(), w);
    // A curve of length 0 has no turn to spread over its length: it maps as its start.
    const double phi = record.length ? record.k * kTurnToRadians * d / record.length : 0.0;
    const double s = r * std::sin(a);
    const double c = -static_cast<double>(r) * std::cos(a);
    x = std::cos(phi) * s + record.cx - std::sin(phi) * c;
    y = std::sin(phi) * s + std::cos(phi) * c + record.cy;
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

void TrackSection::extendBounds(MapBounds& b) const {
  for (const TrackSection* s = this; s; s = s->next.get()) {
    b.minX = std::min({b.minX, s->startX, s->endX});
    b.maxY = std::max({b.maxY, s->startY, s->endY});
    b.maxX = std::max({b.maxX, s->startX, s->endX});
    b.minY = std::min({b.minY, s->startY, s->endY});
  }
}

namespace {

// The map's own mapping: the fit's integer transform, or the zoomed view's.
struct TrackMapping final : OutlineMapping {
  explicit TrackMapping(const Track& t) : track(t) {}
  int32_t pixelX(int32_t x) const override { return track.pixelX(x); }
  int32_t pixelY(int32_t y) const override { return track.pixelY(y); }
  bool showsArc(int64_t chord) const override {
    const int64_t scale = track.scaleX != 0 ? track.scaleX : 1;
    // Zoomed, the chord is measured in the zoomed view's pixels.
    return track.view.zoomed() ? chord / track.view.unitsPerPixel() >= 4 : chord / scale >= 4;
  }
  const Track& track;
};

}  // namespace

void TrackSection::drawOutline(Surface& surface) const { drawOutline(surface, TrackMapping(*track)); }

void TrackSection::drawOutline(Surface& surface, const OutlineMapping& m) const {
  const Track& t = *track;
  for (const TrackSection* s = this; s; s = s->next.get()) {
    const int32_t x1 = m.pixelX(s->startX), y1 = m.pixelY(s->startY);
    const int32_t x2 = m.pixelX(s->endX), y2 = m.pixelY(s->endY);
    if (s->record.type == 1) {
      surface.moveTo(x1, y1);
      surface.lineTo(x2, y2);
    } else if (s->record.type == 2) {
      const double dx = static_cast<double>(s->endX) - s->startX;
      const double dy = static_cast<double>(s->endY) - s->startY;
      const int64_t chord = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
      if (m.showsArc(chord)) {
        // The end points lie on the circle at lateral offset 0.
        const int32_t radius = wrapAdd(s->r0(), t.lateralReference());
        const int32_t colA = m.pixelX(wrapSub(s->record.cx, radius));
        const int32_t colB = m.pixelX(wrapAdd(s->record.cx, radius));
        const int32_t rowA = m.pixelY(wrapAdd(s->record.cy, radius));
        const int32_t rowB = m.pixelY(wrapSub(s->record.cy, radius));
        const int left = std::min(colA, colB), right = std::max(colA, colB);
        const int top = std::min(rowA, rowB), bottom = std::max(rowA, rowB);
        // Arcs run counterclockwise on screen: a right-hand curve is drawn from its end back to
        // its start so that the same piece of the circle is covered.
        if (s->record.k > 0)
          surface.arc(left, top, right, bottom, x1, y1, x2, y2);
        else
          surface.arc(left, top, right, bottom, x2, y2, x1, y1);
      } else {
        surface.moveTo(x1, y1);
        surface.lineTo(x2, y2);
      }
    }
  }
}

void TrackSection::drawStartCross(Surface& surface) const {
  const int32_t x = track->pixelX(startX), y = track->pixelY(startY);
  surface.moveTo(wrapSub(x, 4), y);
  surface.lineTo(wrapAdd(x, 4), y);
  surface.moveTo(x, wrapSub(y, 4));
  surface.lineTo(x, wrapAdd(y, 4));
}
