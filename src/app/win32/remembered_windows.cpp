#include "app/win32/remembered_windows.h"

#include <vector>

#include "app/win32/app_state.h"

namespace {

struct Tracked {
  HWND window = nullptr;   // the window whose place is written, once restored
  bool inMoveLoop = false;  // a move or resize by the mouse is under way: written at its end
  bool open = false;
  WindowPlace written;      // what the value holds, so that an unchanged place is not written again
  bool haveWritten = false;
};
Tracked tracked[kRememberedWindows];

Tracked& of(RememberedWindow which) { return tracked[static_cast<int>(which)]; }

BOOL CALLBACK addScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcWork;
    reinterpret_cast<std::vector<ScreenArea>*>(data)->push_back(ScreenArea{r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

bool onAScreen(const WindowPlace& place) {
  std::vector<ScreenArea> screens;
  EnumDisplayMonitors(nullptr, nullptr, addScreen, reinterpret_cast<LPARAM>(&screens));
  return placeOnScreen(place, screens.data(), screens.size());
}

void save(HWND window, Tracked& t, RememberedWindow which) {
  if (t.window != window || IsIconic(window)) return;
  WindowPlace place = t.written;
  place.maximized = IsZoomed(window) != FALSE;
  if (!place.maximized) {
    // A maximised window keeps the rectangle it had before, which it comes back to.
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    place.left = r.left;
    place.top = r.top;
    place.width = r.right - r.left;
    place.height = r.bottom - r.top;
  }
  place.open = t.open;
  if (place.width <= 0 || place.height <= 0 || (t.haveWritten && place == t.written)) return;
  writeWindowPlace(appState.registry, which, place);
  t.written = place;
  t.haveWritten = true;
}

}  // namespace

bool restoreWindowPlace(HWND window, RememberedWindow which) {
  Tracked& t = of(which);
  t = Tracked{};
  WindowPlace place;
  bool maximized = false;
  if (readWindowPlace(appState.registry, which, place)) {
    t.written = place;
    t.haveWritten = true;
    if (onAScreen(place)) {
      const bool sized = which == RememberedWindow::Main;
      SetWindowPos(window, nullptr, place.left, place.top, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
      maximized = sized && place.maximized;
    }
  }
  t.window = window;
  t.open = true;
  save(window, t, which);
  return maximized;
}

void trackWindowPlace(HWND window, RememberedWindow which, UINT message) {
  Tracked& t = of(which);
  if (t.window != window) return;
  switch (message) {
    case WM_ENTERSIZEMOVE:
      t.inMoveLoop = true;
      break;
    case WM_EXITSIZEMOVE:
      t.inMoveLoop = false;
      save(window, t, which);
      break;
    case WM_WINDOWPOSCHANGED:
      if (!t.inMoveLoop) save(window, t, which);
      break;
    case WM_CLOSE:
      // Closed by the user; the main window's close ends the program, which leaves it open.
      if (which != RememberedWindow::Main) {
        t.open = false;
        save(window, t, which);
      }
      break;
    case WM_DESTROY:
      t.window = nullptr;
      break;
  }
}

bool rememberedOpen(RememberedWindow which) {
  WindowPlace place;
  return readWindowPlace(appState.registry, which, place) && place.open;
}
