#pragma once
// Repainting only what changed on the map. After each step of the race source its overlay is drawn
// into a FrameLog instead of pixels; the calls that differ from the previous step's give the boxes
// to invalidate (old and new places of the cars that moved, the text line). The paint then redraws
// the whole overlay clipped to that region, so the picture is the same as a full repaint.
#include <windows.h>

#include <vector>

#include "app/win32/win_util.h"
#include "platform/frame_log.h"

// The last two steps' logs and the memory of the region built from them; kept from step to step,
// so that steady playback makes no new objects.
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

// Invalidates, without erasing, the parts of the map area where the picture `draw` makes differs
// from what the last call saw; the whole map area when there is nothing to compare with.
void invalidateMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw);
// The picture on the screen no longer follows the last log (a new source, a refit): the next step
// invalidates the whole map area.
void forgetMapChanges(MapChanges& changes);
