// The GDI surface draws a text from the glyphs it keeps: the pixels must be those TextOutA draws,
// antialiased edges over a background of many colours included.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/frame_log.h"
#include "platform/surface.h"
#include "platform/win32/gdi_surface.h"

namespace {

constexpr int kWidth = 420, kHeight = 40;

// A screen-compatible memory device over stripes of changing colours, with the fixed-pitch font.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
  int width, height;

  explicit Canvas(int w = kWidth, int h = kHeight) : width(w), height(h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(dc, bitmap);
    oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    for (int x = 0; x < width; x += 3) {
      const RECT stripe{x, 0, x + 3, height};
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
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> out(size_t(width) * height);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, height, out.data(), &info, DIB_RGB_COLORS), height);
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

// The change tracking bounds a text by the font's reach: every pixel a text shades, over white,
// lies inside the box a FrameLog gives it.
TEST(GdiSurface, TextInkLiesWithinItsLoggedBox) {
  GdiObjectCache cache;
  std::vector<std::string> texts = {"A. Driverson", "Wj_|", std::string(20, 'W'), "\xC6\xD0\xDE\xE6 gjpqy"};
  for (int first = 0x20; first < 0x100; first += 16) texts.push_back(bytes(first, 16));
  for (int c = 0x21; c < 0x100; ++c) texts.push_back(std::string(1, char(c)));
  for (const std::string& text : texts) {
    Canvas canvas;
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::vector<uint32_t> blank = canvas.pixels();
    const int x = 20, y = 10;
    PixelBox box;
    {
      GdiSurface surface(canvas.dc, cache);
      ASSERT_GT(surface.lineHeight(), 0);
      const TextReach reach = surface.textReach();
      ASSERT_GT(reach.advance, 0);
      ASSERT_LE(reach.advance, surface.maxCharWidth());
      FrameLog log(surface.lineHeight(), surface.maxCharWidth(), reach);
      log.text(x, y, text);
      box = log.items().at(0).bounds;
      surface.text(x, y, text);
    }
    const std::vector<uint32_t> drawn = canvas.pixels();
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const size_t i = size_t(py) * kWidth + px;
        if (drawn[i] == blank[i]) continue;
        ASSERT_TRUE(px >= box.left && px < box.right && py >= box.top && py < box.bottom)
            << "pixel " << px << "," << py << " of a text starting with byte " << int(uint8_t(text[0]))
            << " outside " << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom;
      }
  }
}

// Whatever a surface drew, the device afterwards holds the objects and modes it held before.
// A camera frame draws an arc of the outline only where its arcBox meets a changed box: every pixel
// GDI draws for an arc, over white, lies inside that box. Pieces of circles far larger than the
// canvas, arcs over the angle 0, right-hand arcs given backwards, full circles and tiny ones.
TEST(GdiSurface, ArcInkLiesWithinItsArcBox) {
  struct ArcCall {
    int left, top, right, bottom, x1, y1, x2, y2;
  };
  const ArcCall arcs[] = {
      {50, 20, 350, 280, 350, 150, 200, 20},           // a quarter, right to top
      {50, 20, 350, 280, 200, 20, 350, 150},           // three quarters, top round to right
      {100, 50, 300, 250, 300, 200, 300, 100},         // across the angle 0
      {-4000, 100, 4400, 8500, 500, 0, -100, 0},       // a flat piece of a huge circle
      {-9800, -9800, 1800, 1800, 0, 300, 300, 0},      // the corner of a huge circle
      {120, 100, 280, 200, 280, 150, 280, 150},        // equal radials: the whole ellipse
      {195, 145, 205, 155, 210, 150, 190, 150},        // tiny
      {60, 60, 340, 240, 60, 150, 340, 150},           // the lower half, left to right
  };
  GdiObjectCache cache;
  for (const ArcCall& a : arcs) {
    Canvas canvas(400, 300);
    const RECT all{0, 0, canvas.width, canvas.height};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::vector<uint32_t> blank = canvas.pixels();
    {
      GdiSurface surface(canvas.dc, cache);
      surface.setPen({0, 0, 0});
      surface.arc(a.left, a.top, a.right, a.bottom, a.x1, a.y1, a.x2, a.y2);
    }
    const PixelBox box = arcBox(a.left, a.top, a.right, a.bottom, a.x1, a.y1, a.x2, a.y2);
    const std::vector<uint32_t> drawn = canvas.pixels();
    int inked = 0;
    for (int py = 0; py < canvas.height; ++py)
      for (int px = 0; px < canvas.width; ++px) {
        const size_t i = size_t(py) * canvas.width + px;
        if (drawn[i] == blank[i]) continue;
        ++inked;
        ASSERT_TRUE(px >= box.left && px < box.right && py >= box.top && py < box.bottom)
            << "pixel " << px << "," << py << " of the arc in " << a.left << "," << a.top << " " << a.right << ","
            << a.bottom << " outside " << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom;
      }
    EXPECT_GT(inked, 0) << "the arc in " << a.left << "," << a.top << " drew nothing on the canvas";
  }
}

TEST(GdiSurface, LeavesTheDeviceAsItFoundIt) {
  struct Case {
    const char* label;
    void (*draw)(Surface&);
  };
  const Case cases[] = {
      {"nothing", [](Surface&) {}},
      {"colours only", [](Surface& s) { s.setPen({1, 2, 3}); s.setBrush({4, 5, 6}); s.setTextColour({7, 8, 9}); }},
      {"a line", [](Surface& s) { s.setPen({200, 0, 0}); s.moveTo(1, 1); s.lineTo(30, 20); }},
      {"an arc", [](Surface& s) { s.arc(5, 5, 25, 25, 25, 15, 25, 15); }},
      {"a marker", [](Surface& s) {
         s.setBrush({0, 90, 0});
         s.setPen({0, 0, 90});
         s.setTextColour({90, 0, 0});
         s.ellipse(10, 10, 16, 16);
         s.moveTo(14, 8);
         s.lineTo(20, 2);
         s.text(21, 0, "Name");
       }},
  };
  GdiObjectCache cache;
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 1, 1));
  HBRUSH brush = CreateSolidBrush(RGB(2, 2, 2));
  for (const Case& c : cases) {
    Canvas canvas;
    HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    SelectObject(canvas.dc, font);
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    SetBkMode(canvas.dc, OPAQUE);
    SetTextColor(canvas.dc, RGB(3, 3, 3));
    SetArcDirection(canvas.dc, AD_CLOCKWISE);
    {
      GdiSurface surface(canvas.dc, cache);
      c.draw(surface);
    }
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), font) << c.label;
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen) << c.label;
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush) << c.label;
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE) << c.label;
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(3, 3, 3)) << c.label;
    EXPECT_EQ(GetArcDirection(canvas.dc), AD_CLOCKWISE) << c.label;
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(pen);
  DeleteObject(brush);
}

// A marker drawn through the surface has the pixels of the same GDI calls made by hand, with the
// font, the transparent background and the colours each call needs set before it.
TEST(GdiSurface, DrawsWhatTheGdiCallsDraw) {
  GdiObjectCache cache;
  Canvas drawn, expected;
  {
    GdiSurface surface(drawn.dc, cache);
    surface.setTextColour({90, 0, 0});
    surface.text(40, 20, "first");
    surface.setBrush({0, 90, 0});
    surface.setPen({0, 0, 90});
    surface.ellipse(10, 10, 16, 16);
    surface.moveTo(14, 8);
    surface.lineTo(20, 2);
    surface.setTextColour({0, 0, 200});
    surface.text(21, 0, "Name");
    surface.arc(100, 5, 120, 25, 120, 15, 110, 5);
  }
  HDC dc = expected.dc;
  SetTextColor(dc, RGB(90, 0, 0));
  TextOutA(dc, 40, 20, "first", 5);
  HBRUSH brush = CreateSolidBrush(RGB(0, 90, 0));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 90));
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  Ellipse(dc, 10, 10, 16, 16);
  MoveToEx(dc, 14, 8, nullptr);
  LineTo(dc, 20, 2);
  SetTextColor(dc, RGB(0, 0, 200));
  TextOutA(dc, 21, 0, "Name", 4);
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  Arc(dc, 100, 5, 120, 25, 120, 15, 110, 5);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  EXPECT_TRUE(drawn.pixels() == expected.pixels());
}

// A raster font in the Windows FNT 2.0 layout, made here: fixed pitch, 8 x 13 pixels, characters
// 0x20 to 0xFF, each with a pattern of its own, named "Kervio Raster". Windows ships its fixed-pitch
// font (Courier) as such a font; under Wine the stock one is TrueType.
std::vector<char> rasterFont() {
  constexpr int kFirst = 0x20, kLast = 0xFF, kCharWidth = 8, kCharHeight = 13, kHeaderSize = 118;
  constexpr int kChars = kLast - kFirst + 2;  // and one more entry after the last character
  const char kFace[] = "Kervio Raster";
  const int tableOffset = kHeaderSize, bitsOffset = tableOffset + 4 * kChars;
  const int faceOffset = bitsOffset + kChars * kCharHeight;
  const int size = faceOffset + int(sizeof kFace);
  std::vector<char> font(size_t(size), 0);
  size_t at = 0;
  auto put = [&](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) font[at++] = char(value >> (8 * i) & 0xFF);
  };
  put(0x200, 2);  // version
  put(unsigned(size), 4);
  at += 60;                              // copyright
  put(0, 2);                             // raster
  put(10, 2);                            // points
  put(96, 2), put(96, 2);                // vertical and horizontal resolution
  put(10, 2);                            // ascent
  put(0, 2), put(0, 2);                  // internal and external leading
  put(0, 1), put(0, 1), put(0, 1);       // italic, underline, strike-out
  put(FW_NORMAL, 2);
  put(ANSI_CHARSET, 1);
  put(kCharWidth, 2), put(kCharHeight, 2);  // pixel width (fixed pitch) and height
  put(FF_MODERN, 1);                     // the low bit clear: fixed pitch
  put(kCharWidth, 2), put(kCharWidth, 2);   // average and widest character
  put(kFirst, 1), put(kLast, 1), put('?' - kFirst, 1), put(' ' - kFirst, 1);
  put(2, 2);                             // bytes per row
  put(0, 4);                             // no device
  put(unsigned(faceOffset), 4);
  put(0, 4);
  put(unsigned(bitsOffset), 4);
  put(0, 1);
  EXPECT_EQ(at, size_t(kHeaderSize));
  for (int i = 0; i < kChars; ++i) {
    put(kCharWidth, 2);
    put(unsigned(bitsOffset + i * kCharHeight), 2);
  }
  // One column of 8 pixels per character, a byte per row: a frame whose rows spell the code.
  for (int i = 0; i < kChars; ++i) {
    const int code = kFirst + i;
    for (int row = 0; row < kCharHeight; ++row) {
      uint8_t bits = 0;
      if (code != ' ' && row >= 1 && row <= 10) bits = row == 1 || row == 10 ? 0x7E : uint8_t(0x42 | ((code >> (row - 2)) & 1) << 3 | ((code * 7 >> row) & 1) << 4);
      font[size_t(bitsOffset + i * kCharHeight + row)] = char(bits);
    }
  }
  std::memcpy(font.data() + faceOffset, kFace, sizeof kFace);
  return font;
}

// Where the fixed-pitch font is not TrueType, the surface draws through TextOutA: glyph indices
// of such a font are simulated, and drawing them as glyphs would show other characters.
TEST(GdiSurface, AFontThatIsNotTrueTypeIsDrawnAsCharacters) {
  std::vector<char> fontBytes = rasterFont();
  DWORD installed = 0;
  HANDLE resource = AddFontMemResourceEx(fontBytes.data(), DWORD(fontBytes.size()), nullptr, &installed);
  ASSERT_NE(resource, nullptr) << "the raster font was not taken";
  LOGFONTA wanted{};
  wanted.lfHeight = 13;
  wanted.lfCharSet = ANSI_CHARSET;
  wanted.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(wanted.lfFaceName, "Kervio Raster");
  HFONT raster = CreateFontIndirectA(&wanted);
  ASSERT_NE(raster, nullptr);
  {
    Canvas probe;
    SelectObject(probe.dc, raster);
    TEXTMETRICA metrics{};
    char face[LF_FACESIZE] = {};
    ASSERT_TRUE(GetTextMetricsA(probe.dc, &metrics));
    GetTextFaceA(probe.dc, sizeof face, face);
    ASSERT_STREQ(face, "Kervio Raster") << "another font was chosen";
    ASSERT_EQ(metrics.tmPitchAndFamily & TMPF_TRUETYPE, 0) << "the raster font reads as TrueType";
    ASSERT_EQ(metrics.tmHeight, 13);
  }

  const std::vector<std::string> texts = {"A. Driverson", "Zo\xEB M\xFCller", bytes(0x20, 32), bytes(0xE0, 32)};
  GdiObjectCache cache;
  cache.setFixedFont(raster);
  for (const std::string& text : texts) {
    Canvas drawn, expected;
    int count = 0;
    SelectObject(drawn.dc, raster);
    EXPECT_EQ(cache.glyphs(drawn.dc, text, count), nullptr) << text;
    {
      GdiSurface surface(drawn.dc, cache);
      EXPECT_EQ(surface.lineHeight(), 13);
      surface.setTextColour({200, 30, 90});
      surface.text(3, 2, text);
      surface.text(5, 19, text);
    }
    SelectObject(expected.dc, raster);
    SetTextColor(expected.dc, RGB(200, 30, 90));
    TextOutA(expected.dc, 3, 2, text.data(), int(text.size()));
    TextOutA(expected.dc, 5, 19, text.data(), int(text.size()));
    const std::vector<uint32_t> a = drawn.pixels(), b = expected.pixels();
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u) << text;
    SelectObject(drawn.dc, GetStockObject(ANSI_FIXED_FONT));
    SelectObject(expected.dc, GetStockObject(ANSI_FIXED_FONT));
  }
  // Back on the stock TrueType face, the kept glyphs are used again.
  cache.setFixedFont(nullptr);
  {
    Canvas canvas;
    int count = 0;
    EXPECT_NE(cache.glyphs(canvas.dc, "A. Driverson", count), nullptr);
  }
  DeleteObject(raster);
  RemoveFontMemResourceEx(resource);
}

}  // namespace
