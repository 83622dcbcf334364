// The GDI surface draws a text from the glyphs it keeps: the pixels must be those TextOutA draws,
// antialiased edges over a background of many colours included.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/gdi_surface.h"

namespace {

constexpr int kWidth = 420, kHeight = 40;

// A screen-compatible memory device over stripes of changing colours, with the fixed-pitch font.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;

  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(dc, bitmap);
    oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    for (int x = 0; x < kWidth; x += 3) {
      const RECT stripe{x, 0, x + 3, kHeight};
      HBRUSH brush = CreateSolidBrush(RGB(x * 7 % 256, 255 - x % 256, x * 13 % 256));
      FillRect(dc, &stripe, brush);
      DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
  }
  ~Canvas() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<uint32_t> pixels() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, kHeight, out.data(), &info, DIB_RGB_COLORS), kHeight);
    return out;
  }
};

std::string bytes(int first, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += char(first + i);
  return s;
}

TEST(GdiSurface, TextFromKeptGlyphsHasThePixelsOfTextOut) {
  std::vector<std::string> texts = {"A. Driverson", "M.Schumacher-Longname", "Zo\xEB M\xFCller", "1:02.345",
                                    std::string(32, 'W'), std::string(33, 'i'), "\x81\x8D\x8F odd bytes"};
  for (int first = 0x20; first < 0x100; first += 16) texts.push_back(bytes(first, 16));

  GdiObjectCache cache;
  {
    // The names of the map and the standings do take the kept glyphs.
    Canvas canvas;
    int count = 0;
    EXPECT_NE(cache.glyphs(canvas.dc, "A. Driverson", count), nullptr);
    EXPECT_EQ(count, 12);
  }
  for (const std::string& text : texts) {
    const COLORREF colour = RGB(200, 30, 90);
    Canvas drawn, expected;
    {
      GdiSurface surface(drawn.dc, cache);
      surface.setTextColour({200, 30, 90});
      // Twice at two places: the second call draws from what the first kept.
      surface.text(3, 2, text);
      surface.text(5, 19, text);
    }
    SetTextColor(expected.dc, colour);
    TextOutA(expected.dc, 3, 2, text.data(), int(text.size()));
    TextOutA(expected.dc, 5, 19, text.data(), int(text.size()));
    const std::vector<uint32_t> a = drawn.pixels(), b = expected.pixels();
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u) << "text of " << text.size() << " bytes starting with " << int(uint8_t(text[0]));
  }
}

}  // namespace
