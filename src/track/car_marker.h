#pragma once
#include "platform/surface.h"
#include "race/driver.h"
#include "track/track.h"

// Fill, outline and label colours per car type.
struct MarkerColours {
  Rgb fill, outline, label;
};
const MarkerColours& markerColoursFor(uint32_t carType);

// The pixel at the centre of a car's marker; false when the car is not drawn (`seen` is 0, or the
// track has no sections).
struct MarkerPoint {
  int32_t x = 0, y = 0;
};
bool carMarkerPoint(const Driver& driver, const Track& track, MarkerPoint& point);
// The same car's point in track units; false as above.
bool carTrackPoint(const Driver& driver, const Track& track, MapPoint& point);

// Draws one car (disc, tick, name) at its mapped position; nothing when `seen` is 0.
void drawCarMarker(const Driver& driver, Surface& surface, const Track& track);

// The ring around the marker of the followed car: two circles in kFollowRingColour, of radius
// kFollowRingRadius and one pixel more, around the marker's centre, in no car's colours. Nothing
// when the car's marker is not drawn. Pen and brush stay as they were.
constexpr Rgb kFollowRingColour{255, 0, 255};
constexpr int kFollowRingRadius = 10;
void drawFollowRing(const Driver& driver, Surface& surface, const Track& track);
