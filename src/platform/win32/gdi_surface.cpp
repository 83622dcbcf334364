/*
 * GdiObjectCache owns one pen and one brush per colour, the fixed font's metrics and a small table
 * of strings with their glyphs. GdiSurface draws through it on one device context for its own
 * lifetime. A surface keeps the pen and brush it wants apart from those the device holds, and
 * selects only when a drawing call needs a different one. Font, background mode and text colour
 * are set at the first text. Each first change saves the device's earlier value in an old* field,
 * and the destructor puts back every saved value. The cache must outlive its surfaces, whose
 * devices hold its pens and brushes selected.
 */
#include "platform/win32/gdi_surface.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

}  // namespace

// ---- GdiObjectCache ----

GdiObjectCache::~GdiObjectCache() {
  // Every pen and brush the cache made is deleted here, so no surface that selected them may still
  // be alive.
  for (const Entry& e : pens_) DeleteObject(e.object);
  for (const Entry& e : brushes_) DeleteObject(e.object);
}

HGDIOBJ GdiObjectCache::find(const std::vector<Entry>& entries, Rgb colour) {
  // A linear scan by colour; each colour appears at most once, because pen and brush add one only
  // after a miss.
  for (const Entry& e : entries)
    if (e.colour == colour) return e.object;
  return nullptr;
}

HPEN GdiObjectCache::pen(Rgb colour) {
  if (HGDIOBJ found = find(pens_, colour)) return static_cast<HPEN>(found);
  HPEN made = CreatePen(PS_SOLID, 1, toColorRef(colour));
  // A failed CreatePen is not stored, so the next request tries again; the null goes back to the
  // caller.
  if (made) pens_.push_back({colour, made});
  return made;
}

HBRUSH GdiObjectCache::brush(Rgb colour) {
  if (HGDIOBJ found = find(brushes_, colour)) return static_cast<HBRUSH>(found);
  HBRUSH made = CreateSolidBrush(toColorRef(colour));
  if (made) brushes_.push_back({colour, made});
  return made;
}

void GdiObjectCache::setFixedFont(HFONT font) {
  // Setting the same font keeps everything. A new font zeroes lineHeight_, which marks the metrics
  // as unread, and empties every glyph place, so no glyph index of the old font is drawn.
  if (font == font_) return;
  font_ = font;
  lineHeight_ = maxCharWidth_ = 0;
  trueType_ = false;
  for (GlyphText& place : glyphTexts_) place.length = 0;
}

HGDIOBJ GdiObjectCache::fixedFont() const {
  // A null font_ stands for the stock fixed-pitch font.
  return font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(ANSI_FIXED_FONT);
}

namespace {

// Where the ink of the font's characters 0 to 255 lies, from their ABC widths. Without them, or in
// a code page of several bytes per character, each character is bounded by the widest one.
TextReach readTextReach(HDC dc, int maxCharWidth) {
  const TextReach widest{maxCharWidth, 0, maxCharWidth};
  CPINFO codePage{};
  // In a code page of several bytes per character, the bytes 0..255 are not all characters, so
  // only the widest-character bound holds.
  if (!GetCPInfo(CP_ACP, &codePage) || codePage.MaxCharSize != 1) return widest;
  ABC abc[256];
  if (!GetCharABCWidthsA(dc, 0, 255, abc)) return widest;
  TextReach reach;
  for (const ABC& c : abc) {
    // Per character: the advance is A + B + C, a negative A puts ink left of the start, and A + B
    // is where the black box ends. For example, A = -1, B = 9, C = 0 gives advance 8, overhang 1,
    // reach 8.
    reach.advance = std::max(reach.advance, c.abcA + int(c.abcB) + c.abcC);
    reach.overhang = std::max(reach.overhang, -c.abcA);
    reach.reach = std::max(reach.reach, c.abcA + int(c.abcB));
  }
  // An advance of zero or wider than the widest character disagrees with the metrics, so the plain
  // bound is used.
  if (reach.advance <= 0 || reach.advance > maxCharWidth) return widest;
  // A pixel more on each side: antialiasing may shade the pixel beside a character's black box.
  reach.overhang = std::max(reach.overhang, 0) + 1;
  // The reach covers at least the advance. The example above ends with overhang 2 and reach 9.
  reach.reach = std::max(reach.reach, reach.advance) + 1;
  return reach;
}

}  // namespace

bool GdiObjectCache::fixedFontMetrics(HDC dc, int& lineHeight, int& maxCharWidth, TextReach& reach) {
  // A lineHeight_ of 0 means the metrics are unread. After one successful read, no further GDI
  // call is made. A failure leaves it 0, so the next call asks the device again.
  if (lineHeight_ <= 0) {
    TEXTMETRICA metrics{};
    if (!GetTextMetricsA(dc, &metrics) || metrics.tmHeight <= 0 || metrics.tmMaxCharWidth <= 0) return false;
    lineHeight_ = metrics.tmHeight;
    maxCharWidth_ = metrics.tmMaxCharWidth;
    trueType_ = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    reach_ = readTextReach(dc, maxCharWidth_);
  }
  lineHeight = lineHeight_;
  maxCharWidth = maxCharWidth_;
  reach = reach_;
  return true;
}

const WORD* GdiObjectCache::glyphs(HDC dc, std::string_view s, int& count) {
  // The limit also keeps the length within the uint8_t field and the fixed text and glyph arrays.
  if (s.empty() || s.size() > kGlyphText) return nullptr;
  if (lineHeight_ <= 0) {
    int height = 0, width = 0;
    TextReach reach;
    // The TrueType flag is read together with the metrics, so they are read here if no surface has
    // read them yet.
    if (!fixedFontMetrics(dc, height, width, reach)) return nullptr;
  }
  if (!trueType_) return nullptr;
  // FNV-1a over the bytes; the high half is folded into the low before the value is reduced to one
  // of the 64 places.
  uint32_t hash = 2166136261u;
  for (char c : s) hash = (hash ^ uint8_t(c)) * 16777619u;
  GlyphText& place = glyphTexts_[(hash ^ (hash >> 16)) % (sizeof glyphTexts_ / sizeof glyphTexts_[0])];
  // A hit needs the same length and bytes. Otherwise the place is overwritten with this string and
  // looked up again, and a failed lookup is kept too, as drawable false.
  if (place.length != s.size() || std::memcmp(place.text, s.data(), s.size()) != 0) {
    place.length = uint8_t(s.size());
    std::memcpy(place.text, s.data(), s.size());
    const DWORD found = GetGlyphIndicesA(dc, s.data(), int(s.size()), place.glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    // A result outside 1..kGlyphText is treated as a failed lookup.
    place.drawable = found != GDI_ERROR && found > 0 && found <= kGlyphText;
    place.count = place.drawable ? uint8_t(found) : 0;
    for (int i = 0; i < place.count; ++i) {
      // A missing character is marked 0xFFFF, and one such glyph sends the whole string through
      // TextOutA.
      if (place.glyphs[i] == 0xFFFF) place.drawable = false;
    }
  }
  if (!place.drawable) return nullptr;
  count = place.count;
  return place.glyphs;
}

// ---- GdiSurface ----

GdiSurface::GdiSurface(HDC dc, GdiObjectCache& cache)
    : dc_(dc), cache_(cache), wantedPen_(GetStockObject(BLACK_PEN)), wantedBrush_(GetStockObject(WHITE_BRUSH)) {
  // With a non-black ink, the starting black pen and text colour become the ink; the brush stays
  // white.
  if (cache_.ink() != Rgb{0, 0, 0}) {
    if (HPEN pen = cache_.pen(cache_.ink())) wantedPen_ = pen;
    textColour_ = toColorRef(cache_.ink());
  }
  // The metrics are read from the font once for the program.
  if (!cache_.haveFixedFontMetrics()) useTextMode();
  // On the first surface, useTextMode has just selected the fixed font, so these metrics measure
  // it. If the read fails, lineHeight_ and maxCharWidth_ stay 0.
  cache_.fixedFontMetrics(dc_, lineHeight_, maxCharWidth_, reach_);
}

GdiSurface::~GdiSurface() {
  // Text colour and background mode were only changed if text was drawn; a zero mode from
  // SetBkMode is not put back.
  if (textReady_) {
    SetTextColor(dc_, oldTextColour_);
    if (oldBkMode_) SetBkMode(dc_, oldBkMode_);
  }
  // Zero means no arc was drawn, so the direction was never changed.
  if (oldArcDirection_) SetArcDirection(dc_, oldArcDirection_);
  if (oldBrush_) SelectObject(dc_, oldBrush_);
  if (oldPen_) SelectObject(dc_, oldPen_);
  if (oldFont_) SelectObject(dc_, oldFont_);
}

void GdiSurface::moveTo(int x, int y) { MoveToEx(dc_, x, y, nullptr); }

void GdiSurface::usePen() {
  // Handles are compared, so putting back a colour whose pen is already selected costs no
  // SelectObject.
  if (wantedPen_ == selectedPen_) return;
  HGDIOBJ old = SelectObject(dc_, wantedPen_);
  // Only the first selection returns the device's own object, which is the one to restore; later
  // selections return this surface's objects.
  if (!oldPen_) oldPen_ = old;
  selectedPen_ = wantedPen_;
}

void GdiSurface::useBrush() {
  if (wantedBrush_ == selectedBrush_) return;
  HGDIOBJ old = SelectObject(dc_, wantedBrush_);
  if (!oldBrush_) oldBrush_ = old;
  selectedBrush_ = wantedBrush_;
}

void GdiSurface::useTextMode() {
  if (textReady_) return;
  textReady_ = true;
  // A device that keeps the font selected between paints is left as it is: under Wine every font
  // selection reads the X resources again.
  HGDIOBJ font = cache_.fixedFont();
  // If the font is already selected, oldFont_ stays null and the destructor leaves the font in
  // place.
  if (GetCurrentObject(dc_, OBJ_FONT) != font) oldFont_ = SelectObject(dc_, font);
  oldBkMode_ = SetBkMode(dc_, TRANSPARENT);
  oldTextColour_ = SetTextColor(dc_, textColour_);
}

void GdiSurface::lineTo(int x, int y) {
  usePen();
  LineTo(dc_, x, y);
}

void GdiSurface::arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  usePen();
  // The direction is changed once per surface, at the first arc, and that call saves the device's
  // earlier direction.
  if (!oldArcDirection_) oldArcDirection_ = SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
  Arc(dc_, left, top, right, bottom, x1, y1, x2, y2);
}

void GdiSurface::ellipse(int left, int top, int right, int bottom) {
  usePen();
  useBrush();
  Ellipse(dc_, left, top, right, bottom);
}

void GdiSurface::text(int x, int y, std::string_view s) {
  // TextOutA takes an int length, so a longer text is not drawn.
  if (s.size() > size_t(INT_MAX)) return;
  useTextMode();
  int count = 0;
  // Kept glyphs are drawn by index; otherwise the characters go through TextOutA.
  if (const WORD* glyphs = cache_.glyphs(dc_, s, count)) {
    ExtTextOutW(dc_, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs), UINT(count), nullptr);
    return;
  }
  TextOutA(dc_, x, y, s.data(), int(s.size()));
}

void GdiSurface::setTextColour(Rgb colour) {
  // Compared after inking, so black and the ink colour count as one colour here.
  const COLORREF wanted = toColorRef(cache_.inked(colour));
  if (wanted == textColour_) return;
  // Before the first text only noted: useTextMode sets it.
  if (textReady_) SetTextColor(dc_, wanted);
  textColour_ = wanted;
}

Rgb GdiSurface::setPen(Rgb colour) {
  // pen_ keeps the colour as it was asked for, not inked, so a caller that puts it back passes
  // black, and black is inked again. If no pen can be made, the previous pen stays wanted.
  Rgb previous = pen_;
  if (HPEN pen = cache_.pen(cache_.inked(colour))) {
    wantedPen_ = pen;
    pen_ = colour;
  }
  return previous;
}

Rgb GdiSurface::setBrush(Rgb colour) {
  Rgb previous = brush_;
  if (HBRUSH brush = cache_.brush(cache_.inked(colour))) {
    wantedBrush_ = brush;
    brush_ = colour;
  }
  return previous;
}
