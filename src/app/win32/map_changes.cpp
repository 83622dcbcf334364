/*
 * Finds where the map's overlay picture changed since the last step and turns that into boxes or a
 * region to repaint. Each call draws the overlay into the spare one of two FrameLogs. It compares
 * that log with the latest one, merges the boxes and cuts them to the map area, then makes the
 * spare log the latest. The font metrics that bound logged text are read on first need into both
 * logs. Forgetting the metrics or the latest log makes the next call report the whole area. The
 * boxes become one region held in the struct's two GDI regions, which are reused across calls and
 * freed by the destructor.
 */
#include "app/win32/map_changes.h"

#include <algorithm>

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"
#include "app/win32/toolbar.h"
#include "platform/win32/gdi_surface.h"

namespace {

// The fixed-pitch font's metrics, read once from the screen: they bound the text in the logs.
bool readFontMetrics(HWND window, MapChanges& changes) {
  // A positive line height means the metrics were already read; forgetMapFont zeroes both logs, so
  // they are measured again.
  if (changes.logs[0].lineHeight() > 0) return true;
  HDC dc = GetDC(window);
  if (!dc) return false;
  int lineHeight, maxCharWidth;
  TextReach reach;
  {
    // The block ends the surface's life before ReleaseDC hands the device back.
    GdiSurface surface(dc, appState.gdiObjects);
    lineHeight = surface.lineHeight();
    maxCharWidth = surface.maxCharWidth();
    reach = surface.textReach();
  }
  ReleaseDC(window, dc);
  // Unusable metrics leave the logs unset, so callers repaint everything and the next call tries
  // again.
  if (lineHeight <= 0 || maxCharWidth <= 0) return false;
  changes.logs[0] = FrameLog(lineHeight, maxCharWidth, reach);
  changes.logs[1] = FrameLog(lineHeight, maxCharWidth, reach);
  return true;
}

}  // namespace

MapChanges::~MapChanges() {
  if (region) DeleteObject(region);
  if (box) DeleteObject(box);
}

MapChange findMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw) {
  const RECT area = mapAreaRect(window);
  if (!readFontMetrics(window, changes)) return MapChange::All;
  // latest is 0 or 1, so next is the other log; with latest 1, next is 0, and the older log is
  // overwritten.
  const int next = 1 - changes.latest;
  FrameLog& log = changes.logs[next];
  log.clear();
  draw(log);
  // With no earlier log (first call, or after forgetMapChanges) the result stays All, yet this log
  // still becomes the latest.
  MapChange found = MapChange::All;
  if (changes.haveLatest) {
    changedBoxes(changes.logs[changes.latest].items(), log.items(), changes.changed);
    mergeTouchingBoxes(changes.changed);
    // Only the map area is ever drawn: boxes are cut to it, and those left empty dropped.
    size_t kept = 0;
    for (const PixelBox& b : changes.changed) {
      // Example: in an area (0, 0, 100, 50), the box (-5, 10, 20, 30) becomes (0, 10, 20, 30); a
      // box lying wholly right of 100 comes out empty and is dropped.
      const PixelBox cut{std::max(b.left, int(area.left)), std::max(b.top, int(area.top)),
                         std::min(b.right, int(area.right)), std::min(b.bottom, int(area.bottom))};
      if (cut.left < cut.right && cut.top < cut.bottom) changes.changed[kept++] = cut;
    }
    changes.changed.resize(kept);
    found = changes.changed.empty() ? MapChange::None : MapChange::Boxes;
  }
  changes.latest = next;
  changes.haveLatest = true;
  return found;
}

bool rideMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw, int dx, int dy, const PixelBox* extra,
                    int extraCount) {
  // Without a last log there is nothing to shift, so nothing is drawn and latest stays as it was.
  if (!changes.haveLatest || !readFontMetrics(window, changes)) return false;
  const RECT area = mapAreaRect(window);
  const int next = 1 - changes.latest;
  FrameLog& log = changes.logs[next];
  log.clear();
  draw(log);
  std::vector<PixelBox>& boxes = changes.changed;
  boxes.clear();
  for (const FrameLog::Item& item : changes.logs[changes.latest].items()) {
    const PixelBox& b = item.bounds;
    // Old boxes are moved by the scroll to where the old overlay now sits on the screen; a box
    // with left 40 and dx -3 gets left 37.
    boxes.push_back({b.left + dx, b.top + dy, b.right + dx, b.bottom + dy});
  }
  for (const FrameLog::Item& item : log.items()) boxes.push_back(item.bounds);
  for (int i = 0; i < extraCount; ++i) boxes.push_back(extra[i]);
  mergeTouchingBoxes(boxes);
  size_t kept = 0;
  for (const PixelBox& b : boxes) {
    const PixelBox cut{std::max(b.left, int(area.left)), std::max(b.top, int(area.top)),
                       std::min(b.right, int(area.right)), std::min(b.bottom, int(area.bottom))};
    if (cut.left < cut.right && cut.top < cut.bottom) boxes[kept++] = cut;
  }
  boxes.resize(kept);
  changes.latest = next;
  return true;
}

HRGN changedRegion(MapChanges& changes) {
  // Both regions are made once and then reused; if either cannot be made, the null result sends
  // the caller to invalidate the whole map area.
  if ((!changes.region && !(changes.region = CreateRectRgn(0, 0, 0, 0))) ||
      (!changes.box && !(changes.box = CreateRectRgn(0, 0, 0, 0)))) {
    return nullptr;
  }
  // Emptied first, because the region still holds the previous call's boxes.
  SetRectRgn(changes.region, 0, 0, 0, 0);
  for (const PixelBox& b : changes.changed) {
    SetRectRgn(changes.box, b.left, b.top, b.right, b.bottom);
    CombineRgn(changes.region, changes.region, changes.box, RGN_OR);
  }
  // Map-area coordinates to client coordinates: the map area starts below the toolbar.
  OffsetRgn(changes.region, 0, appState.toolbar ? appState.toolbar->height : 0);
  return changes.region;
}

void invalidateMapChanges(HWND window, MapChanges& changes, DrawOnSurface draw) {
  switch (findMapChanges(window, changes, draw)) {
    case MapChange::None:
      break;
    case MapChange::Boxes:
      if (HRGN region = changedRegion(changes)) {
        InvalidateRgn(window, region, FALSE);
        break;
      }
      [[fallthrough]];
    case MapChange::All:
      invalidateMapArea(window, mapAreaRect(window), false);
      break;
  }
}

void forgetMapChanges(MapChanges& changes) { changes.haveLatest = false; }

void forgetMapFont(MapChanges& changes) {
  forgetMapChanges(changes);
  changes.logs[0] = FrameLog(0, 0);
  changes.logs[1] = FrameLog(0, 0);
}
