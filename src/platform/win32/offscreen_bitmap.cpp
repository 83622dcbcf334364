/*
 * Keeps one memory device and bitmap across paints and remakes them only when the size changes.
 * release selects the device's first bitmap back before deleting its own, because a bitmap still
 * selected into a device cannot be deleted.
 */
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
  width_ = width;
  height_ = height;
  return memory_;
}

void OffscreenBitmap::release() {
  if (memory_ && oldBitmap_) SelectObject(memory_, oldBitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_) DeleteDC(memory_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  width_ = height_ = 0;
}
