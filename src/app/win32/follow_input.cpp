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

int fixedFontLineHeight(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return 0;
  TEXTMETRICA metrics{};
  HGDIOBJ old = SelectObject(dc, fixedPitchFont());
  const bool ok = GetTextMetricsA(dc, &metrics) != 0;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return ok ? metrics.tmHeight : 0;
}

int fixedFontMaxCharWidth(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return 0;
  TEXTMETRICA metrics{};
  // The font the windows draw with, scaled away from 96 DPI, so that a click maps to the column
  // that was drawn there.
  HGDIOBJ old = SelectObject(dc, fixedPitchFont());
  const bool ok = GetTextMetricsA(dc, &metrics) != 0;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return ok ? metrics.tmMaxCharWidth : 0;
}
