#pragma once
// FrameLog: a Surface that draws nothing but notes, for every drawing call, where it would draw and
// a fingerprint of what (position, size, colours, text). Two logs of consecutive frames tell which
// parts of the picture changed: the map area is then repainted only there, instead of in whole at
// every playback frame. Pens, brushes and text colours in force are part of each call's
// fingerprint, so a call that looks the same in both frames counts as unchanged.
#include <cstdint>
#include <vector>

#include "platform/surface.h"

// A rectangle in pixels; right and bottom are outside it.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

class FrameLog final : public Surface {
 public:
  // The fixed-pitch font's metrics bound the text: its line height, and where the characters' ink
  // lies (by default within the widest character).
  FrameLog(int lineHeight, int maxCharWidth) : FrameLog(lineHeight, maxCharWidth, {maxCharWidth, 0, maxCharWidth}) {}
  FrameLog(int lineHeight, int maxCharWidth, TextReach reach)
      : lineHeight_(lineHeight), maxCharWidth_(maxCharWidth), reach_(reach) {}

  // Starts a new frame. The memory of the list is kept, so steady playback allocates nothing.
  void clear();

  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void text(int x, int y, std::string_view s) override;
  void setTextColour(Rgb colour) override { textColour_ = colour; }
  Rgb setPen(Rgb colour) override;
  Rgb setBrush(Rgb colour) override;
  int lineHeight() const override { return lineHeight_; }
  int maxCharWidth() const override { return maxCharWidth_; }
  TextReach textReach() const override { return reach_; }

  struct Item {
    uint64_t fingerprint;
    PixelBox bounds;
  };
  const std::vector<Item>& items() const { return items_; }
  std::vector<Item>& items() { return items_; }

 private:
  void add(uint64_t fingerprint, PixelBox bounds);

  int lineHeight_, maxCharWidth_;
  TextReach reach_;
  int x_ = 0, y_ = 0;  // the current position of moveTo/lineTo
  Rgb pen_{0, 0, 0}, brush_{255, 255, 255}, textColour_{0, 0, 0};
  std::vector<Item> items_;
};

// Whether `bounds` shares a pixel with one of `boxes`.
bool meetsAnyBox(const std::vector<PixelBox>& boxes, const PixelBox& bounds);

// The box that holds every pixel GDI draws for an arc (counterclockwise from the radial through
// (x1, y1) to the one through (x2, y2)): the part of the ellipse's box around the arc itself, so
// that a small piece of a large circle is not taken for the whole circle.
PixelBox arcBox(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);

// Passes on to `inner` only the drawing calls whose box, as a FrameLog bounds it, meets one of
// `boxes` (an arc by its arcBox); pens, brushes and the text colour always pass. When the target is clipped to those
// boxes, what is left out could not have drawn a pixel there, so the picture is the same at a
// fraction of the calls: a frame of playback redraws the few cars that moved, not all of them.
// A line left out still moves the current position, so the next line starts where it should.
class BoxFilterSurface final : public Surface {
 public:
  BoxFilterSurface(Surface& inner, const std::vector<PixelBox>& boxes) : inner_(inner), boxes_(boxes) {}

  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void text(int x, int y, std::string_view s) override;
  void setTextColour(Rgb colour) override { inner_.setTextColour(colour); }
  Rgb setPen(Rgb colour) override { return inner_.setPen(colour); }
  Rgb setBrush(Rgb colour) override { return inner_.setBrush(colour); }
  int lineHeight() const override { return inner_.lineHeight(); }
  int maxCharWidth() const override { return inner_.maxCharWidth(); }
  TextReach textReach() const override { return inner_.textReach(); }

 private:
  bool meetsBoxes(const PixelBox& bounds) const;

  Surface& inner_;
  const std::vector<PixelBox>& boxes_;
  int x_ = 0, y_ = 0;  // the current position of moveTo/lineTo
};

// The boxes of every call found in one log and not in the other (as many times as it occurs): what
// must be repainted to turn the picture of `before` into that of `after`. Sorts both logs' items
// in place; `changed` is cleared first and keeps its memory.
void changedBoxes(std::vector<FrameLog::Item>& before, std::vector<FrameLog::Item>& after,
                  std::vector<PixelBox>& changed);

// Replaces every group of boxes that overlap or touch, directly or through others, by the box
// around the group, in place. The boxes then cover at least what they covered before, in far
// fewer pieces: a moving car's disc, line and name, old and new, become one box, so the region
// handed to the window system is built from a few rectangles instead of six per car.
void mergeTouchingBoxes(std::vector<PixelBox>& boxes);
