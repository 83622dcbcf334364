#include "platform/win32/offscreen_bitmap.h"

HDC OffscreenBitmap::prepare(HDC like, int width, int height) {
  if (memory_ && width == width_ && height == height_) return memory_;
  release();
  memory_ = CreateCompatibleDC(like);
  bitmap_ = memory_ ? CreateCompatibleBitmap(like, width, height) : nullptr;
  if (!bitmap_) {
    release();
    return nullptr;
  }
  oldBitmap_ = SelectObject(memory_, bitmap_);
  // The overlay's font stays selected: selecting it anew for every paint makes Wine look up the
  // X resources for font smoothing each time.
  oldFont_ = SelectObject(memory_, GetStockObject(ANSI_FIXED_FONT));
  width_ = width;
  height_ = height;
  return memory_;
}

void OffscreenBitmap::release() {
  if (memory_ && oldFont_) SelectObject(memory_, oldFont_);
  if (memory_ && oldBitmap_) SelectObject(memory_, oldBitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_) DeleteDC(memory_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  oldFont_ = nullptr;
  width_ = height_ = 0;
}
