#pragma once
// Repainting only what changed on the map. After each step of the race source its overlay is drawn
// into a FrameLog instead of pixels; the calls that differ from the previous step's give the boxes
// to redraw (old and new places of the cars that moved, the text line). Only those boxes are
// redrawn, with what meets them, so the picture is the same as a full repaint.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/win32/win_util.h"
#include "platform/frame_log.h"

// The last two steps' logs, the boxes that changed between them and the memory of a region made
// of those boxes; kept from step to step, so that steady playback makes no new objects.
struct MapChanges {
  MapChanges() = default;
  ~MapChanges();
  MapChanges(const MapChanges&) = delete;
  MapChanges& operator=(const MapChanges&) = delete;

  FrameLog logs[2]{{0, 0}, {0, 0}};
  int latest = 0;
  bool haveLatest = false;
  std::vector<PixelBox> changed;
  HRGN region = nullptr, box = nullptr;
};

enum class MapChange : uint8_t {
  None,   // the picture is the same as at the last call
  Boxes,  // it differs inside `changes.changed` (map-area coordinates, within the map area)
  All,    // nothing to compare with: all of the map area
};

// Where the picture `draw` makes differs from what the last call saw. The next call compares
// with this one's picture, so the caller must bring the screen up to date (paint or invalidate).
MapChange findMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw);
// The camera moved the picture by (dx, dy) whole pixels and the screen's picture is scrolled by as
// much: what must be drawn again is every box of the last log moved by (dx, dy) (what was drawn
// over the track there), every box of the new log and the `extra` boxes (the strips the scroll
// uncovered, the inset), into `changes.changed`, merged and cut to the map area. The new log
// becomes the last. False, with nothing logged, when there is no last log to move.
bool rideMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw, int dx, int dy, const PixelBox* extra,
                    int extraCount);
// The changed boxes as one region in client coordinates (below the toolbar) in `changes.region`;
// null when it cannot be made.
HRGN changedRegion(MapChanges& changes);
// Invalidates, without erasing, the parts of the map area that findMapChanges finds.
void invalidateMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw);
// The picture on the screen no longer follows the last log (a new source, a refit): the next step
// invalidates the whole map area.
void forgetMapChanges(MapChanges& changes);
// The fixed-pitch font changed: its metrics are read again before the next step is logged.
void forgetMapFont(MapChanges& changes);
