/*
 * Keeps the zoomed view's zoom and middle, plus a whole-pixel shift, on top of the fitted map
 * transform. fitted records each fit's scale, middle and area. zoomAbout, panBy and centreOn move
 * the middle through place, and fit sets it directly; both put the anchor at the middle and clear
 * the shift. Only centreNear moves the middle off the anchor, and only by whole pixels. pixelX and
 * pixelY map from the anchor and apply the shift, so scrolledFrom can report a pure scroll while
 * zoom, scale, area and anchor stay the same.
 */
#include "track/view_transform.h"

#include <algorithm>
#include <cmath>

namespace {
// Bound for pixel offsets, so values stay far inside int64_t when converted; centreNear re-anchors
// rather than shift past it.
constexpr double kShiftLimit = 1e12;  // whole pixels; far beyond any track at the highest zoom
}  // namespace

void ViewTransform::fitted(int32_t fitScale, int32_t fitOriginX, int32_t fitOriginY, int32_t areaWidth,
                           int32_t areaHeight) {
  // A non-positive fit scale becomes 1, so unitsPerPixel never divides by zero or turns the
  // picture over.
  scale = fitScale > 0 ? fitScale : 1;
  width = areaWidth;
  height = areaHeight;
  // The track point at the area's middle: with width 100, origin x 20 and scale 10 it is (50 - 20)
  // * 10 = 300. The y form has the opposite order because track y runs up.
  fitCentreX = (width / 2.0 - fitOriginX) * scale;
  fitCentreY = (fitOriginY - height / 2.0) * scale;
  // Zoomed, the centre is kept so a resize keeps the same point in the middle; only the fitted
  // view follows the new fit.
  if (!zoomed()) fit();
  // A new area has a new middle: the anchor starts there again.
  anchorX = centreX;
  anchorY = centreY;
  shiftX = shiftY = 0;
}

void ViewTransform::fit() {
  zoom = 1.0;
  centreX = anchorX = fitCentreX;
  centreY = anchorY = fitCentreY;
  shiftX = shiftY = 0;
}

bool ViewTransform::place(double x, double y) {
  // Non-finite points and the current middle are refused, so false always means the view did not
  // change.
  if (!std::isfinite(x) || !std::isfinite(y) || (x == centreX && y == centreY)) return false;
  centreX = anchorX = x;
  centreY = anchorY = y;
  shiftX = shiftY = 0;
  return true;
}

bool ViewTransform::zoomAbout(double px, double py, double factor) {
  if (!(factor > 0) || !std::isfinite(px) || !std::isfinite(py)) return false;
  // Clamping first means zooming out past 1 lands exactly on the fitted view, and a factor at a
  // limit reports no change.
  const double next = std::clamp(zoom * factor, 1.0, kMaxZoom);
  if (next == zoom) return false;
  if (next <= 1.0) {
    fit();
    return true;
  }
  // The point under (px, py) is read at the old zoom, then the middle is set so that it maps back
  // there at the new one. For example, with width 100, px 75 and 2 units per pixel, the middle
  // lies 25 * 2 = 50 units left of it.
  const double x = trackX(px), y = trackY(py);
  zoom = next;
  place(x - (px - width / 2.0) * unitsPerPixel(), y - (height / 2.0 - py) * unitsPerPixel());
  return true;
}

bool ViewTransform::panBy(double dx, double dy) {
  if (!zoomed()) return false;
  // By hand the middle stays within what the fitted view shows, margins included, so the track
  // is never lost far off the map.
  const double halfWidth = width * scale / 2, halfHeight = height * scale / 2;
  // A drag to the right (positive dx) moves the middle left; y has the opposite sign because track
  // y runs up.
  const double x = std::clamp(centreX - dx * unitsPerPixel(), fitCentreX - halfWidth, fitCentreX + halfWidth);
  const double y = std::clamp(centreY + dy * unitsPerPixel(), fitCentreY - halfHeight, fitCentreY + halfHeight);
  return place(x, y);
}

bool ViewTransform::centreOn(double x, double y) { return zoomed() && place(x, y); }

bool ViewTransform::centreNear(double x, double y) {
  if (!zoomed() || !std::isfinite(x) || !std::isfinite(y)) return false;
  // Rounding to whole pixels from the anchor keeps the point within half a pixel of the middle; a
  // shift too large for pixelX's clamp re-anchors through centreOn instead.
  const double px = std::round((x - anchorX) / unitsPerPixel()), py = std::round((y - anchorY) / unitsPerPixel());
  if (!(std::fabs(px) < kShiftLimit && std::fabs(py) < kShiftLimit)) return centreOn(x, y);
  const int64_t sx = int64_t(px), sy = int64_t(py);
  // The same rounded shift leaves the picture as it is, even though the point moved within its
  // pixel.
  if (sx == shiftX && sy == shiftY) return false;
  shiftX = sx;
  shiftY = sy;
  centreX = anchorX + double(sx) * unitsPerPixel();
  centreY = anchorY + double(sy) * unitsPerPixel();
  return true;
}

int64_t ViewTransform::pixelX(double x) const {
  const double p = std::floor((x - anchorX) / unitsPerPixel() + width / 2.0);
  // Non-finite gives 0. The shift is subtracted here and added in pixelY because shiftY counts up
  // while rows count down.
  return (std::isfinite(p) ? int64_t(std::clamp(p, -kShiftLimit, kShiftLimit)) : 0) - shiftX;
}

int64_t ViewTransform::pixelY(double y) const {
  const double p = std::floor(height / 2.0 - (y - anchorY) / unitsPerPixel());
  return (std::isfinite(p) ? int64_t(std::clamp(p, -kShiftLimit, kShiftLimit)) : 0) + shiftY;
}

bool ViewTransform::scrolledFrom(const ViewTransform& before, int64_t& dx, int64_t& dy) const {
  if (zoom != before.zoom || scale != before.scale || width != before.width || height != before.height ||
      anchorX != before.anchorX || anchorY != before.anchorY)
    return false;
  // If the middle moved 2 pixels right, the picture moved left: dx is -2.
  dx = before.shiftX - shiftX;
  dy = shiftY - before.shiftY;
  return true;
}
