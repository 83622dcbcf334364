/*
 * Reads screen pixels into an Image and measures them. captureScreen copies a screen rectangle
 * into a 32-bit top-down DIB section and converts its blue-green-red-unused bytes to the RGB order
 * Image keeps. captureWindow passes the window's rectangle to captureScreen. cropImage,
 * shareOfColour and differenceOf then work on those buffers, each finding a pixel at (y * width +
 * x) * 3.
 */
#include "driver/image.h"

#include <algorithm>

COLORREF Image::pixel(int x, int y) const {
  // Coordinates outside the picture read as black, so comparing pictures of different sizes never
  // reads past a buffer.
  if (x < 0 || y < 0 || x >= width || y >= height) return RGB(0, 0, 0);
  // Example: in a 10-wide picture, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return RGB(rgb[at], rgb[at + 1], rgb[at + 2]);
}

bool captureWindow(HWND window, Image& image) {
  RECT rect{};
  // The screen is not copied when the window's rectangle cannot be read.
  return GetWindowRect(window, &rect) && captureScreen(rect, image);
}

bool captureScreen(const RECT& rect, Image& image) {
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  // The copy runs only when the memory DC, the bitmap and its bits all exist; otherwise copied
  // stays false and `image` is left as it was.
  if (memory && bitmap && bits) {
    // The bitmap must be selected into the memory DC for BitBlt to draw into it; the previous
    // object is put back so the bitmap can be deleted afterwards.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    // GdiFlush ensures the BitBlt has written the bits before they are read directly below.
    GdiFlush();
    SelectObject(memory, previous);
  }
  if (copied) {
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    const auto* source = static_cast<const uint8_t*>(bits);
    // Each 4-byte source pixel is blue, green, red, unused, so bytes 2, 1 and 0 become red, green
    // and blue.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
      image.rgb[i * 3] = source[i * 4 + 2];
      image.rgb[i * 3 + 1] = source[i * 4 + 1];
      image.rgb[i * 3 + 2] = source[i * 4];
    }
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied;
}

Image cropImage(const Image& image, int x, int y, int width, int height) {
  Image part;
  // Clips the requested rectangle to the picture: x = -5 with width 20 on a 10-wide picture gives
  // left 0 and right 10.
  int left = std::max(0, x), top = std::max(0, y);
  int right = std::min(image.width, x + width), bottom = std::min(image.height, y + height);
  // A rectangle wholly outside the picture gives an Image of width and height 0.
  if (right <= left || bottom <= top) return part;
  part.width = right - left;
  part.height = bottom - top;
  part.rgb.resize(static_cast<size_t>(part.width) * part.height * 3);
  for (int row = 0; row < part.height; ++row) {
    const uint8_t* from = &image.rgb[(static_cast<size_t>(top + row) * image.width + left) * 3];
    // Rows are copied one at a time because source rows are image.width pixels long and the part's
    // rows may be shorter.
    std::copy(from, from + part.width * 3, &part.rgb[static_cast<size_t>(row) * part.width * 3]);
  }
  return part;
}

double shareOfColour(const Image& image, COLORREF colour) {
  size_t count = static_cast<size_t>(image.width) * image.height;
  // An empty picture gives 0 instead of dividing by zero.
  if (count == 0) return 0.0;
  size_t matching = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixel(x, y) == colour) ++matching;
  return static_cast<double>(matching) / static_cast<double>(count);
}

Difference differenceOf(const Image& before, const Image& after, COLORREF colour) {
  Difference d;
  // The box starts inverted, with left and top at the size and right and bottom at -1, so the
  // first differing pixel sets all four edges; with no difference it stays inverted, an empty box.
  d.box = RECT{after.width, after.height, -1, -1};
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const COLORREF now = after.pixel(x, y);
      // Pixels beyond `before`'s size read as black, so there any non-black pixel of `after`
      // counts as a difference.
      if (now == before.pixel(x, y)) continue;
      ++d.pixels;
      d.inColour += now == colour;
      d.box.left = std::min<LONG>(d.box.left, x);
      d.box.top = std::min<LONG>(d.box.top, y);
      // Right and bottom are exclusive: a single changed pixel at (3, 4) gives the box 3,4 to 4,5.
      d.box.right = std::max<LONG>(d.box.right, x + 1);
      d.box.bottom = std::max<LONG>(d.box.bottom, y + 1);
    }
  return d;
}
