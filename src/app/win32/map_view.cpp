#include "app/win32/map_view.h"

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

void MapView::forget() {
  forgetMapChanges(changes);
  layerStale = true;
}

void MapView::followTrack(const void* track) {
  if (track == layerTrack) return;
  layerTrack = track;
  forget();
}
