#pragma once
// Surface: the drawing target of the map, the markers, the overlays and the standings.
// The Win32 shell implements it with GDI on an off-screen bitmap; tests use RecordingSurface.
// All text is drawn in the stock fixed-pitch font over a transparent background.
#include <cstdint>
#include <string_view>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Where a text's ink can lie, for the change tracking: its characters start `advance` pixels
// apart, and each one's ink lies between `overhang` pixels left of its start and `reach` pixels
// right of it.
struct TextReach {
  int advance = 0, overhang = 0, reach = 0;
};

class Surface {
 public:
  virtual ~Surface() = default;
  // Lines follow the LineTo rule: the final pixel of a line is not drawn.
  virtual void moveTo(int x, int y) = 0;
  virtual void lineTo(int x, int y) = 0;
  // Arc of the ellipse inscribed in the box, counterclockwise on screen from the radial through
  // (x1, y1) to the radial through (x2, y2), drawn with the current pen.
  virtual void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
  // Ellipse inscribed in the box, outlined with the current pen and filled with the current brush.
  virtual void ellipse(int left, int top, int right, int bottom) = 0;
  // Text with its top-left corner at (x, y), in the current text colour.
  virtual void text(int x, int y, std::string_view s) = 0;
  virtual void setTextColour(Rgb colour) = 0;
  // Solid pen of width 1 / solid brush. Each returns the colour that was current before, so that
  // a caller can put it back.
  virtual Rgb setPen(Rgb colour) = 0;
  virtual Rgb setBrush(Rgb colour) = 0;
  // Metrics of the fixed-pitch font.
  virtual int lineHeight() const = 0;
  virtual int maxCharWidth() const = 0;
  // Without better knowledge of the font, each character's ink lies within the widest character.
  virtual TextReach textReach() const { return {maxCharWidth(), 0, maxCharWidth()}; }
};
