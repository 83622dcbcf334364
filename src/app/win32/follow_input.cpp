#include "app/win32/follow_input.h"

#include "app/followed_driver.h"
#include "app/win32/app_state.h"
#include "app/win32/dpi.h"
#include "app/win32/main_window.h"
#include "app/win32/map_changes.h"
#include "app/win32/map_view.h"
#include "results/win32/results_window.h"

namespace {

void drawOverTrack(Surface& surface) { drawSourceOverTrack(appState, surface); }

}  // namespace

void invalidateMapPicture() {
  if (HWND main = appState.mainWindow) {
    // As after a step: only the boxes whose drawing changed are repainted, so that the change
    // tracker keeps up with the picture on the screen.
    if (MapView* view = appState.mapView.get())
      invalidateMapChanges(main, view->changes, drawOverTrack);
    else
      invalidateMapArea(main, mapAreaRect(main), false);
  }
}

void followedDriverChanged() {
  invalidateMapPicture();  // the ring
  appState.host.invalidateStandings();
  if (HWND results = resultsWindow()) InvalidateRect(results, nullptr, FALSE);
}

bool followEscapeKey(WPARAM key) {
  if (key != VK_ESCAPE) return false;
  if (endFollowing(appState)) followedDriverChanged();
  return true;
}

void standingsClick(LPARAM position) {
  const int y = short(HIWORD(position));
  if (chooseFollowed(appState, standingsSlotAt(appState, y, fixedFontLineHeight(appState.standingsWindow))))
    followedDriverChanged();
}

namespace {

// The metrics of the font the windows draw with (scaled away from 96 DPI), so that a click maps
// to the line and column that were drawn there; all zero when they cannot be read.
TEXTMETRICA drawnFontMetrics(HWND window) {
  TEXTMETRICA metrics{};
  HDC dc = GetDC(window);
  if (!dc) return metrics;
  HGDIOBJ old = SelectObject(dc, fixedPitchFont());
  if (!GetTextMetricsA(dc, &metrics)) metrics = TEXTMETRICA{};
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics;
}

}  // namespace

int fixedFontLineHeight(HWND window) { return drawnFontMetrics(window).tmHeight; }

int fixedFontMaxCharWidth(HWND window) { return drawnFontMetrics(window).tmMaxCharWidth; }
