#pragma once
// An off-screen bitmap kept from one paint to the next: painting at every playback frame would
// otherwise make and free a bitmap of the whole map area dozens of times a second. It is made
// again only when the size changes.
#include <windows.h>

class OffscreenBitmap {
 public:
  OffscreenBitmap() = default;
  ~OffscreenBitmap() { release(); }
  OffscreenBitmap(const OffscreenBitmap&) = delete;
  OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;

  // A memory device compatible with `like` holding a bitmap of width x height (its old content
  // stays: the caller paints it over); null when either cannot be made.
  HDC prepare(HDC like, int width, int height);
  // Frees the device and the bitmap.
  void release();

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int width_ = 0, height_ = 0;
};
