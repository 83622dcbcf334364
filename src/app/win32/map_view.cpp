#include "app/win32/map_view.h"

#include "app/win32/app_state.h"
#include "platform/win32/gdi_surface.h"

MapView::MapView() : updateRegion(CreateRectRgn(0, 0, 0, 0)) {}

MapView::~MapView() {
  if (updateRegion) DeleteObject(updateRegion);
}

HDC MapView::trackLayer(HDC like, int width, int height, DrawOnSurface drawTrack) {
  if (!layerStale && width == layerWidth && height == layerHeight) return layer.prepare(like, width, height);
  HDC memory = drawOffscreen(like, layer, width, height, nullptr, nullptr, drawTrack);
  layerStale = memory == nullptr;
  layerWidth = width;
  layerHeight = height;
  return memory;
}

bool MapView::drawChangedBoxes(HDC dc, int top, int width, int height, DrawOnSurface drawTrack,
                               DrawOnSurface drawOverTrack, DrawOnSurface drawAll) {
  if (width <= 0 || height <= 0) return false;
  HDC track = trackLayer(dc, width, height, drawTrack);
  HDC memory = bitmap.prepare(dc, width, height);
  if (!memory) return false;
  for (const PixelBox& b : changes.changed) {
    if (track) {
      BitBlt(memory, b.left, b.top, b.right - b.left, b.bottom - b.top, track, b.left, b.top, SRCCOPY);
    } else {
      const RECT box{b.left, b.top, b.right, b.bottom};
      FillRect(memory, &box, GetSysColorBrush(COLOR_WINDOW));
    }
  }
  {
    // Whatever misses every box could not change a pixel that is copied below.
    GdiSurface surface(memory, appState.gdiObjects);
    BoxFilterSurface filtered(surface, changes.changed);
    (track ? drawOverTrack : drawAll)(filtered);
  }
  for (const PixelBox& b : changes.changed)
    BitBlt(dc, b.left, top + b.top, b.right - b.left, b.bottom - b.top, memory, b.left, b.top, SRCCOPY);
  return true;
}

void MapView::forget() {
  forgetMapChanges(changes);
  layerStale = true;
}

void MapView::followTrack(const void* track) {
  if (track == layerTrack) return;
  layerTrack = track;
  forget();
}
