#pragma once
// Repainting only what changed on the map. After each playback step the overlay is drawn into a
// FrameLog instead of pixels; the calls that differ from the previous step's give the boxes to
// invalidate (old and new places of the cars that moved, the clock line). The paint then redraws the
// whole overlay clipped to that region, so the picture is the same as a full repaint.
#include <windows.h>

class ReplayPlayer;

// Invalidates, without erasing, the parts of the map area where the replay's overlay differs from
// what the last call saw; the whole map area when there is nothing to compare with.
void invalidateMapChanges(HWND window, const ReplayPlayer& replay);
// The picture on the screen no longer follows the last log (a new source, a refit): the next step
// invalidates the whole map area.
void forgetMapChanges();
