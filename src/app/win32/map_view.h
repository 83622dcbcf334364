#pragma once
// What the main window keeps for painting its map area from one paint to the next: the off-screen
// bitmap, the track layer, the tracker of what changed since the last step, and the region of the
// paint under way. Made with the window, freed with it; held in appState.mapView.
#include <windows.h>

#include <vector>

#include "app/win32/map_changes.h"
#include "app/win32/win_util.h"
#include "platform/win32/offscreen_bitmap.h"
#include "track/view_transform.h"

struct MapView {
  MapView();
  ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // The track layer of a map area of width x height: the window colour with the track outline,
  // drawn by `drawTrack` when the layer is stale or the size changed, else kept as it is. Every
  // paint copies it under the markers instead of drawing the whole outline again. A view that
  // moved by whole pixels only (the camera) has the layer scrolled by as many pixels, with only the
  // strips it uncovers and the overview inset drawn anew; any other change of the view draws it
  // all again. Null when the layer cannot be made.
  HDC trackLayer(HDC like, int width, int height, DrawOnSurface drawTrack);
  // Draws the boxes of `changes.changed` (map-area coordinates) on `dc` at once, `top` pixels
  // down: the track layer copied into each box of the off-screen bitmap, then what `drawOverTrack`
  // draws that meets them (`drawAll`, the track included, when there is no layer), then each box
  // copied to the screen. The bitmap outside the boxes is not brought up to date and never shown;
  // every paint draws its own part anew. No region is made and no device clipped: the boxes are
  // few, and this runs at every frame of playback. False when nothing could be drawn.
  bool drawChangedBoxes(HDC dc, int top, int width, int height, DrawOnSurface drawTrack, DrawOnSurface drawOverTrack,
                        DrawOnSurface drawAll);
  // The camera moved the picture since the screen was last drawn whole at `screenView`: only the
  // boxes of `changes.changed` are drawn again, each from the window colour up (outline, inset,
  // then what is drawn over the track) in the off-screen bitmap, and copied to the screen (`dc`,
  // the map area `top` pixels down). With (dx, dy) not (0, 0) the map area is first scrolled by as
  // much on the screen itself. False when the screen could not be scrolled as asked (a part of it
  // hidden or off the screen): the caller then draws the whole map area. `insetStill`: the inset's
  // picture is the one on the screen, so it is drawn again only where a box meets it.
  bool drawRide(HDC dc, int top, int width, int height, int dx, int dy, DrawOnSurface drawTrack,
                DrawOnSurface drawOverTrack, bool insetStill = false);
  // The strips a scroll by (dx, dy) uncovers in a width x height area; returns how many (0 to 2).
  static int uncoveredStrips(int width, int height, int dx, int dy, PixelBox strips[2]);
  // Moves the layer's picture by (dx, dy) pixels and draws the outline again where that leaves the
  // window colour or the old inset, then the inset. False when it could not (the layer is then
  // drawn again whole).
  bool scrollLayer(HDC memory, int width, int height, int dx, int dy, DrawOnSurface drawTrack);
  // The screen no longer shows what the layer and the change tracker hold (a new source, a refit,
  // new system colours): the next paint draws the layer again, the next step repaints everything.
  void forget();
  // The source's track as the next paint will draw it: a different one (a live server's new track,
  // or none after one failed to load) is forgotten like a refit.
  void followTrack(const void* track);

  OffscreenBitmap bitmap;  // the map area's size; made again when the size changes
  OffscreenBitmap layer;   // the track layer
  bool layerStale = true;
  ViewTransform layerView;   // the view the layer shows
  ViewTransform screenView;  // the view of the picture on the screen, while `screenWhole`
  bool screenWhole = false;  // the screen shows the whole map at screenView, logged in `changes`
  std::vector<PixelBox> ink;  // the outline's ink boxes of a camera frame, kept for their memory
  std::vector<uint8_t> cells;  // scratch for coverWithCells
  HRGN uncovered;           // kept for scrolling the layer: the part to draw again, and a piece of it
  HRGN piece;
  int layerWidth = 0, layerHeight = 0;
  const void* layerTrack = nullptr;  // the track the layer and the change tracker last saw
  MapChanges changes;
  HRGN updateRegion;  // the paint's invalid part of the map area; null: repaint all of it
};
