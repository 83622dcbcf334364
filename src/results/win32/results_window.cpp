#include "results/win32/results_window.h"

#include <cstdio>

#include "app/followed_driver.h"
#include "app/win32/app_state.h"
#include "app/win32/follow_input.h"
#include "app/win32/remembered_windows.h"
#include "app/win32/win_util.h"
#include "results/results_view.h"

namespace {

constexpr const char* kResultsClass = "Kervio Results Window";
constexpr DWORD kResultsStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size, like the standings
// The window looks twice a second for a new source (or none) and for results that changed (a live
// session's grow with its timing records): a repaint at most that often keeps the 10 ms timer free.
constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowPeriodMs = 500;

struct ResultsWindowState {
  HWND window = nullptr;
  OffscreenBitmap bitmap;
  SessionKind session = SessionKind::Race;
  // A replay's results as of its playback position (the default) or the final ones.
  bool asOfNow = true;
  ResultsMoment shownMoment = ResultsMoment::None;
  // What the last paint showed, to see the source change.
  const Results* shownResults = nullptr;
  const DriverSlots* shownDrivers = nullptr;
  uint32_t shownGeneration = 0;
  uint32_t shownChanges = 0;
  int shownFollowed = kNoSlot;
  bool registered = false;
};
ResultsWindowState state;

// What the window shows of the current source: a replay's results as of now or final, a live
// race's as they stand.
ResultsMoment momentShown() {
  if (!appState.currentReplay) return ResultsMoment::None;
  return state.asOfNow ? ResultsMoment::AsOfNow : ResultsMoment::Final;
}
const Results* resultsShown() {
  return momentShown() == ResultsMoment::Final ? currentResults(appState) : currentResultsNow(appState);
}

void drawResults(Surface& surface) {
  state.shownResults = resultsShown();
  state.shownMoment = momentShown();
  state.shownDrivers = currentDrivers(appState);
  state.shownGeneration = appState.resultsGeneration;
  state.shownChanges = state.shownResults ? state.shownResults->changes() : 0;
  state.shownFollowed = followedSlot(appState);
  drawResultsView(state.shownResults, state.shownDrivers, state.session, surface, state.shownFollowed,
                  state.shownMoment);
}

// The source, its results or their contents are not what the last paint showed.
bool pictureOutdated() {
  const Results* results = resultsShown();
  return state.shownResults != results || state.shownMoment != momentShown() ||
         state.shownDrivers != currentDrivers(appState) ||
         state.shownGeneration != appState.resultsGeneration ||
         (results && state.shownChanges != results->changes()) || state.shownFollowed != followedSlot(appState);
}

// As the standings window: "results window" without a source, "results - <name>" with one.
void setTitle(HWND window) {
  char title[kTitleSuffixSize + 16];
  if (appState.titleSuffix[0])
    std::snprintf(title, sizeof title, "results%s", appState.titleSuffix);
  else
    std::snprintf(title, sizeof title, "results window");
  setWindowTitleUtf8(window, title);
}

void switchMoment(HWND window) {
  state.asOfNow = !state.asOfNow;
  InvalidateRect(window, nullptr, FALSE);
}

void switchSession(HWND window) {
  state.session = state.session == SessionKind::Race ? SessionKind::Training : SessionKind::Race;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK resultsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  trackWindowPlace(window, RememberedWindow::Results, message);
  switch (message) {
    case WM_DESTROY:
      if (state.window == window) {
        KillTimer(window, kFollowTimer);
        state.window = nullptr;
        state.bitmap.release();
      }
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) fitWindowToText(window, kResultsColumns, kResultsRows);
      return 0;
    case WM_PAINT:
      paintBuffered(window, state.bitmap, drawResults);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_TIMER:
      if (wParam == kFollowTimer && pictureOutdated()) {
        setTitle(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        switchSession(window);
        return 0;
      }
      if (wParam == 'N') {
        switchMoment(window);
        return 0;
      }
      // Up and Down move the followed driver through the table's rows.
      if (wParam == VK_UP || wParam == VK_DOWN) {
        if (moveFollowedRow(appState, state.session, wParam == VK_UP ? -1 : 1, resultsShown()))
          followedDriverChanged();
        return 0;
      }
      if (followEscapeKey(wParam)) return 0;
      break;
    case WM_LBUTTONDOWN: {
      // The session line is the first line of text, below the 2-pixel margin; a click on a table
      // row follows that row's driver.
      const int lineHeight = fixedFontLineHeight(window);
      const int y = short(HIWORD(lParam));
      const int x = short(LOWORD(lParam));
      const bool onMoment = appState.currentReplay && x >= 2 + kResultsMomentColumn * fixedFontMaxCharWidth(window);
      if (y < 2 + lineHeight && onMoment)
        switchMoment(window);
      else if (y < 2 + lineHeight)
        switchSession(window);
      else if (chooseFollowed(appState, resultsSlotAt(appState, state.session, y, lineHeight, resultsShown())))
        followedDriverChanged();
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND resultsWindow() { return state.window; }

void openResultsWindow(HINSTANCE instance) {
  if (raiseOpenWindow(state.window)) return;
  HWND window = createToolWindow(instance, kResultsClass, resultsWindowProc, kResultsStyle, state.registered);
  state.window = window;
  if (!window) return;
  setTitle(window);
  fitWindowToText(window, kResultsColumns, kResultsRows);
  restoreWindowPlace(window, RememberedWindow::Results);
  SetTimer(window, kFollowTimer, kFollowPeriodMs, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}
