#pragma once
// What the main window keeps for painting its map area from one paint to the next: the off-screen
// bitmap, the tracker of what changed since the last step, and the region of the paint under way.
// Made with the window, freed with it; held in appState.mapView.
#include <windows.h>

#include "app/win32/map_changes.h"
#include "platform/win32/offscreen_bitmap.h"

struct MapView {
  MapView();
  ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  OffscreenBitmap bitmap;     // the map area's size; made again when the size changes
  MapChanges changes;
  HRGN updateRegion;          // the paint's invalid part of the map area; null: repaint all of it
};
