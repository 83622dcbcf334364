#pragma once
// The Surface seam on a GDI device context (the main window's off-screen bitmap, the standings
// and chat windows). Pens and brushes come from a GdiObjectCache that outlives the paints, so a
// repaint selects objects it already has instead of making new ones.
#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/surface.h"

// Solid pens of width 1 and solid brushes, one per colour, made on first use and kept until the
// cache goes. The colours come from the program's fixed tables, so the cache stays small.
class GdiObjectCache {
 public:
  GdiObjectCache() = default;
  ~GdiObjectCache();
  GdiObjectCache(const GdiObjectCache&) = delete;
  GdiObjectCache& operator=(const GdiObjectCache&) = delete;

  HPEN pen(Rgb colour);
  HBRUSH brush(Rgb colour);
  // The fixed-pitch font the surfaces draw with: the stock one (null) or one the caller made and
  // keeps alive while it is set. A change forgets the metrics and glyphs of the font before.
  void setFixedFont(HFONT font);
  HGDIOBJ fixedFont() const;
  // The colour that black stands for: black itself, or under a high-contrast theme the system's
  // window-text colour, so that texts, outlines and black cars show on the theme's window colour.
  // Every surface on this cache draws black in it.
  void setInk(Rgb ink) { ink_ = ink; }
  Rgb ink() const { return ink_; }
  Rgb inked(Rgb colour) const { return colour == Rgb{0, 0, 0} ? ink_ : colour; }
  // The fixed-pitch font's line height, widest character and where its characters' ink lies (from
  // their ABC widths, a pixel wider on each side for antialiased edges), read from the first
  // device that asks and kept: every device the program draws on is the screen's or made like it,
  // and asking the device again at every paint costs calls into the window system.
  bool fixedFontMetrics(HDC dc, int& lineHeight, int& maxCharWidth, TextReach& reach);
  bool haveFixedFontMetrics() const { return lineHeight_ > 0; }
  // The glyphs of `s` in the fixed-pitch font selected into `dc`, kept from earlier calls; their
  // number in `count`. Null when `s` is empty or longer than kGlyphText, when the font lacks one
  // of its characters (TextOutA would take that one from another font), when the font is not
  // TrueType (a raster font's glyph indices are only simulated, and ETO_GLYPH_INDEX would read them
  // as other characters) or on failure: the caller then draws the characters. Drawing the kept glyphs skips the conversion and lookup that
  // TextOutA makes at every call, for the same pixels; the names on the map are drawn at every
  // frame.
  const WORD* glyphs(HDC dc, std::string_view s, int& count);

  static constexpr size_t kGlyphText = 32;

 private:
  struct Entry {
    Rgb colour;
    HGDIOBJ object;
  };
  static HGDIOBJ find(const std::vector<Entry>& entries, Rgb colour);
  std::vector<Entry> pens_, brushes_;
  HFONT font_ = nullptr;
  Rgb ink_{0, 0, 0};
  int lineHeight_ = 0, maxCharWidth_ = 0;
  bool trueType_ = false;
  TextReach reach_;
  // A small table of strings and their glyphs, one place per hash value; a newer string takes the
  // place of an older one with the same place.
  struct GlyphText {
    uint8_t length = 0;  // 0: the place is empty
    bool drawable = false;
    uint8_t count = 0;
    char text[kGlyphText];
    WORD glyphs[kGlyphText];
  };
  GlyphText glyphTexts_[64];
};

// The ink of a theme: black, or with high contrast on, the window-text colour it comes with.
inline Rgb inkFor(bool highContrast, COLORREF windowText) {
  if (!highContrast) return Rgb{0, 0, 0};
  return Rgb{GetRValue(windowText), GetGValue(windowText), GetBValue(windowText)};
}

// Draws on `dc` for the lifetime of the object: the stock fixed-pitch font over a transparent
// text background, counterclockwise arcs, and at the end the device's earlier objects and modes
// back. The device starts with a black pen, a white brush and black text. Each of these is set
// only when a drawing call first needs it (black stands for the cache's ink), a pen or brush only when another one is in the device,
// and the text colour only when it changes: a car marker sets its colours and puts the previous
// ones back, a frame of playback draws a few markers, and under Wine every such call goes into the
// window system's side.
class GdiSurface final : public Surface {
 public:
  GdiSurface(HDC dc, GdiObjectCache& cache);
  ~GdiSurface() override;
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;

  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void text(int x, int y, std::string_view s) override;
  void setTextColour(Rgb colour) override;
  Rgb setPen(Rgb colour) override;
  Rgb setBrush(Rgb colour) override;
  int lineHeight() const override { return lineHeight_; }
  int maxCharWidth() const override { return maxCharWidth_; }
  TextReach textReach() const override { return reach_; }

 private:
  HDC dc_;
  GdiObjectCache& cache_;
  // What the device held before, for what this surface changed (null or 0: not changed).
  HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
  int oldBkMode_ = 0, oldArcDirection_ = 0;
  COLORREF oldTextColour_ = 0;
  bool textReady_ = false;  // font, background mode and text colour are set
  void usePen();
  void useBrush();
  void useTextMode();

  Rgb pen_{0, 0, 0}, brush_{255, 255, 255};
  HGDIOBJ wantedPen_, wantedBrush_;      // what the next drawing call draws with
  HGDIOBJ selectedPen_ = nullptr, selectedBrush_ = nullptr;  // what the device holds, once set
  COLORREF textColour_ = RGB(0, 0, 0);
  int lineHeight_ = 0, maxCharWidth_ = 0;
  TextReach reach_;
};
