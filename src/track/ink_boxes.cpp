#include "track/ink_boxes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLineMargin = 2;  // a line's pixels lie within half a pixel of it
constexpr double kArcMargin = 3;   // an arc's within a pixel or so of its ellipse, which GDI fits
                                   // one pixel inside the box's right and bottom

// Cuts segment a-b to box `c` (Liang-Barsky); false when none of it lies there.
bool cutSegment(double& ax, double& ay, double& bx, double& by, double l, double t, double r, double b) {
  const double dx = bx - ax, dy = by - ay;
  double from = 0, to = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - l, r - ax, ay - t, b - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0)
      from = std::max(from, u);
    else
      to = std::min(to, u);
    if (from > to) return false;
  }
  bx = ax + to * dx;
  by = ay + to * dy;
  ax += from * dx;
  ay += from * dy;
  return true;
}

}  // namespace

void InkBoxes::add(double ax, double ay, double bx, double by, double margin) {
  const double left = std::floor(std::min(ax, bx) - margin), right = std::ceil(std::max(ax, bx) + margin) + 1;
  const double top = std::floor(std::min(ay, by) - margin), bottom = std::ceil(std::max(ay, by) + margin) + 1;
  if (!(left < area_.right && right > area_.left && top < area_.bottom && bottom > area_.top)) return;
  if (boxes_.size() >= limit_) {
    overflowed_ = true;
    return;
  }
  boxes_.push_back({std::max(int(left), area_.left), std::max(int(top), area_.top), std::min(int(right), area_.right),
                    std::min(int(bottom), area_.bottom)});
}

void InkBoxes::whole() {
  if (boxes_.size() >= limit_) {
    overflowed_ = true;
    return;
  }
  boxes_.push_back(area_);
}

void InkBoxes::moveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void InkBoxes::lineTo(int x, int y) {
  double ax = x_, ay = y_, bx = x, by = y;
  x_ = x;
  y_ = y;
  // Only the part near the area matters.
  const double m = kLineMargin + 1;
  if (!cutSegment(ax, ay, bx, by, area_.left - m, area_.top - m, area_.right + m, area_.bottom + m)) return;
  const double length = std::max(std::fabs(bx - ax), std::fabs(by - ay));
  const int pieces = std::max(1, int(std::ceil(length / kStep)));
  for (int i = 0; i < pieces && !overflowed_; ++i) {
    const double u0 = double(i) / pieces, u1 = double(i + 1) / pieces;
    add(ax + (bx - ax) * u0, ay + (by - ay) * u0, ax + (bx - ax) * u1, ay + (by - ay) * u1, kLineMargin);
  }
}

void InkBoxes::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
  const double a = (double(right) - left) / 2, b = (double(bottom) - top) / 2;
  // The whole ellipse's box misses the area: nothing to draw there.
  if (!(left - kArcMargin < area_.right && right + kArcMargin > area_.left && top - kArcMargin < area_.bottom &&
        bottom + kArcMargin > area_.top))
    return;
  if (a < kStep || b < kStep) {
    add(left, top, right, bottom, kArcMargin);  // small: one box around it
    return;
  }
  // Counterclockwise on the screen from the radial through (x1, y1) to the one through (x2, y2);
  // angles in the y-up sense.
  const double from = std::atan2(-(y1 - cy), x1 - cx);
  double sweep = std::atan2(-(y2 - cy), x2 - cx) - from;
  while (sweep <= 0) sweep += 2 * kPi;
  const double radius = std::max(a, b);
  const double count = std::ceil(sweep * radius / kStep);
  if (count > double(limit_)) {
    overflowed_ = true;
    return;
  }
  const int steps = std::max(1, int(count));
  auto point = [&](double angle, double& x, double& y) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double r = a * b / std::sqrt(b * c * b * c + a * s * a * s);
    x = cx + r * c;
    y = cy - r * s;
  };
  // A chord of kStep strays at most kStep^2 / (8 r) from its curve.
  const double margin = kArcMargin + double(kStep) * kStep / (8 * std::min(a, b));
  double px, py;
  point(from, px, py);
  for (int i = 1; i <= steps && !overflowed_; ++i) {
    double qx, qy;
    point(from + sweep * i / steps, qx, qy);
    add(px, py, qx, qy, margin);
    px = qx;
    py = qy;
  }
}

void InkBoxes::ellipse(int, int, int, int) { whole(); }
void InkBoxes::text(int, int, std::string_view) { whole(); }

void coverWithCells(std::vector<PixelBox>& boxes, PixelBox area, int cell, std::vector<uint8_t>& cells) {
  const int64_t width = int64_t{area.right} - area.left, height = int64_t{area.bottom} - area.top;
  if (width <= 0 || height <= 0 || cell <= 0) {
    boxes.clear();
    return;
  }
  const int columns = int((width + cell - 1) / cell), rows = int((height + cell - 1) / cell);
  cells.assign(size_t(columns) * size_t(rows), 0);
  for (const PixelBox& b : boxes) {
    const int64_t left = std::max<int64_t>(b.left, area.left), right = std::min<int64_t>(b.right, area.right);
    const int64_t top = std::max<int64_t>(b.top, area.top), bottom = std::min<int64_t>(b.bottom, area.bottom);
    if (left >= right || top >= bottom) continue;
    const int c0 = int((left - area.left) / cell), c1 = int((right - 1 - area.left) / cell);
    const int r0 = int((top - area.top) / cell), r1 = int((bottom - 1 - area.top) / cell);
    for (int r = r0; r <= r1; ++r) std::fill_n(cells.begin() + ptrdiff_t(r) * columns + c0, c1 - c0 + 1, uint8_t{1});
  }
  boxes.clear();
  // Boxes of the row above, as indexes into `boxes`, in the order of their columns: a run of this
  // row with the same columns grows one of them down.
  size_t above = 0, aboveEnd = 0;
  for (int r = 0; r < rows; ++r) {
    const int top = area.top + r * cell, bottom = int(std::min<int64_t>(int64_t{top} + cell, area.bottom));
    const size_t rowStart = boxes.size();
    size_t next = above;
    for (int c = 0; c < columns;) {
      if (cells[size_t(r) * columns + c] == 0) {
        ++c;
        continue;
      }
      const int from = c;
      while (c < columns && cells[size_t(r) * columns + c] != 0) ++c;
      const int left = area.left + from * cell, right = int(std::min<int64_t>(int64_t{area.left} + c * cell, area.right));
      while (next < aboveEnd && boxes[next].left < left) ++next;
      if (next < aboveEnd && boxes[next].left == left && boxes[next].right == right && boxes[next].bottom == top) {
        boxes[next].bottom = bottom;
        // It stays a box of this row: move it to this row's list.
        boxes.push_back(boxes[next]);
        boxes[next].right = boxes[next].left;  // marked as moved
        ++next;
      } else {
        boxes.push_back({left, top, right, bottom});
      }
    }
    above = rowStart;
    aboveEnd = boxes.size();
  }
  std::erase_if(boxes, [](const PixelBox& b) { return b.right == b.left; });
}
