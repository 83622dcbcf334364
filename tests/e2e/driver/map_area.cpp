/*
 * Finds the map area inside a whole-window picture. mapAreaInWindow takes the client area from the
 * toolbar's lower edge down and expresses it relative to the window rectangle. mapAreaOf crops
 * that rectangle from a captured picture, and shareOfDark measures how much of it is near black.
 */
#include "driver/map_area.h"

#include "driver/kervio_fixture.h"

RECT mapAreaInWindow(HWND mainWindow) {
  RECT windowRect{}, client{};
  if (!GetWindowRect(mainWindow, &windowRect) || !GetClientRect(mainWindow, &client)) return RECT{};
  POINT origin{0, 0};
  // The client area's top-left corner in screen coordinates.
  ClientToScreen(mainWindow, &origin);
  int top = origin.y;
  RECT toolbarRect{};
  HWND toolbar = GetDlgItem(mainWindow, kToolbarId);
  // Without a toolbar, or when its rectangle cannot be read, the area starts at the top of the
  // client area.
  if (toolbar && GetWindowRect(toolbar, &toolbarRect)) top = toolbarRect.bottom;
  // Example: window at (100, 50), client origin (108, 80), toolbar bottom 110 and client 400x300
  // give the area 8,60 to 408,330.
  RECT area{origin.x - windowRect.left, top - windowRect.top, origin.x - windowRect.left + client.right,
            origin.y + client.bottom - windowRect.top};
  // An empty RECT when the client area has no width or the toolbar covers all of it.
  if (area.right <= area.left || area.bottom <= area.top) return RECT{};
  return area;
}

Image mapAreaOf(const Image& window, const RECT& area) {
  return cropImage(window, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

double shareOfDark(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return 0;
  size_t dark = 0;
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &image.rgb[i * 3];
    // Dark means all three channels are below 64.
    if (p[0] < 64 && p[1] < 64 && p[2] < 64) ++dark;
  }
  return double(dark) / double(pixels);
}
