#include "platform/frame_log.h"

#include <algorithm>
#include <cmath>

namespace {

// FNV-1a over the call's values.
class Fingerprint {
 public:
  explicit Fingerprint(int kind) { add(uint32_t(kind)); }
  Fingerprint& add(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    }
    return *this;
  }
  Fingerprint& add(int value) { return add(uint32_t(value)); }
  Fingerprint& add(Rgb c) { return add(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16); }
  Fingerprint& add(std::string_view s) {
    add(uint32_t(s.size()));
    for (char ch : s) hash_ = (hash_ ^ uint8_t(ch)) * 0x100000001B3ull;
    return *this;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

enum Kind { kLine = 1, kArc, kEllipse, kText };

// One pixel of room on every side: line ends, the pen's width, rounding of the box corners.
PixelBox boxAround(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2};
}

PixelBox textBox(int x, int y, size_t length, int lineHeight, TextReach reach) {
  if (length == 0) return boxAround(x, y, x, y + lineHeight);
  const int last = int(std::min<size_t>(length, 4096)) - 1;
  return boxAround(x - reach.overhang, y, x + last * reach.advance + reach.reach, y + lineHeight);
}

}  // namespace

PixelBox arcBox(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  const PixelBox whole = boxAround(left, top, right, bottom);
  constexpr double kPi = 3.14159265358979323846;
  const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
  const double a = std::fabs(double(right) - left) / 2, b = std::fabs(double(bottom) - top) / 2;
  if (a < 1 || b < 1) return whole;
  // Counterclockwise on the screen from the radial through (x1, y1) to the one through (x2, y2);
  // angles in the y-up sense. Equal radials draw the whole ellipse.
  const double from = std::atan2(-(y1 - cy), x1 - cx);
  double sweep = std::atan2(-(y2 - cy), x2 - cx) - from;
  while (sweep <= 0) sweep += 2 * kPi;
  if (sweep >= 2 * kPi) return whole;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  auto take = [&](double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double r = a * b / std::sqrt(b * c * b * c + a * s * a * s);
    minX = std::min(minX, cx + r * c);
    maxX = std::max(maxX, cx + r * c);
    minY = std::min(minY, cy - r * s);
    maxY = std::max(maxY, cy - r * s);
  };
  take(from);
  take(from + sweep);
  // The ellipse's extremes that the arc passes: right, top, left and bottom.
  for (int quarter = -4; quarter <= 8; ++quarter) {
    const double at = quarter * kPi / 2;
    if (at > from && at < from + sweep) take(at);
  }
  // Within a pixel or so of the ellipse, which GDI fits one pixel inside the box's right and bottom.
  constexpr double kMargin = 3;
  const PixelBox tight{int(std::floor(minX - kMargin)), int(std::floor(minY - kMargin)),
                       int(std::ceil(maxX + kMargin)) + 1, int(std::ceil(maxY + kMargin)) + 1};
  return {std::max(tight.left, whole.left), std::max(tight.top, whole.top), std::min(tight.right, whole.right),
          std::min(tight.bottom, whole.bottom)};
}

namespace {

bool byFingerprint(const FrameLog::Item& a, const FrameLog::Item& b) { return a.fingerprint < b.fingerprint; }

}  // namespace

void FrameLog::clear() {
  items_.clear();
  x_ = y_ = 0;
  pen_ = {0, 0, 0};
  brush_ = {255, 255, 255};
  textColour_ = {0, 0, 0};
}

void FrameLog::add(uint64_t fingerprint, PixelBox bounds) { items_.push_back({fingerprint, bounds}); }

void FrameLog::moveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void FrameLog::lineTo(int x, int y) {
  add(Fingerprint(kLine).add(x_).add(y_).add(x).add(y).add(pen_).value(), boxAround(x_, y_, x, y));
  x_ = x;
  y_ = y;
}

void FrameLog::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  add(Fingerprint(kArc).add(left).add(top).add(right).add(bottom).add(x1).add(y1).add(x2).add(y2).add(pen_).value(),
      boxAround(left, top, right, bottom));
}

void FrameLog::ellipse(int left, int top, int right, int bottom) {
  add(Fingerprint(kEllipse).add(left).add(top).add(right).add(bottom).add(pen_).add(brush_).value(),
      boxAround(left, top, right, bottom));
}

void FrameLog::text(int x, int y, std::string_view s) {
  add(Fingerprint(kText).add(x).add(y).add(s).add(textColour_).value(),
      textBox(x, y, s.size(), lineHeight_, reach_));
}

Rgb FrameLog::setPen(Rgb colour) {
  Rgb old = pen_;
  pen_ = colour;
  return old;
}

Rgb FrameLog::setBrush(Rgb colour) {
  Rgb old = brush_;
  brush_ = colour;
  return old;
}

bool meetsAnyBox(const std::vector<PixelBox>& boxes, const PixelBox& bounds) {
  for (const PixelBox& b : boxes) {
    if (bounds.left < b.right && b.left < bounds.right && bounds.top < b.bottom && b.top < bounds.bottom) return true;
  }
  return false;
}

bool BoxFilterSurface::meetsBoxes(const PixelBox& bounds) const { return meetsAnyBox(boxes_, bounds); }

void BoxFilterSurface::moveTo(int x, int y) {
  x_ = x;
  y_ = y;
  inner_.moveTo(x, y);
}

void BoxFilterSurface::lineTo(int x, int y) {
  if (meetsBoxes(boxAround(x_, y_, x, y))) inner_.lineTo(x, y);
  else inner_.moveTo(x, y);
  x_ = x;
  y_ = y;
}

void BoxFilterSurface::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (meetsBoxes(arcBox(left, top, right, bottom, x1, y1, x2, y2))) inner_.arc(left, top, right, bottom, x1, y1, x2, y2);
}

void BoxFilterSurface::ellipse(int left, int top, int right, int bottom) {
  if (meetsBoxes(boxAround(left, top, right, bottom))) inner_.ellipse(left, top, right, bottom);
}

void BoxFilterSurface::text(int x, int y, std::string_view s) {
  if (meetsBoxes(textBox(x, y, s.size(), inner_.lineHeight(), inner_.textReach()))) inner_.text(x, y, s);
}

void changedBoxes(std::vector<FrameLog::Item>& before, std::vector<FrameLog::Item>& after,
                  std::vector<PixelBox>& changed) {
  changed.clear();
  std::sort(before.begin(), before.end(), byFingerprint);
  std::sort(after.begin(), after.end(), byFingerprint);
  // A merge of the two sorted lists: equal fingerprints pair off, the rest changed.
  size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    if (j == after.size() || (i < before.size() && before[i].fingerprint < after[j].fingerprint)) {
      changed.push_back(before[i++].bounds);
    } else if (i == before.size() || after[j].fingerprint < before[i].fingerprint) {
      changed.push_back(after[j++].bounds);
    } else {
      ++i;
      ++j;
    }
  }
}

namespace {

bool touch(const PixelBox& a, const PixelBox& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void mergeTouchingBoxes(std::vector<PixelBox>& boxes) {
  // Each box in turn swallows every later box it touches; a box that grew may now touch boxes
  // it passed before, so the pass repeats until nothing merges. Boxes are few (a handful per
  // car), so the quadratic passes cost microseconds.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size();) {
        if (!touch(boxes[i], boxes[j])) {
          ++j;
          continue;
        }
        PixelBox& a = boxes[i];
        const PixelBox& b = boxes[j];
        a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
        boxes[j] = boxes.back();
        boxes.pop_back();
        merged = true;
      }
    }
  }
}
