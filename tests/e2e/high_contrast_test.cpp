// High-contrast themes: on the GDI surface black stands for the theme's ink, so the texts, the
// track outline and black cars are drawn in the window-text colour over the theme's window colour;
// other colours stay. With the default theme black stays black.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/surface.h"
#include "platform/win32/gdi_surface.h"

namespace {

constexpr int kWidth = 220, kHeight = 64;

// A screen-compatible memory device filled with one colour.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;

  explicit Canvas(COLORREF background) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  // How many pixels of the box have `colour`.
  int count(const RECT& box, COLORREF colour) const {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += at(x, y) == colour;
    return n;
  }
};

constexpr RECT kTitleBox{4, 2, 140, 16};
constexpr RECT kLabelBox{60, 44, 120, 58};

// Black as the core draws it: a title line, the track outline with the device's first pen and
// with a pen set to black, a black car (COO) and a red one with a green label.
void drawMapParts(Surface& s) {
  s.setTextColour(Rgb{0, 0, 0});
  s.text(kTitleBox.left, kTitleBox.top, "Track: Demo Ring");
  s.moveTo(4, 24);
  s.lineTo(200, 24);
  s.setPen(Rgb{0, 0, 0});
  s.moveTo(4, 32);
  s.lineTo(200, 32);
  s.setBrush(Rgb{0, 0, 0});
  s.ellipse(20, 40, 30, 50);
  s.setPen(Rgb{250, 0, 0});
  s.setBrush(Rgb{250, 0, 0});
  s.ellipse(40, 40, 50, 50);
  s.setTextColour(Rgb{0, 128, 0});
  s.text(kLabelBox.left, kLabelBox.top, "Weber");
}

struct Theme {
  const char* name;
  bool highContrast;
  COLORREF window, windowText;
  COLORREF ink;  // what black is drawn in
};

const Theme kThemes[] = {
    {"Default", false, RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)},
    // The default colours with a high-contrast text colour given: not on, so black stays black.
    {"DefaultIgnoresTheTextColour", false, RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 0, 0)},
    {"HighContrastBlack", true, RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
    {"HighContrastYellowOnBlack", true, RGB(0, 0, 0), RGB(255, 255, 0), RGB(255, 255, 0)},
    {"HighContrastWhite", true, RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)},
};

class HighContrast : public ::testing::TestWithParam<Theme> {};

TEST_P(HighContrast, BlackIsDrawnInTheThemesInk) {
  const Theme& theme = GetParam();
  GdiObjectCache cache;
  cache.setInk(inkFor(theme.highContrast, theme.windowText));
  Canvas canvas(theme.window);
  {
    GdiSurface surface(canvas.dc, cache);
    drawMapParts(surface);
  }
  EXPECT_EQ(canvas.at(100, 24), theme.ink) << "outline with the first pen";
  EXPECT_EQ(canvas.at(100, 32), theme.ink) << "outline with a black pen";
  EXPECT_EQ(canvas.at(25, 45), theme.ink) << "a black car's disc";
  EXPECT_EQ(canvas.at(20, 45), theme.ink) << "a black car's outline";
  EXPECT_EQ(canvas.at(45, 45), RGB(250, 0, 0)) << "a red car stays red";
  EXPECT_GT(canvas.count(kTitleBox, theme.ink), 20) << "the title in the ink";
  EXPECT_GT(canvas.count(kLabelBox, RGB(0, 128, 0)), 10) << "a coloured label keeps its colour";
}

INSTANTIATE_TEST_SUITE_P(GdiSurface, HighContrast, ::testing::ValuesIn(kThemes),
                         [](const auto& info) { return std::string(info.param.name); });

// The ink changes pictures only where black was drawn: with the default theme's ink the picture is
// the one drawn before any ink was set, pixel for pixel.
TEST(GdiSurface, TheDefaultInkLeavesThePictureAsItWas) {
  GdiObjectCache plain, inked;
  inked.setInk(inkFor(false, RGB(255, 255, 0)));
  Canvas before(RGB(255, 255, 255)), after(RGB(255, 255, 255));
  {
    GdiSurface surface(before.dc, plain);
    drawMapParts(surface);
  }
  {
    GdiSurface surface(after.dc, inked);
    drawMapParts(surface);
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(before.at(x, y), after.at(x, y)) << x << "," << y;
}

}  // namespace
