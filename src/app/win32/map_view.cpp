#include "app/win32/map_view.h"

MapView::MapView() : updateRegion(CreateRectRgn(0, 0, 0, 0)) {}

MapView::~MapView() {
  if (updateRegion) DeleteObject(updateRegion);
}
