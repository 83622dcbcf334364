#pragma once
// The Surface seam on a GDI device context (the main window's off-screen bitmap, the standings
// and chat windows). Pens and brushes come from a GdiObjectCache that outlives the paints, so a
// repaint selects objects it already has instead of making new ones.
#include <windows.h>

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

 private:
  struct Entry {
    Rgb colour;
    HGDIOBJ object;
  };
  static HGDIOBJ find(const std::vector<Entry>& entries, Rgb colour);
  std::vector<Entry> pens_, brushes_;
};

// Draws on `dc` for the lifetime of the object: selects the stock fixed-pitch font, a transparent
// text background and counterclockwise arcs, and puts the device's earlier objects back at the end.
// The device starts with a black pen and a white brush. A pen or brush is selected only when a
// drawing call needs it and another one is in the device, and the text colour only set when it
// changes: a car marker sets its colours and puts the previous ones back, and under Wine every
// selection is a call into the window system's side.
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

 private:
  HDC dc_;
  GdiObjectCache& cache_;
  HGDIOBJ oldFont_, oldPen_, oldBrush_;
  int oldBkMode_, oldArcDirection_;
  COLORREF oldTextColour_;
  void usePen();
  void useBrush();

  Rgb pen_{0, 0, 0}, brush_{255, 255, 255};
  HGDIOBJ wantedPen_, wantedBrush_;      // what the next drawing call draws with
  HGDIOBJ selectedPen_, selectedBrush_;  // what the device holds
  COLORREF textColour_ = RGB(0, 0, 0);
  int lineHeight_ = 0, maxCharWidth_ = 0;
};
