#include "race/win32/standings_window.h"

#include "app/win32/app_state.h"
#include "app/win32/follow_input.h"
#include "app/win32/remembered_windows.h"
#include "app/win32/win_util.h"
#include "app/window_titles.h"
#include "race/standings.h"

namespace {

constexpr const char* kStandingsClass = "Kervio Standings Window";
constexpr DWORD kStandingsStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size, no maximize
static_assert(kStandingsStyle == 0x00CA0000);

// The current race source's standings; with no source the list stays empty.
void drawCurrentStandings(Surface& surface) { drawSourceStandings(appState, surface); }

LRESULT CALLBACK standingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  trackWindowPlace(window, RememberedWindow::Standings, message);
  switch (message) {
    case WM_DESTROY:
      if (appState.standingsWindow == window) {
        appState.standingsWindow = nullptr;
        appState.standingsBitmap.release();
      }
      break;
    case WM_SIZE:
      // The size stays fixed. A minimised window has an empty client area from which no frame
      // size can be worked out, so it is refitted when it comes back instead.
      if (wParam != SIZE_MINIMIZED) fitWindowToText(window, kStandingsColumns, kStandingsRows);
      return 0;
    case WM_PAINT:
      paintStandings(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_LBUTTONDOWN:
      standingsClick(lParam);  // follows the driver of the line clicked
      return 0;
    case WM_KEYDOWN:
      if (followEscapeKey(wParam)) return 0;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerStandingsClass(HINSTANCE instance) {
  return registerWindowClass(instance, kStandingsClass, standingsWindowProc, nullptr);
}

void openStandingsWindow(HINSTANCE instance) {
  if (appState.standingsWindow) {
    ShowWindow(appState.standingsWindow, SW_RESTORE);
    SetForegroundWindow(appState.standingsWindow);
    return;
  }
  WindowTitles titles;
  composeWindowTitles(appState.appTitle, appState.titleSuffix, titles);
  HWND window = CreateWindowExA(0, kStandingsClass, titles.standings, kStandingsStyle, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
  appState.standingsWindow = window;
  if (!window) return;
  setWindowTitleUtf8(window, titles.standings);  // a file name outside the ANSI code page
  fitWindowToText(window, kStandingsColumns, kStandingsRows);
  restoreWindowPlace(window, RememberedWindow::Standings);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}

void paintStandings(HWND window) { paintBuffered(window, appState.standingsBitmap, drawCurrentStandings); }
