/*
 * Tests InkBoxes, which turns moveTo, lineTo, arc and text calls into pixel boxes that cover the
 * ink within an area, together with arcBox and coverWithCells. The line and arc cases sample
 * points along the shape, and one pixel to either side, and require each point to fall in some box
 * or off the area. They then bound the number of boxes, their size or their total area. The cell
 * cases run coverWithCells on given boxes and rebuild, pixel by pixel, which cells any input box
 * touches, to check that each such pixel is produced exactly once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/frame_log.h"
#include "track/ink_boxes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const PixelBox kArea{0, 0, 640, 480};

// A point is floored to its pixel, so x = -0.5 is pixel -1, which is off the area. Points off the
// area count as covered, since boxes are only expected inside it.
bool covered(const std::vector<PixelBox>& boxes, double x, double y) {
  const int px = int(std::floor(x)), py = int(std::floor(y));
  if (px < kArea.left || px >= kArea.right || py < kArea.top || py >= kArea.bottom) return true;  // off the area
  for (const PixelBox& b : boxes)
    if (px >= b.left && px < b.right && py >= b.top && py < b.bottom) return true;
  return false;
}

// Overlapping boxes are counted twice, so the sum is an upper bound on the pixels covered.
long areaOf(const std::vector<PixelBox>& boxes) {
  long sum = 0;
  for (const PixelBox& b : boxes) sum += long(b.right - b.left) * (b.bottom - b.top);
  return sum;
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  size_t maxBoxes;  // a bound on the count (0: none expected)
};

// AllOffTheArea stays between x -50 and -10, wholly left of column 0, so no box is expected.
// SteepFromFarAway starts a million pixels above the area.
const LineCase kLines[] = {
    {"Diagonal", 0, 0, 639, 479, 45},
    {"Horizontal", -100, 200, 900, 200, 45},
    {"SteepFromFarAway", 300, -1000000, 340, 1000000, 35},
    {"Short", 10, 10, 12, 11, 1},
    {"AllOffTheArea", -50, -50, -10, 700, 0},
};

class InkLine : public ::testing::TestWithParam<LineCase> {};

// Every pixel within a pixel of the line (where GDI's lie) is in a box; the boxes stay small, so
// that together they are a fraction of the box around the line.
TEST_P(InkLine, CoversTheLineInSmallBoxes) {
  const LineCase& c = GetParam();
  std::vector<PixelBox> boxes;
  // The limit of 1000 boxes is far above these cases' bounds, so none of them should overflow.
  InkBoxes ink(kArea, boxes, 1000);
  ink.moveTo(c.x0, c.y0);
  ink.lineTo(c.x1, c.y1);
  EXPECT_FALSE(ink.overflowed());
  EXPECT_LE(boxes.size(), c.maxBoxes);
  if (c.maxBoxes == 0) return;
  EXPECT_GE(boxes.size(), 1u);
  const double length = std::hypot(double(c.x1) - c.x0, double(c.y1) - c.y0);
  // The step is a quarter pixel of the line's length. At each point, the pixels one to the left
  // and right, and one above and below, are checked.
  for (double u = 0; u <= 1; u += 0.25 / length)
    for (double off : {-1.0, 0.0, 1.0}) {
      const double x = c.x0 + (c.x1 - c.x0) * u, y = c.y0 + (c.y1 - c.y0) * u;
      ASSERT_TRUE(covered(boxes, x + off, y)) << x + off << "," << y;
      ASSERT_TRUE(covered(boxes, x, y + off)) << x << "," << y + off;
    }
  for (const PixelBox& b : boxes) {
    // Each box is kept within kStep + 7 on each side, so a long line can't be covered by a single
    // large box.
    EXPECT_LE(b.right - b.left, InkBoxes::kStep + 7);
    EXPECT_LE(b.bottom - b.top, InkBoxes::kStep + 7);
    EXPECT_GE(b.left, kArea.left);
    EXPECT_LE(b.right, kArea.right);
  }
  if (std::string(c.name) == "Diagonal") {
    // The diagonal across 640 by 480 must be covered by under a tenth of the area, about 30720
    // pixels.
    EXPECT_LT(areaOf(boxes), 640L * 480 / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(InkBoxes, InkLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArcCase {
  const char* name;
  int cx, cy, r;
  double from, to;  // radians, counterclockwise on the screen (y up)
  bool overflows;
};

// Equal radials, as in FullCircleWhenTheRadialsMeet, mean a whole circle. A start after the end
// wraps round, so RightHandThreeQuarters runs counterclockwise from pi/2 to 0, three quarters of a
// turn. TooLongToCover has radius 200000 and must exceed the 1000-box limit.
const ArcCase kArcs[] = {
    {"QuarterInTheMiddle", 320, 240, 200, 0, kPi / 2, false},
    {"RightHandThreeQuarters", 320, 240, 150, kPi / 2, 0, false},
    {"LargeRadiusCrossingTheArea", 320, 2240, 2000, kPi / 2 - 0.3, kPi / 2 + 0.3, false},
    {"FullCircleWhenTheRadialsMeet", 300, 200, 100, 1, 1, false},
    {"SmallArcOneBox", 100, 100, 6, 0, kPi, false},
    {"TooLongToCover", 320, 200000, 200000, 0.1, kPi - 0.1, true},
};

class InkArc : public ::testing::TestWithParam<ArcCase> {};

// Every pixel within a pixel of the circle between the two radials is in a box.
TEST_P(InkArc, CoversTheArcBetweenItsRadials) {
  const ArcCase& c = GetParam();
  std::vector<PixelBox> boxes;
  InkBoxes ink(kArea, boxes, 1000);
  // y is subtracted because screen rows grow downward, while the angles are measured
  // counterclockwise with y up.
  const auto at = [&](double a, double radius, int& x, int& y) {
    x = int(std::lround(c.cx + radius * std::cos(a)));
    y = int(std::lround(c.cy - radius * std::sin(a)));
  };
  int x1, y1, x2, y2;
  at(c.from, c.r * 1.5, x1, y1);  // radials are points along the rays, not on the circle
  at(c.to, c.r * 0.5, x2, y2);
  // The first four arguments are the circle's bounding box, and the last four are the two radial
  // points.
  ink.arc(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r, x1, y1, x2, y2);
  ASSERT_EQ(ink.overflowed(), c.overflows);
  if (c.overflows) return;
  ASSERT_FALSE(boxes.empty());
  // The sweep is normalised into (0, 2pi], so equal angles give a full turn.
  double sweep = c.to - c.from;
  while (sweep <= 0) sweep += 2 * kPi;
  // A step of 0.2 / r radians is about a fifth of a pixel along the circle.
  for (double a = c.from; a <= c.from + sweep; a += 0.2 / c.r)
    for (double dr : {-1.0, 0.0, 1.0}) {
      const double x = c.cx + (c.r + dr) * std::cos(a), y = c.cy - (c.r + dr) * std::sin(a);
      ASSERT_TRUE(covered(boxes, x, y)) << x << "," << y;
    }
  // This check is made only for radii above twice kStep: the boxes must then cover less than half
  // the circle's bounding square.
  if (c.r > 2 * InkBoxes::kStep) {
    EXPECT_LT(areaOf(boxes), long(2 * c.r) * (2 * c.r) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(InkBoxes, InkArc, ::testing::ValuesIn(kArcs),
                         [](const auto& info) { return std::string(info.param.name); });

// The box a BoxFilterSurface judges an arc by holds every pixel within a pixel of the arc, and of a
// piece of a large circle it is the piece's box, not the circle's.
TEST_P(InkArc, ArcBoxHoldsTheArcAndLittleElse) {
  const ArcCase& c = GetParam();
  const auto at = [&](double a, double radius, int& x, int& y) {
    x = int(std::lround(c.cx + radius * std::cos(a)));
    y = int(std::lround(c.cy - radius * std::sin(a)));
  };
  int x1, y1, x2, y2;
  at(c.from, c.r * 1.5, x1, y1);
  at(c.to, c.r * 0.5, x2, y2);
  // arcBox takes the same arguments as InkBoxes::arc, but returns a single box instead of filling
  // a list.
  const PixelBox box = arcBox(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r, x1, y1, x2, y2);
  double sweep = c.to - c.from;
  while (sweep <= 0) sweep += 2 * kPi;
  for (double a = c.from; a <= c.from + sweep; a += 0.2 / c.r)
    for (double dr : {-1.0, 0.0, 1.0}) {
      const double x = c.cx + (c.r + dr) * std::cos(a), y = c.cy - (c.r + dr) * std::sin(a);
      ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << "," << y;
    }
  // whole is the area of a square 2r + 3 on a side.
  const long whole = long(2 * c.r + 3) * (2 * c.r + 3);
  const long area = long(box.right - box.left) * (box.bottom - box.top);
  // A partial arc must not exceed that square, and equal radials must reach it.
  if (sweep < 2 * kPi) {
    EXPECT_LE(area, whole);
  } else {
    EXPECT_GE(area, whole);  // equal radials: the whole ellipse
  }
  // Less than half a turn on a radius above 100 must give under half the square.
  // LargeRadiusCrossingTheArea, at 0.6 radians of a radius-2000 circle, is such a case.
  if (sweep < kPi && c.r > 100) {
    EXPECT_LT(area, whole / 2);
  }
}

TEST(InkBoxes, StopsAtItsLimitAndMarksTextsWhole) {
  std::vector<PixelBox> boxes;
  // With a limit of 3, a line across the full width needs more boxes, so the box list stops at
  // exactly 3 and overflowed() reports it.
  InkBoxes ink(kArea, boxes, 3);
  ink.moveTo(0, 0);
  ink.lineTo(639, 0);
  EXPECT_TRUE(ink.overflowed());
  EXPECT_EQ(boxes.size(), 3u);
  std::vector<PixelBox> whole;
  InkBoxes text(kArea, whole, 10);
  text.text(5, 5, "x");
  // Text is marked as the whole area in a single box, whatever its position or string.
  EXPECT_EQ(whole, std::vector<PixelBox>{kArea});
}

// coverWithCells: the cells touched, as few boxes, checked pixel by pixel against the boxes given.
struct CellCase {
  const char* name;
  PixelBox area;
  int cell;
  std::vector<PixelBox> boxes;
  size_t expected;  // the number of boxes made
};

// Produces real line ink from InkBoxes to use as input to coverWithCells.
std::vector<PixelBox> inkOfLine(int x0, int y0, int x1, int y1) {
  std::vector<PixelBox> boxes;
  InkBoxes ink(kArea, boxes, 1000);
  ink.moveTo(x0, y0);
  ink.lineTo(x1, y1);
  return boxes;
}

// With 32-pixel cells, the diagonal crosses 480 / 32 = 15 rows, one box per row. The hollow square
// touches the 16 rim cells of a 5 by 5 block, expected as 4 boxes. In the 100 by 70 area, the box
// touches cells spanning 64..128 and 32..96, which are cut to 64..100 and 32..70: one box. The
// third dropped box has zero width.
const CellCase kCells[] = {
    {"Nothing", kArea, 32, {}, 0},
    {"OneSmallBoxIsItsCell", kArea, 32, {{40, 40, 42, 45}}, 1},
    {"ABoxOverFourCells", kArea, 32, {{60, 60, 70, 70}}, 1},
    {"AHorizontalLineIsOneBox", kArea, 32, inkOfLine(-100, 200, 900, 200), 1},
    {"AVerticalLineGrowsDown", kArea, 32, inkOfLine(100, -10, 100, 500), 1},
    {"ADiagonalLineIsOneBoxARow", kArea, 32, inkOfLine(0, 0, 639, 479), 15},
    {"AHollowSquare", kArea, 32,
     {{0, 0, 160, 10}, {0, 150, 160, 160}, {0, 0, 10, 160}, {150, 0, 160, 160}}, 4},
    {"TheLastCellsAreCutToTheArea", {0, 0, 100, 70}, 32, {{90, 60, 200, 200}}, 1},
    {"AnAreaAwayFromTheOrigin", {10, 20, 650, 500}, 32, {{5, 15, 45, 53}, {600, 480, 700, 600}}, 2},
    {"BoxesBesideTheAreaAreDropped", kArea, 32, {{-50, -50, 0, 100}, {640, 0, 700, 10}, {5, 5, 5, 9}}, 0},
};

class CoverWithCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(CoverWithCells, CoversTheTouchedCellsOnceInFewBoxes) {
  const CellCase& c = GetParam();
  // coverWithCells rewrites the boxes in place, so a copy is passed and c.boxes stays as the
  // reference.
  std::vector<PixelBox> boxes = c.boxes;
  std::vector<uint8_t> scratch;
  coverWithCells(boxes, c.area, c.cell, scratch);
  EXPECT_EQ(boxes.size(), c.expected);
  const int w = c.area.right - c.area.left, h = c.area.bottom - c.area.top;
  // made counts how many output boxes hold each pixel of the area, so a duplicate shows up as a
  // count above 1.
  std::vector<int> made(size_t(w) * h, 0);
  for (const PixelBox& b : boxes) {
    ASSERT_TRUE(b.left >= c.area.left && b.top >= c.area.top && b.right <= c.area.right && b.bottom <= c.area.bottom &&
                b.left < b.right && b.top < b.bottom)
        << b.left << "," << b.top << " " << b.right << "," << b.bottom;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) ++made[size_t(y - c.area.top) * w + (x - c.area.left)];
  }
  // Each pixel is made at most once; a pixel is made exactly when a given box touches its cell.
  auto cellTouched = [&](int x, int y) {
    // Cell indices are counted from the area's corner, not from 0, as AnAreaAwayFromTheOrigin
    // needs.
    const int cx = (x - c.area.left) / c.cell, cy = (y - c.area.top) / c.cell;
    const PixelBox cell{c.area.left + cx * c.cell, c.area.top + cy * c.cell, c.area.left + (cx + 1) * c.cell,
                        c.area.top + (cy + 1) * c.cell};
    // An input box counts only if it is non-empty and overlaps both the cell and the area.
    for (const PixelBox& b : c.boxes)
      if (b.left < b.right && b.top < b.bottom && b.left < cell.right && cell.left < b.right &&
          b.top < cell.bottom && cell.top < b.bottom && b.left < c.area.right && c.area.left < b.right &&
          b.top < c.area.bottom && c.area.top < b.bottom)
        return true;
    return false;
  };
  int wrong = 0;
  // The scan stops after five wrong pixels, to keep a failure's output short.
  for (int y = c.area.top; y < c.area.bottom && wrong < 5; y += 1)
    for (int x = c.area.left; x < c.area.right && wrong < 5; x += 1) {
      const int n = made[size_t(y - c.area.top) * w + (x - c.area.left)];
      if (n > 1 || (n == 1) != cellTouched(x, y)) {
        ADD_FAILURE() << "pixel " << x << "," << y << " made " << n << " times";
        ++wrong;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(InkBoxes, CoverWithCells, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
