/*
 * Shared Win32 plumbing for the shell's windows. Painting runs paintBuffered, then drawBuffered,
 * then drawOffscreen: the kept OffscreenBitmap is prepared, a background is laid down, a
 * GdiSurface over appState.gdiObjects is handed to the draw callback, and the finished picture
 * reaches the window in one BitBlt. systemInk and systemColoursChanged keep the ink in
 * appState.gdiObjects in step with the system theme. waitAnsweringSentMessages lets the window
 * thread block on an Event while it still answers messages sent to its windows.
 */
#include "app/win32/win_util.h"

#include <algorithm>

#include "app/win32/app_state.h"
#include "app/win32/dpi.h"
#include "app/win32/toolbar.h"
#include "platform/event.h"
#include "app/window_titles.h"
#include "platform/win32/gdi_surface.h"
#include "platform/win32/offscreen_bitmap.h"
#include "race/standings.h"
#include "resource.h"

bool registerWindowClass(HINSTANCE instance, const char* className, WNDPROC windowProc, const char* menuName,
                         UINT extraStyle) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | extraStyle;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KERVIO));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KERVIO_SMALL));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // The class brush may be a system colour index plus one instead of a real brush; the plus one
  // keeps index zero apart from "no brush".
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = menuName;
  wc.lpszClassName = className;
  return RegisterClassExA(&wc) != 0;
}

bool raiseOpenWindow(HWND window) {
  if (!window) return false;
  ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

HWND createToolWindow(HINSTANCE instance, const char* className, WNDPROC windowProc, DWORD style, bool& registered) {
  // Registration is tried only while `registered` is false, so a failed attempt is tried again on
  // the next call.
  if (!registered) registered = registerWindowClass(instance, className, windowProc, nullptr);
  if (!registered) return nullptr;
  return CreateWindowExA(0, className, "", style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr, instance,
                         nullptr);
}

HDC drawOffscreen(HDC like, OffscreenBitmap& bitmap, int width, int height, HRGN clip, HDC background,
                  DrawOnSurface draw) {
  // An empty size returns before the bitmap is prepared, so no zero-sized bitmap is ever asked
  // for.
  if (width <= 0 || height <= 0) return nullptr;
  HDC memory = bitmap.prepare(like, width, height);
  if (!memory) return nullptr;
  // A null region selects no clipping, so the whole bitmap is drawn; a real region stays selected
  // until drawBuffered removes it.
  SelectClipRgn(memory, clip);
  if (background) {
    BitBlt(memory, 0, 0, width, height, background, 0, 0, SRCCOPY);
  } else {
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkMode(memory, TRANSPARENT);
  GdiSurface surface(memory, appState.gdiObjects);
  draw(surface);
  return memory;
}

void drawBuffered(HDC target, OffscreenBitmap& bitmap, int width, int height, HRGN clip, HDC background,
                  DrawOnSurface draw) {
  HDC memory = drawOffscreen(target, bitmap, width, height, clip, background, draw);
  if (!memory) return;
  BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // The clip comes off after the copy, so the next use of the kept bitmap's device does not start
  // clipped to this repaint's region.
  SelectClipRgn(memory, nullptr);
}

void paintBuffered(HWND window, OffscreenBitmap& bitmap, DrawOnSurface draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  // GetClientRect's top-left is always (0, 0), so right and bottom are the width and height; the
  // whole client area is redrawn, not only the invalid part.
  drawBuffered(dc, bitmap, client.right, client.bottom, nullptr, nullptr, draw);
  EndPaint(window, &ps);
}

void fitWindowToText(HWND window, int columns, int rows) {
  // The window's device context is used only to measure the fixed-pitch font; the old font goes
  // back before the context is released.
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, fixedPitchFont());
  TEXTMETRICA metrics{};
  const bool haveMetrics = GetTextMetricsA(dc, &metrics) != 0;
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  if (!haveMetrics) return;

  RECT outer, client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
  // The frame is the outer size less the client size: an outer width of 300 with a client width of
  // 284 adds 16 pixels to the text's width.
  const WindowSize size =
      textWindowSize(columns, rows, metrics.tmMaxCharWidth, metrics.tmHeight,
                     (outer.right - outer.left) - (client.right - client.left),
                     (outer.bottom - outer.top) - (client.bottom - client.top));
  // Only a real change: the resize sends WM_SIZE back, which refits to the same size and stops.
  if (size.width == outer.right - outer.left && size.height == outer.bottom - outer.top) return;
  SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
}

void checkMenuCommand(HWND window, int dropDown, int commandId, bool checked) {
  if (HMENU menu = GetSubMenu(GetMenu(window), dropDown))
    CheckMenuItem(menu, UINT(commandId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void enableMenuCommand(HMENU menu, int commandId, bool enabled) {
  if (menu) EnableMenuItem(menu, UINT(commandId), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool waitAnsweringSentMessages(Event& event, uint32_t timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Dispatches what was sent to this thread's windows and takes nothing from the queue.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    uint32_t slice = kAnswerSliceMs;
    if (timeoutMs != kWaitWithoutLimit) {
      // Unsigned subtraction of the two tick counts still gives the elapsed time after
      // GetTickCount wraps around.
      const DWORD elapsed = GetTickCount() - start;
      // At the deadline the event is checked once more, so a set that arrives just as time runs
      // out still counts.
      if (elapsed >= timeoutMs) return event.isSet();
      // The last slice is cut to the time left: with a 25 ms limit and 20 ms elapsed, it waits 5
      // ms, not 10.
      slice = std::min<uint32_t>(slice, timeoutMs - elapsed);
    }
    if (event.wait(slice)) return true;
  }
}

Rgb systemInk() {
  HIGHCONTRASTA highContrast{};
  highContrast.cbSize = sizeof highContrast;
  // High contrast counts only when the query succeeds and its flag is on; otherwise inkFor is told
  // it is off.
  const bool on = SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0) &&
                  (highContrast.dwFlags & HCF_HIGHCONTRASTON);
  return inkFor(on, GetSysColor(COLOR_WINDOWTEXT));
}

void systemColoursChanged(WPARAM wParam, LPARAM lParam) {
  appState.gdiObjects.setInk(systemInk());
  if (appState.toolbar && appState.toolbar->handle) {
    SendMessageA(appState.toolbar->handle, WM_SYSCOLORCHANGE, wParam, lParam);
    // EnumChildWindows passes the callback a single LPARAM, so both message parameters travel in a
    // MSG.
    MSG change{};
    change.wParam = wParam;
    change.lParam = lParam;
    EnumChildWindows(
        appState.toolbar->handle,
        [](HWND child, LPARAM message) -> BOOL {
          const auto* m = reinterpret_cast<const MSG*>(message);
          SendMessageA(child, WM_SYSCOLORCHANGE, m->wParam, m->lParam);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
  }
  // Every top-level window of this thread is invalidated and repaints with the new ink.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
      },
      0);
}

void setWindowTitleUtf8(HWND window, const char* text) {
  // A fixed buffer, no heap: the live tick retitles the windows when a server names itself.
  wchar_t wide[WindowTitles::kSize];
  // MB_ERR_INVALID_CHARS makes bad UTF-8 fail instead of being replaced, and a title too long for
  // the buffer also returns 0.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, int(WindowTitles::kSize)) == 0) {
    SetWindowTextA(window, text);  // not UTF-8 (or too long): the bytes as they are, as before
    return;
  }
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide));
}
