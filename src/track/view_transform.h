#pragma once
// Zoom and centre over the fitted map transform. The fitted view (zoom 1) maps through the
// track's integer transform exactly as the fit made it; a zoomed view maps in floating point:
// pixel x = (x - centreX) * zoom / scale + width / 2, pixel y = height / 2 - (y - centreY) * zoom /
// scale, with the fitted scale and the map area of the last fit. Markers, ticks and texts keep
// their pixel size; only the geometry scales.
#include <cstdint>

struct ViewTransform {
  static constexpr double kMaxZoom = 64.0;
  static constexpr double kZoomStep = 1.25;  // one notch of the wheel, one press of + or -

  bool zoomed() const { return zoom > 1.0; }
  // Track units per pixel of the zoomed view.
  double unitsPerPixel() const { return scale / zoom; }
  double mapX(double x) const { return (x - centreX) / unitsPerPixel() + width / 2.0; }
  double mapY(double y) const { return height / 2.0 - (y - centreY) / unitsPerPixel(); }
  // The track point under a pixel of the map area.
  double trackX(double px) const { return (px - width / 2.0) * unitsPerPixel() + centreX; }
  double trackY(double py) const { return (height / 2.0 - py) * unitsPerPixel() + centreY; }

  // Taken from each fit: the fitted scale and origin and the area. The
  // zoom and the centre are kept, so a resize keeps the same point in the middle.
  void fitted(int32_t fitScale, int32_t fitOriginX, int32_t fitOriginY, int32_t areaWidth, int32_t areaHeight);
  // Back to the fitted view; its centre is the track point the fit puts in the middle, so that at
  // zoom 1 this mapping is the fit's own in floating point.
  void fit();
  // Multiplies the zoom by `factor` (limited to 1..kMaxZoom) keeping the track point under pixel
  // (px, py) there; at zoom 1 the view is the fitted one. True when the view changed.
  bool zoomAbout(double px, double py, double factor);
  // Moves the picture by (dx, dy) pixels while zoomed; the middle stays within the area the
  // fitted view shows. True when the view changed.
  bool panBy(double dx, double dy);
  // Puts track point (x, y) in the middle while zoomed, wherever it is. True when it moved.
  bool centreOn(double x, double y);
  // The same for a camera on a car: the picture moves by whole pixels only, so the point lands
  // within half a pixel of the middle and the outline moves by exactly that many pixels (a kept
  // picture of it can be scrolled instead of drawn again). True when it moved.
  bool centreNear(double x, double y);

  // The outline's pixel of a track point while zoomed: the mapping rounded down, in whole pixels
  // from the anchor (the middle as the last zoom, pan or centring left it).
  int64_t pixelX(double x) const;
  int64_t pixelY(double y) const;
  // Whether this view shows what `before` showed moved by whole pixels only, by (dx, dy): the same
  // zoom, area and anchor. Every pixel of the outline drawn in `before` then lies (dx, dy) away.
  bool scrolledFrom(const ViewTransform& before, int64_t& dx, int64_t& dy) const;

  double zoom = 1.0;
  double centreX = 0, centreY = 0;  // track units at the middle of the map area
  double scale = 1;                 // the fitted scale, track units per pixel
  int32_t width = 100, height = 100;
  double fitCentreX = 0, fitCentreY = 0;  // the fitted view's middle
  // The middle is the anchor moved by (shiftX, shiftY) pixels (x to the right, y up); every change
  // but centreNear puts the anchor at the middle again.
  double anchorX = 0, anchorY = 0;
  int64_t shiftX = 0, shiftY = 0;

 private:
  bool place(double x, double y);
};
