#include "race/win32/standings_window.h"

#include "app/win32/app_state.h"
#include "app/window_titles.h"
#include "race/standings.h"
#include "resource.h"

namespace {

constexpr const char* kStandingsClass = "Kervio Standings Window";
constexpr DWORD kStandingsStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size, no maximize
static_assert(kStandingsStyle == 0x00CA0000);

// The current race source's standings; with no source the list stays empty.
void drawCurrentStandings(Surface& surface) { drawSourceStandings(appState, surface); }

LRESULT CALLBACK standingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (appState.standingsWindow == window) appState.standingsWindow = nullptr;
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
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerStandingsClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = standingsWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KERVIO));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KERVIO_SMALL));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kStandingsClass;
  return RegisterClassExA(&wc) != 0;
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
  fitWindowToText(window, kStandingsColumns, kStandingsRows);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}

void fitWindowToText(HWND window, int columns, int rows) {
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA metrics{};
  const bool haveMetrics = GetTextMetricsA(dc, &metrics) != 0;
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  if (!haveMetrics) return;

  RECT outer, client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
  const WindowSize size =
      textWindowSize(columns, rows, metrics.tmMaxCharWidth, metrics.tmHeight,
                     (outer.right - outer.left) - (client.right - client.left),
                     (outer.bottom - outer.top) - (client.bottom - client.top));
  // Only a real change: the resize sends WM_SIZE back, which refits to the same size and stops.
  if (size.width == outer.right - outer.left && size.height == outer.bottom - outer.top) return;
  SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
}

void paintStandings(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  if (client.right > 0 && client.bottom > 0) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    if (memory && bitmap) {
      HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
      FillRect(memory, &client, GetSysColorBrush(COLOR_WINDOW));
      SetBkMode(memory, TRANSPARENT);
      {
        GdiSurface surface(memory, appState.gdiObjects);
        drawCurrentStandings(surface);
      }
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, oldBitmap);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
  }
  EndPaint(window, &ps);
}
