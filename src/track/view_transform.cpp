#include "track/view_transform.h"

#include <algorithm>
#include <cmath>

void ViewTransform::fitted(int32_t fitScale, int32_t fitOriginX, int32_t fitOriginY, int32_t areaWidth,
                           int32_t areaHeight) {
  scale = fitScale > 0 ? fitScale : 1;
  width = areaWidth;
  height = areaHeight;
  fitCentreX = (width / 2.0 - fitOriginX) * scale;
  fitCentreY = (fitOriginY - height / 2.0) * scale;
  if (!zoomed()) fit();
}

void ViewTransform::fit() {
  zoom = 1.0;
  centreX = fitCentreX;
  centreY = fitCentreY;
}

bool ViewTransform::place(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || (x == centreX && y == centreY)) return false;
  centreX = x;
  centreY = y;
  return true;
}

bool ViewTransform::zoomAbout(double px, double py, double factor) {
  if (!(factor > 0) || !std::isfinite(px) || !std::isfinite(py)) return false;
  const double next = std::clamp(zoom * factor, 1.0, kMaxZoom);
  if (next == zoom) return false;
  if (next <= 1.0) {
    fit();
    return true;
  }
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
  const double x = std::clamp(centreX - dx * unitsPerPixel(), fitCentreX - halfWidth, fitCentreX + halfWidth);
  const double y = std::clamp(centreY + dy * unitsPerPixel(), fitCentreY - halfHeight, fitCentreY + halfHeight);
  return place(x, y);
}

bool ViewTransform::centreOn(double x, double y) { return zoomed() && place(x, y); }
