#include "app/win32/map_view.h"

#include "app/race_sources.h"
#include "app/win32/app_state.h"
#include "app/win32/dpi.h"
#include "platform/win32/gdi_surface.h"
#include "track/overview_inset.h"
#include "track/track.h"

namespace {

// While zoomed in, the overview inset lies over the outline in the track layer: its inside is
// cleared to the window colour, then its frame, outline and visible part are drawn. The cars are
// drawn over it like over the rest of the layer, so a car in that corner stays in sight.
void drawMapInset(HDC layer) {
  const Track* track = currentTrack(appState);
  OverviewInset inset;
  if (!track || !track->available() || !overviewInset(track->view, int(currentDpi()), inset)) return;
  const RECT inside{inset.frame.left, inset.frame.top, inset.frame.right, inset.frame.bottom};
  FillRect(layer, &inside, GetSysColorBrush(COLOR_WINDOW));
  GdiSurface surface(layer, appState.gdiObjects);
  drawOverviewInset(*track, track->view, inset, surface);
}

}  // namespace

MapView::MapView() : updateRegion(CreateRectRgn(0, 0, 0, 0)) {}

MapView::~MapView() {
  if (updateRegion) DeleteObject(updateRegion);
}

HDC MapView::trackLayer(HDC like, int width, int height, DrawOnSurface drawTrack) {
  if (!layerStale && width == layerWidth && height == layerHeight) return layer.prepare(like, width, height);
  HDC memory = drawOffscreen(like, layer, width, height, nullptr, nullptr, drawTrack);
  if (memory) drawMapInset(memory);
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
