#pragma once
#include "platform/surface.h"
#include "race/driver.h"
#include "track/track.h"

// Fill, outline and label colours per car type.
struct MarkerColours {
  Rgb fill, outline, label;
};
const MarkerColours& markerColoursFor(uint32_t carType);

// Draws one car (disc, tick, name) at its mapped position; nothing when `seen` is 0.
void drawCarMarker(const Driver& driver, Surface& surface, const Track& track);
