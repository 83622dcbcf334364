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
// With `onlyUnder`, only when one of those boxes meets the inset (the picture elsewhere is the one
// already there).
void drawMapInset(HDC layer, const std::vector<PixelBox>* onlyUnder = nullptr) {
  const Track* track = currentTrack(appState);
  OverviewInset inset;
  if (!track || !track->available() || !overviewInset(track->view, int(currentDpi()), inset)) return;
  if (onlyUnder && !meetsAnyBox(*onlyUnder, inset.frame)) return;
  const RECT inside{inset.frame.left, inset.frame.top, inset.frame.right, inset.frame.bottom};
  FillRect(layer, &inside, GetSysColorBrush(COLOR_WINDOW));
  GdiSurface surface(layer, appState.gdiObjects);
  drawOverviewInset(*track, track->view, inset, surface);
}

}  // namespace

MapView::MapView()
    : uncovered(CreateRectRgn(0, 0, 0, 0)), piece(CreateRectRgn(0, 0, 0, 0)), updateRegion(CreateRectRgn(0, 0, 0, 0)) {}

MapView::~MapView() {
  for (HRGN region : {updateRegion, uncovered, piece})
    if (region) DeleteObject(region);
}

namespace {

// The view the layer is drawn at: the current track's, or the fitted view of none.
ViewTransform currentLayerView() {
  const Track* track = currentTrack(appState);
  return track && track->available() ? track->view : ViewTransform{};
}

}  // namespace

int MapView::uncoveredStrips(int width, int height, int dx, int dy, PixelBox strips[2]) {
  int n = 0;
  if (dx > 0) strips[n++] = {0, 0, dx, height};
  if (dx < 0) strips[n++] = {width + dx, 0, width, height};
  if (dy > 0) strips[n++] = {0, 0, width, dy};
  if (dy < 0) strips[n++] = {0, height + dy, width, height};
  return n;
}

bool MapView::drawRide(HDC dc, int top, int width, int height, int dx, int dy, DrawOnSurface drawTrack,
                       DrawOnSurface drawOverTrack, bool insetStill) {
  HDC memory = bitmap.prepare(dc, width, height);
  if (!memory || !uncovered || !piece) return false;
  const RECT area{0, top, width, top + height};
  RECT box;
  if (dx != 0 || dy != 0) {
    if (!ScrollDC(dc, dx, dy, &area, &area, uncovered, nullptr)) return false;
    // All of the map area that the scroll could not move must lie in the strips drawn below.
    PixelBox strips[2];
    const int n = uncoveredStrips(width, height, dx, dy, strips);
    for (int i = 0; i < n; ++i) {
      SetRectRgn(piece, strips[i].left, strips[i].top + top, strips[i].right, strips[i].bottom + top);
      CombineRgn(uncovered, uncovered, piece, RGN_DIFF);
    }
    if (GetRgnBox(uncovered, &box) != NULLREGION) return false;
  }
  const HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  for (const PixelBox& b : changes.changed) {
    box = {b.left, b.top, b.right, b.bottom};
    FillRect(memory, &box, window);
  }
  {
    // Whatever misses every box could not change a pixel that is copied below.
    GdiSurface surface(memory, appState.gdiObjects);
    BoxFilterSurface filtered(surface, changes.changed);
    drawTrack(filtered);
  }
  drawMapInset(memory, insetStill ? &changes.changed : nullptr);
  {
    GdiSurface surface(memory, appState.gdiObjects);
    BoxFilterSurface filtered(surface, changes.changed);
    drawOverTrack(filtered);
  }
  for (const PixelBox& b : changes.changed)
    BitBlt(dc, b.left, top + b.top, b.right - b.left, b.bottom - b.top, memory, b.left, b.top, SRCCOPY);
  return true;
}

bool MapView::scrollLayer(HDC memory, int width, int height, int dx, int dy, DrawOnSurface drawTrack) {
  if (!uncovered || !piece) return false;
  // What the scroll uncovers: the area less where the old picture lands.
  SetRectRgn(uncovered, 0, 0, width, height);
  SetRectRgn(piece, dx, dy, width + dx, height + dy);
  if (CombineRgn(uncovered, uncovered, piece, RGN_DIFF) == ERROR) return false;
  // And where the old inset lands: the outline under it is drawn again before the inset is.
  const Track* track = currentTrack(appState);
  OverviewInset inset;
  if (track && overviewInset(layerView, int(currentDpi()), inset)) {
    SetRectRgn(piece, inset.frame.left + dx, inset.frame.top + dy, inset.frame.right + dx, inset.frame.bottom + dy);
    if (CombineRgn(uncovered, uncovered, piece, RGN_OR) == ERROR) return false;
  }
  // Overlapping copies within one bitmap move it as a whole, as ScrollDC does.
  if (!BitBlt(memory, dx, dy, width, height, memory, 0, 0, SRCCOPY)) return false;
  SelectClipRgn(memory, uncovered);
  FillRgn(memory, uncovered, GetSysColorBrush(COLOR_WINDOW));
  {
    GdiSurface surface(memory, appState.gdiObjects);
    drawTrack(surface);
  }
  SelectClipRgn(memory, nullptr);
  drawMapInset(memory);
  return true;
}

HDC MapView::trackLayer(HDC like, int width, int height, DrawOnSurface drawTrack) {
  const ViewTransform view = currentLayerView();
  int64_t dx = 0, dy = 0;
  if (!layerStale && width == layerWidth && height == layerHeight && view.scrolledFrom(layerView, dx, dy)) {
    HDC memory = layer.prepare(like, width, height);
    if (!memory || (dx == 0 && dy == 0)) return memory;
    // Moved by less than the area: scrolled, else drawn again below.
    if (dx > -width && dx < width && dy > -height && dy < height &&
        scrollLayer(memory, width, height, int(dx), int(dy), drawTrack)) {
      layerView = view;
      return memory;
    }
  }
  HDC memory = drawOffscreen(like, layer, width, height, nullptr, nullptr, drawTrack);
  if (memory) drawMapInset(memory);
  layerView = view;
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
  screenWhole = false;
}

void MapView::followTrack(const void* track) {
  if (track == layerTrack) return;
  layerTrack = track;
  forget();
}
