#pragma once
// Win32 helpers that every window of the shell shares (main, standings and chat windows): class
// registration, double-buffered painting through a kept off-screen bitmap, sizing a window to a
// grid of fixed-pitch characters, and switching menu items.
#include <windows.h>

#include <cstdint>

#include "platform/surface.h"

class Event;
class OffscreenBitmap;
class Surface;

// Draws a picture onto a surface: the map overlay, the standings, the chat lines.
using DrawOnSurface = void (*)(Surface& surface);

// Registers a window class of Kervio: redrawn whole on resize, the program's icons, the arrow
// cursor, the system window colour behind it, `menuName` (or none), and `extraStyle`. False on
// failure.
bool registerWindowClass(HINSTANCE instance, const char* className, WNDPROC windowProc, const char* menuName,
                         UINT extraStyle = 0);

// Draws width x height pixels into `bitmap`, made compatible with `like`: first its background, a
// copy of `background` (a device at least that large) or else the system window colour; then `draw`
// with text over a transparent background and pens and brushes from appState.gdiObjects. `clip`
// (or null) limits it to the part that is repainted and stays selected. Returns the bitmap's
// device; null for an empty size or when the bitmap cannot be made.
HDC drawOffscreen(HDC like, OffscreenBitmap& bitmap, int width, int height, HRGN clip, HDC background,
                  DrawOnSurface draw);
// The results and sectors windows, opened from the menu: an open one is restored and brought to
// the front (true); none open, false.
bool raiseOpenWindow(HWND window);
// Registers `className` the first time (`registered` keeps whether it is) and creates a window of
// it, untitled, in the default place, not yet shown. Null when either fails.
HWND createToolWindow(HINSTANCE instance, const char* className, WNDPROC windowProc, DWORD style, bool& registered);

// Double buffering: drawOffscreen, then the bitmap is copied to `target` at (0, 0) in one operation.
void drawBuffered(HDC target, OffscreenBitmap& bitmap, int width, int height, HRGN clip, HDC background,
                  DrawOnSurface draw);
// A whole window's WM_PAINT through drawBuffered over its client area.
void paintBuffered(HWND window, OffscreenBitmap& bitmap, DrawOnSurface draw);

// Sizes `window` so that its client area holds `columns` x `rows` characters of the fixed-pitch
// font plus a 2-pixel margin on each side; position and z-order stay (standings and chat windows).
void fitWindowToText(HWND window, int columns, int rows);

// Puts or removes the check mark of a command's item in drop-down `dropDown` of the window's menu.
void checkMenuCommand(HWND window, int dropDown, int commandId, bool checked);
// Enables or greys a command's item in `menu`.
void enableMenuCommand(HMENU menu, int commandId, bool enabled);

// Waits on the window thread for `event`, at most `timeoutMs` (kWaitWithoutLimit: until it is set),
// in slices of kAnswerSliceMs between which the messages other threads and programs have sent to
// the thread's windows are answered. Nothing posted is taken (no input, timer or paint), so what
// waits is not re-entered, and the system never sees the windows as hung. True when it was set.
constexpr uint32_t kWaitWithoutLimit = 0xFFFFFFFF;
constexpr uint32_t kAnswerSliceMs = 10;
bool waitAnsweringSentMessages(Event& event, uint32_t timeoutMs);

// The ink of the system's theme for GdiObjectCache::setInk: black, or under a high-contrast theme
// its window-text colour.
Rgb systemInk();
// After the system's colours changed (a high-contrast theme on or off): the new ink, the toolbar
// and its slider told as common controls need to be, and every window of the thread repainted.
void systemColoursChanged(WPARAM wParam, LPARAM lParam);

// Sets a window's title from UTF-8 text through the wide call, so characters outside the ANSI code
// page show as they are. The windows are ANSI windows, whose WM_SETTEXT would pass through that
// code page: the text goes to DefWindowProcW, which keeps it in UTF-16.
void setWindowTitleUtf8(HWND window, const char* text);
