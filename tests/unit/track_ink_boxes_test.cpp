#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "track/ink_boxes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const PixelBox kArea{0, 0, 640, 480};

bool covered(const std::vector<PixelBox>& boxes, double x, double y) {
  const int px = int(std::floor(x)), py = int(std::floor(y));
  if (px < kArea.left || px >= kArea.right || py < kArea.top || py >= kArea.bottom) return true;  // off the area
  for (const PixelBox& b : boxes)
    if (px >= b.left && px < b.right && py >= b.top && py < b.bottom) return true;
  return false;
}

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
  InkBoxes ink(kArea, boxes, 1000);
  ink.moveTo(c.x0, c.y0);
  ink.lineTo(c.x1, c.y1);
  EXPECT_FALSE(ink.overflowed());
  EXPECT_LE(boxes.size(), c.maxBoxes);
  if (c.maxBoxes == 0) return;
  EXPECT_GE(boxes.size(), 1u);
  const double length = std::hypot(double(c.x1) - c.x0, double(c.y1) - c.y0);
  for (double u = 0; u <= 1; u += 0.25 / length)
    for (double off : {-1.0, 0.0, 1.0}) {
      const double x = c.x0 + (c.x1 - c.x0) * u, y = c.y0 + (c.y1 - c.y0) * u;
      ASSERT_TRUE(covered(boxes, x + off, y)) << x + off << "," << y;
      ASSERT_TRUE(covered(boxes, x, y + off)) << x << "," << y + off;
    }
  for (const PixelBox& b : boxes) {
    EXPECT_LE(b.right - b.left, InkBoxes::kStep + 7);
    EXPECT_LE(b.bottom - b.top, InkBoxes::kStep + 7);
    EXPECT_GE(b.left, kArea.left);
    EXPECT_LE(b.right, kArea.right);
  }
  if (std::string(c.name) == "Diagonal") {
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
  const auto at = [&](double a, double radius, int& x, int& y) {
    x = int(std::lround(c.cx + radius * std::cos(a)));
    y = int(std::lround(c.cy - radius * std::sin(a)));
  };
  int x1, y1, x2, y2;
  at(c.from, c.r * 1.5, x1, y1);  // radials are points along the rays, not on the circle
  at(c.to, c.r * 0.5, x2, y2);
  ink.arc(c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r, x1, y1, x2, y2);
  ASSERT_EQ(ink.overflowed(), c.overflows);
  if (c.overflows) return;
  ASSERT_FALSE(boxes.empty());
  double sweep = c.to - c.from;
  while (sweep <= 0) sweep += 2 * kPi;
  for (double a = c.from; a <= c.from + sweep; a += 0.2 / c.r)
    for (double dr : {-1.0, 0.0, 1.0}) {
      const double x = c.cx + (c.r + dr) * std::cos(a), y = c.cy - (c.r + dr) * std::sin(a);
      ASSERT_TRUE(covered(boxes, x, y)) << x << "," << y;
    }
  if (c.r > 2 * InkBoxes::kStep) {
    EXPECT_LT(areaOf(boxes), long(2 * c.r) * (2 * c.r) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(InkBoxes, InkArc, ::testing::ValuesIn(kArcs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InkBoxes, StopsAtItsLimitAndMarksTextsWhole) {
  std::vector<PixelBox> boxes;
  InkBoxes ink(kArea, boxes, 3);
  ink.moveTo(0, 0);
  ink.lineTo(639, 0);
  EXPECT_TRUE(ink.overflowed());
  EXPECT_EQ(boxes.size(), 3u);
  std::vector<PixelBox> whole;
  InkBoxes text(kArea, whole, 10);
  text.text(5, 5, "x");
  EXPECT_EQ(whole, std::vector<PixelBox>{kArea});
}

}  // namespace
