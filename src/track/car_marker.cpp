#include "track/car_marker.h"

#include <cstring>

#include "track/track_math.h"

namespace {
// Race-data units to track units.
constexpr double kTrackUnitsPerRaceUnit = 9.84252;
// Pixel positions stay within this so that the marker's small offsets never overflow.
constexpr int32_t kPixelLimit = 1 << 30;

constexpr MarkerColours kMarkerColours[kCarTypes] = {
    {{0, 128, 0}, {0, 128, 0}, {0, 128, 0}},        // BRA
    {{0, 0, 0}, {250, 0, 0}, {0, 0, 0}},            // BRM
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},              // COO
    {{0, 0, 250}, {0, 0, 250}, {0, 0, 250}},        // EAG
    {{250, 0, 0}, {250, 0, 0}, {250, 0, 0}},        // FER
    {{0, 250, 0}, {0, 150, 0}, {0, 150, 0}},        // LOT
    {{250, 250, 250}, {0, 0, 0}, {0, 0, 0}},        // HON
};
// A car type without a row (its code is "??? "): a grey disc with a black outline and label, so
// that it stays visible and unlike any known car.
constexpr MarkerColours kUnknownCarColours = {{160, 160, 160}, {0, 0, 0}, {0, 0, 0}};
}  // namespace

const MarkerColours& markerColoursFor(uint32_t carType) {
  return carType < kCarTypes ? kMarkerColours[carType] : kUnknownCarColours;
}

bool carTrackPoint(const Driver& driver, const Track& track, MapPoint& point) {
  if (driver.seen == 0 || !track.first) return false;
  const int32_t distance = truncClamp(static_cast<int32_t>(driver.trackPos) * kTrackUnitsPerRaceUnit);
  const int32_t lateral = truncClamp(driver.lateral * kTrackUnitsPerRaceUnit);
  point = track.first->mapPoint(static_cast<uint32_t>(distance), lateral);
  return true;
}

bool carMarkerPoint(const Driver& driver, const Track& track, MarkerPoint& point) {
  MapPoint p;
  if (!carTrackPoint(driver, track, p)) return false;
  point.x = truncClamp(track.mapX(p.x), -kPixelLimit, kPixelLimit);
  point.y = truncClamp(track.mapY(p.y), -kPixelLimit, kPixelLimit);
  return true;
}

void drawCarMarker(const Driver& driver, Surface& surface, const Track& track) {
  MarkerPoint point;
  if (!carMarkerPoint(driver, track, point)) return;
  const int32_t x = point.x, y = point.y;

  const MarkerColours& colours = markerColoursFor(driver.entry.carType);
  const Rgb previousBrush = surface.setBrush(colours.fill);
  const Rgb previousPen = surface.setPen(colours.outline);
  surface.setTextColour(colours.label);
  surface.ellipse(x - 3, y - 3, x + 3, y + 3);
  surface.moveTo(x + 1, y - 5);
  surface.lineTo(x + 9, y - 20);
  const void* nameEnd = std::memchr(driver.displayName, 0, sizeof driver.displayName);
  const size_t nameLength = nameEnd ? static_cast<size_t>(static_cast<const char*>(nameEnd) - driver.displayName)
                                    : sizeof driver.displayName;
  if (nameLength > 0) surface.text(x + 10, y - 30, {driver.displayName, nameLength});
  surface.setPen(previousPen);
  surface.setBrush(previousBrush);
}

void drawFollowRing(const Driver& driver, Surface& surface, const Track& track) {
  MarkerPoint point;
  if (!carMarkerPoint(driver, track, point)) return;
  const Rgb previousPen = surface.setPen(kFollowRingColour);
  // An arc whose two radials are the same draws the whole circle.
  for (int r = kFollowRingRadius; r <= kFollowRingRadius + 1; ++r)
    surface.arc(point.x - r, point.y - r, point.x + r + 1, point.y + r + 1, point.x + r, point.y, point.x + r, point.y);
  surface.setPen(previousPen);
}
