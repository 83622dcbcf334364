// A captured picture: what a person sees of a window, read from the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes per pixel

  COLORREF pixel(int x, int y) const;  // black outside the picture
};

// The same size and the same pixels.
inline bool samePicture(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Copies the window's rectangle from the screen (raise the window first: what covers it is copied).
bool captureWindow(HWND window, Image& image);
// Copies a rectangle of the screen (several windows side by side, for instance).
bool captureScreen(const RECT& rect, Image& image);
// The part of `image` at (x, y) of the given size, clipped to the picture.
Image cropImage(const Image& image, int x, int y, int width, int height);
// Share of pixels, 0..1, that equal `colour`.
double shareOfColour(const Image& image, COLORREF colour);

// Pixels where two pictures of the same size differ: how many, in what box (empty when none), and
// how many of them are `colour` in `after`.
struct Difference {
  RECT box{0, 0, 0, 0};
  int pixels = 0, inColour = 0;
};
Difference differenceOf(const Image& before, const Image& after, COLORREF colour);
