#include "platform/win32/gdi_surface.h"

#include <climits>
#include <cstring>

namespace {

COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

}  // namespace

// ---- GdiObjectCache ----

GdiObjectCache::~GdiObjectCache() {
  for (const Entry& e : pens_) DeleteObject(e.object);
  for (const Entry& e : brushes_) DeleteObject(e.object);
}

HGDIOBJ GdiObjectCache::find(const std::vector<Entry>& entries, Rgb colour) {
  for (const Entry& e : entries)
    if (e.colour == colour) return e.object;
  return nullptr;
}

HPEN GdiObjectCache::pen(Rgb colour) {
  if (HGDIOBJ found = find(pens_, colour)) return static_cast<HPEN>(found);
  HPEN made = CreatePen(PS_SOLID, 1, toColorRef(colour));
  if (made) pens_.push_back({colour, made});
  return made;
}

HBRUSH GdiObjectCache::brush(Rgb colour) {
  if (HGDIOBJ found = find(brushes_, colour)) return static_cast<HBRUSH>(found);
  HBRUSH made = CreateSolidBrush(toColorRef(colour));
  if (made) brushes_.push_back({colour, made});
  return made;
}

bool GdiObjectCache::fixedFontMetrics(HDC dc, int& lineHeight, int& maxCharWidth) {
  if (lineHeight_ <= 0) {
    TEXTMETRICA metrics{};
    if (!GetTextMetricsA(dc, &metrics) || metrics.tmHeight <= 0 || metrics.tmMaxCharWidth <= 0) return false;
    lineHeight_ = metrics.tmHeight;
    maxCharWidth_ = metrics.tmMaxCharWidth;
  }
  lineHeight = lineHeight_;
  maxCharWidth = maxCharWidth_;
  return true;
}

const WORD* GdiObjectCache::glyphs(HDC dc, std::string_view s, int& count) {
  if (s.empty() || s.size() > kGlyphText) return nullptr;
  uint32_t hash = 2166136261u;
  for (char c : s) hash = (hash ^ uint8_t(c)) * 16777619u;
  GlyphText& place = glyphTexts_[(hash ^ (hash >> 16)) % (sizeof glyphTexts_ / sizeof glyphTexts_[0])];
  if (place.length != s.size() || std::memcmp(place.text, s.data(), s.size()) != 0) {
    place.length = uint8_t(s.size());
    std::memcpy(place.text, s.data(), s.size());
    const DWORD found = GetGlyphIndicesA(dc, s.data(), int(s.size()), place.glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    place.drawable = found != GDI_ERROR && found > 0 && found <= kGlyphText;
    place.count = place.drawable ? uint8_t(found) : 0;
    for (int i = 0; i < place.count; ++i) {
      if (place.glyphs[i] == 0xFFFF) place.drawable = false;
    }
  }
  if (!place.drawable) return nullptr;
  count = place.count;
  return place.glyphs;
}

// ---- GdiSurface ----

GdiSurface::GdiSurface(HDC dc, GdiObjectCache& cache) : dc_(dc), cache_(cache) {
  // A device that keeps the font selected between paints is left as it is: under Wine every font
  // selection reads the X resources again.
  HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT);
  oldFont_ = GetCurrentObject(dc_, OBJ_FONT) == font ? nullptr : SelectObject(dc_, font);
  wantedPen_ = selectedPen_ = GetStockObject(BLACK_PEN);
  wantedBrush_ = selectedBrush_ = GetStockObject(WHITE_BRUSH);
  oldPen_ = SelectObject(dc_, selectedPen_);
  oldBrush_ = SelectObject(dc_, selectedBrush_);
  oldBkMode_ = SetBkMode(dc_, TRANSPARENT);
  oldArcDirection_ = SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
  oldTextColour_ = SetTextColor(dc_, RGB(0, 0, 0));
  cache_.fixedFontMetrics(dc_, lineHeight_, maxCharWidth_);
}

GdiSurface::~GdiSurface() {
  SetTextColor(dc_, oldTextColour_);
  if (oldArcDirection_) SetArcDirection(dc_, oldArcDirection_);
  if (oldBkMode_) SetBkMode(dc_, oldBkMode_);
  SelectObject(dc_, oldBrush_);
  SelectObject(dc_, oldPen_);
  if (oldFont_) SelectObject(dc_, oldFont_);
}

void GdiSurface::moveTo(int x, int y) { MoveToEx(dc_, x, y, nullptr); }

void GdiSurface::usePen() {
  if (wantedPen_ == selectedPen_) return;
  SelectObject(dc_, wantedPen_);
  selectedPen_ = wantedPen_;
}

void GdiSurface::useBrush() {
  if (wantedBrush_ == selectedBrush_) return;
  SelectObject(dc_, wantedBrush_);
  selectedBrush_ = wantedBrush_;
}

void GdiSurface::lineTo(int x, int y) {
  usePen();
  LineTo(dc_, x, y);
}

void GdiSurface::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  usePen();
  Arc(dc_, left, top, right, bottom, x1, y1, x2, y2);
}

void GdiSurface::ellipse(int left, int top, int right, int bottom) {
  usePen();
  useBrush();
  Ellipse(dc_, left, top, right, bottom);
}

void GdiSurface::text(int x, int y, std::string_view s) {
  if (s.size() > size_t(INT_MAX)) return;
  int count = 0;
  if (const WORD* glyphs = cache_.glyphs(dc_, s, count)) {
    ExtTextOutW(dc_, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs), UINT(count), nullptr);
    return;
  }
  TextOutA(dc_, x, y, s.data(), int(s.size()));
}

void GdiSurface::setTextColour(Rgb colour) {
  const COLORREF wanted = toColorRef(colour);
  if (wanted == textColour_) return;
  SetTextColor(dc_, wanted);
  textColour_ = wanted;
}

Rgb GdiSurface::setPen(Rgb colour) {
  Rgb previous = pen_;
  if (HPEN pen = cache_.pen(colour)) {
    wantedPen_ = pen;
    pen_ = colour;
  }
  return previous;
}

Rgb GdiSurface::setBrush(Rgb colour) {
  Rgb previous = brush_;
  if (HBRUSH brush = cache_.brush(colour)) {
    wantedBrush_ = brush;
    brush_ = colour;
  }
  return previous;
}
