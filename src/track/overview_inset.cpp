/*
 * Places the overview inset from the map's view, maps track points into it and back, and draws it.
 * overviewInset fixes the frame and scale, and the other calls take the resulting OverviewInset.
 * visiblePart runs the map area's corners through the view and then the inset's mapping, and
 * sameInsetPicture compares two views by both results. Every inset pixel goes through floorPixel,
 * so far-off or NaN coordinates still give bounded integers.
 */
#include "track/overview_inset.h"

#include <algorithm>
#include <cmath>

#include "platform/surface.h"
#include "track/track.h"
#include "track/view_transform.h"

namespace {

constexpr int kMinVisible = 3;
constexpr int32_t kPixelLimit = 1 << 30;

// Clamping to plus or minus 2^30 before flooring keeps the cast to int32_t in range.
int32_t floorPixel(double v) {
  if (!(v > -kPixelLimit)) return -kPixelLimit;  // NaN included
  if (v > kPixelLimit) return kPixelLimit;
  return static_cast<int32_t>(std::floor(v));
}

// 96 DPI is the reference. For example, 48 pixels at 144 DPI become 48 * 144 / 96 = 72, and a dpi
// of 0 or less leaves the pixels unscaled.
int scaledPixels(int pixels, int dpi) { return dpi > 0 ? static_cast<int>(int64_t(pixels) * dpi / 96) : pixels; }

// The outline through the inset's own mapping: a curve is an arc once its chord is 4 inset
// pixels long, as on the map.
struct InsetMapping final : OutlineMapping {
  explicit InsetMapping(const OverviewInset& i) : inset(i) {}
  int32_t pixelX(int32_t x) const override { return floorPixel(inset.insetX(x)); }
  int32_t pixelY(int32_t y) const override { return floorPixel(inset.insetY(y)); }
  // The chord is divided by the inset's scale, so a chord of 400 units at 100 units per pixel is 4
  // pixels and is drawn as an arc.
  bool showsArc(int64_t chord) const override { return chord / inset.unitsPerPixel >= 4; }
  const OverviewInset& inset;
};

// The outline of box `b` in the current pen: every pixel of its border, none outside it.
void drawBox(Surface& surface, const PixelBox& b) {
  // Right and bottom lie outside the box, so its sides run to right - 1 and bottom - 1, and the
  // last lineTo goes back to the start.
  surface.moveTo(b.left, b.top);
  surface.lineTo(b.right - 1, b.top);
  surface.lineTo(b.right - 1, b.bottom - 1);
  surface.lineTo(b.left, b.bottom - 1);
  surface.lineTo(b.left, b.top);
}

}  // namespace

bool overviewInset(const ViewTransform& view, int dpi, OverviewInset& inset) {
  if (!view.zoomed() || view.width <= 0 || view.height <= 0 || !(view.scale > 0)) return false;
  // For example, an 800 by 600 map area gives a 160 by 120 inset.
  const int width = view.width / OverviewInset::kDivisor, height = view.height / OverviewInset::kDivisor;
  if (width < scaledPixels(OverviewInset::kMinWidth, dpi) || height < scaledPixels(OverviewInset::kMinHeight, dpi))
    return false;
  const int margin = scaledPixels(OverviewInset::kMargin, dpi);
  inset.frame = {view.width - margin - width, view.height - margin - height, view.width - margin,
                 view.height - margin};
  // The fitted view, shrunk to the inside of the frame with the same middle and its own aspect.
  const double shrink = std::min(double(width - 2) / view.width, double(height - 2) / view.height);
  // Subtracting 2 leaves one pixel each side for the frame. At 160 by 120 over 800 by 600, the
  // scales are 158/800 = 0.1975 and 118/600 ≈ 0.1967, and the smaller one wins, so the whole fit
  // stays inside.
  inset.unitsPerPixel = view.scale / shrink;
  inset.centreX = view.fitCentreX;
  inset.centreY = view.fitCentreY;
  inset.middleX = (inset.frame.left + inset.frame.right) / 2.0;
  inset.middleY = (inset.frame.top + inset.frame.bottom) / 2.0;
  return true;
}

bool visiblePart(const ViewTransform& view, const OverviewInset& inset, PixelBox& box) {
  PixelBox b{floorPixel(inset.insetX(view.trackX(0))), floorPixel(inset.insetY(view.trackY(0))),
             floorPixel(inset.insetX(view.trackX(view.width))), floorPixel(inset.insetY(view.trackY(view.height)))};
  if (b.right - b.left < kMinVisible) {
    // A part narrower than 3 pixels is widened around its middle. For example, left 10 and right
    // 11 give 9 to 12.
    b.left = (b.left + b.right - kMinVisible + 1) / 2;
    b.right = b.left + kMinVisible;
  }
  if (b.bottom - b.top < kMinVisible) {
    b.top = (b.top + b.bottom - kMinVisible + 1) / 2;
    b.bottom = b.top + kMinVisible;
  }
  // Cut to the inside of the frame.
  b.left = std::max(b.left, inset.frame.left + 1);
  // One pixel in from each edge, so the visible part never covers the frame's border.
  b.top = std::max(b.top, inset.frame.top + 1);
  b.right = std::min(b.right, inset.frame.right - 1);
  b.bottom = std::min(b.bottom, inset.frame.bottom - 1);
  if (b.left >= b.right || b.top >= b.bottom) return false;
  box = b;
  return true;
}

bool sameInsetPicture(const ViewTransform& a, const ViewTransform& b, int dpi) {
  OverviewInset x, y;
  if (!overviewInset(a, dpi, x) || !overviewInset(b, dpi, y)) return false;
  // The fields are compared exactly, so any change in scale or placement counts as a new picture.
  if (x.frame != y.frame || x.unitsPerPixel != y.unitsPerPixel || x.centreX != y.centreX || x.centreY != y.centreY ||
      x.middleX != y.middleX || x.middleY != y.middleY)
    return false;
  PixelBox p, q;
  const bool hasP = visiblePart(a, x, p), hasQ = visiblePart(b, y, q);
  return hasP == hasQ && (!hasP || p == q);
}

bool insetClickCentre(const OverviewInset& inset, int px, int py, double& x, double& y) {
  const PixelBox& f = inset.frame;
  // The frame's border pixels count as inside the inset.
  if (px < f.left || px >= f.right || py < f.top || py >= f.bottom) return false;
  // The middle of the clicked pixel.
  x = inset.trackX(px + 0.5);
  y = inset.trackY(py + 0.5);
  return true;
}

void drawOverviewInset(const Track& track, const ViewTransform& view, const OverviewInset& inset, Surface& surface) {
  const Rgb before = surface.setPen(OverviewInset::kFrameColour);
  drawBox(surface, inset.frame);
  surface.setPen(OverviewInset::kOutlineColour);
  // A track with no sections still gets its frame and visible part.
  if (track.first) track.first->drawOutline(surface, InsetMapping(inset));
  PixelBox visible;
  if (visiblePart(view, inset, visible)) {
    surface.setPen(OverviewInset::kVisibleColour);
    drawBox(surface, visible);
  }
  surface.setPen(before);
}
