#pragma once
// InkBoxes: a Surface that draws nothing but notes, for each line and arc, small boxes that
// together hold every pixel GDI can draw for it within an area. A long line or a large arc is
// covered by many small boxes along it instead of one box around it, so that when the camera moves
// the map, only the places where the outline was and is are drawn again, not the whole map area.
// Texts and ellipses do not occur in the outline; one marks the whole area.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame_log.h"

class InkBoxes final : public Surface {
 public:
  static constexpr int kStep = 16;  // pixels along a line or arc per box

  // Boxes are appended to `boxes` (cut to `area`), at most `limit` of them; beyond that the ink is
  // too long to cover piece by piece and `overflowed` tells so.
  InkBoxes(PixelBox area, std::vector<PixelBox>& boxes, size_t limit) : area_(area), boxes_(boxes), limit_(limit) {}

  bool overflowed() const { return overflowed_; }

  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void text(int x, int y, std::string_view s) override;
  void setTextColour(Rgb) override {}
  Rgb setPen(Rgb colour) override { return colour; }
  Rgb setBrush(Rgb colour) override { return colour; }
  int lineHeight() const override { return 0; }
  int maxCharWidth() const override { return 0; }

 private:
  // The box around two points, widened by `margin`, if it meets the area.
  void add(double ax, double ay, double bx, double by, double margin);
  void whole();

  PixelBox area_;
  std::vector<PixelBox>& boxes_;
  size_t limit_;
  bool overflowed_ = false;
  int x_ = 0, y_ = 0;
};

// Replaces `boxes` by the cells of a grid of `cell` pixels (anchored at the area's top left corner)
// that any of them touches, cut to `area`: each run of touched cells along a row of cells is one
// box, and a run that the next rows repeat grows down instead. They cover every pixel of `area`
// that the boxes covered, do not overlap, and are far fewer than the ink boxes along an outline,
// which overlap one another: each box costs the window system a fill and a copy, whatever its
// size. `cells` is scratch memory kept by the caller.
void coverWithCells(std::vector<PixelBox>& boxes, PixelBox area, int cell, std::vector<uint8_t>& cells);
