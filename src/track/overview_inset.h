#pragma once
// The overview inset: while the map is zoomed in, a small picture of the whole track in the map
// area's bottom right corner (away from the clock line at the top left), with the part the map
// shows outlined. It is the fitted view made smaller, so every point a hand pan can reach lies in
// it, and a click there puts that point in the middle of the map.
#include <cstdint>

#include "platform/frame_log.h"

class Surface;
class Track;
struct ViewTransform;

struct OverviewInset {
  static constexpr int kDivisor = 5;        // the inset is a fifth of the map area each way
  static constexpr int kMinWidth = 48;      // at 96 DPI; a smaller inset is not shown
  static constexpr int kMinHeight = 36;
  static constexpr int kMargin = 6;         // from the map area's right and bottom edges
  // The inset is drawn in greys, lighter than the map's own black outline, so that it reads as a
  // picture beside the map and not as part of the track; the visible part in blue.
  static constexpr Rgb kFrameColour{160, 160, 160};
  static constexpr Rgb kOutlineColour{96, 96, 96};
  static constexpr Rgb kVisibleColour{0, 0, 255};

  PixelBox frame;            // map-area pixels, right and bottom outside; its border is the frame
  double unitsPerPixel = 1;  // track units per inset pixel
  double centreX = 0, centreY = 0;  // the track point at the inset's middle: the fitted view's
  double middleX = 0, middleY = 0;  // that middle in map-area pixels

  double insetX(double x) const { return (x - centreX) / unitsPerPixel + middleX; }
  double insetY(double y) const { return middleY - (y - centreY) / unitsPerPixel; }
  double trackX(double px) const { return (px - middleX) * unitsPerPixel + centreX; }
  double trackY(double py) const { return (middleY - py) * unitsPerPixel + centreY; }
};

// The inset of `view` on a screen of `dpi` dots per inch; false (no inset) at the fitted view or
// when the map area is too small for it.
bool overviewInset(const ViewTransform& view, int dpi, OverviewInset& inset);
// The part of the track the map shows, in map-area pixels inside the inset's frame (at least 3
// pixels each way, so that it stays visible at the highest zoom); false when none of it lies there.
bool visiblePart(const ViewTransform& view, const OverviewInset& inset, PixelBox& box);
// Whether the inset shows the same picture at views `a` and `b`: both have one, in the same place
// at the same scale, with the same visible part. A camera moving a few pixels at a time at a high
// zoom moves the visible part by a fraction of an inset pixel, so most of its frames leave the
// inset as it was.
bool sameInsetPicture(const ViewTransform& a, const ViewTransform& b, int dpi);
// The track point that a click at map-area pixel (px, py) puts in the middle; false outside the
// inset.
bool insetClickCentre(const OverviewInset& inset, int px, int py, double& x, double& y);
// The frame, the track's outline fitted inside it and the rectangle of the visible part, each in a
// pen of its own; the pen in force before is put back. The inside of the frame is cleared by the
// caller to the map's background first.
void drawOverviewInset(const Track& track, const ViewTransform& view, const OverviewInset& inset, Surface& surface);
