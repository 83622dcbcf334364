#include "app/win32/map_input.h"

#include <cmath>

#include "app/followed_driver.h"
#include "app/win32/app_state.h"
#include "app/win32/dpi.h"
#include "app/win32/main_window.h"
#include "app/win32/map_view.h"
#include "app/win32/toolbar.h"
#include "app/win32/win_util.h"
#include "platform/host.h"
#include "track/overview_inset.h"
#include "track/track.h"

namespace {

constexpr int kViewMenu = 1;  // the "&View" drop-down
constexpr int kWheelNotch = 120;

struct MapInput {
  bool dragging = false;
  POINT last{};
  int wheelRest = 0;       // a wheel's turn short of a notch, kept for the next message
  bool cameraShown = false;  // the check mark of "Camera follows"
};
MapInput input;

int toolbarHeight() { return appState.toolbar ? appState.toolbar->height : 0; }

ViewTransform* currentView() {
  Track* track = currentTrack(appState);
  return track && track->available() ? &track->view : nullptr;
}

// The map-area pixel of a client position; false outside the map area.
bool mapPoint(HWND window, POINT client, POINT& point) {
  const RECT area = mapAreaRect(window);
  point = {client.x, client.y - toolbarHeight()};
  return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

// The view moved: the track layer and the change tracker show the old view, and the whole map
// area is drawn again.
void viewMoved(HWND window) {
  if (MapView* view = appState.mapView.get()) view->forget();
  invalidateMapArea(window, mapAreaRect(window), false);
}

void showCamera(HWND window) {
  if (input.cameraShown == appState.cameraFollows) return;
  input.cameraShown = appState.cameraFollows;
  checkMenuCommand(window, kViewMenu, cmd::CameraFollows, input.cameraShown);
}

void zoomAbout(HWND window, double x, double y, double factor) {
  ViewTransform* view = currentView();
  if (!view || !view->zoomAbout(x, y, factor)) return;
  if (!view->zoomed()) appState.cameraFollows = false;
  cameraStep(appState);
  viewMoved(window);
  showCamera(window);
}

void zoomAboutMiddle(HWND window, double factor) {
  if (ViewTransform* view = currentView()) zoomAbout(window, view->width / 2.0, view->height / 2.0, factor);
}

void fitView(HWND window) {
  ViewTransform* view = currentView();
  appState.cameraFollows = false;
  showCamera(window);
  if (!view || !view->zoomed()) return;
  view->fit();
  viewMoved(window);
}

// The overview inset of the current view; false while there is none (fitted, or a small map area).
bool currentInset(const ViewTransform* view, OverviewInset& inset) {
  return view && overviewInset(*view, int(currentDpi()), inset);
}

// A click at map-area pixel `at` in the overview inset puts that point of the track in the middle
// and, like a hand pan, switches the camera off. False when `at` is not in the inset.
bool insetClick(HWND window, POINT at) {
  ViewTransform* view = currentView();
  OverviewInset inset;
  double x, y;
  if (!currentInset(view, inset) || !insetClickCentre(inset, at.x, at.y, x, y)) return false;
  appState.cameraFollows = false;
  showCamera(window);
  if (view->centreOn(x, y)) viewMoved(window);
  return true;
}

}  // namespace

bool mapViewKey(HWND window, WPARAM key) {
  switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
      zoomAboutMiddle(window, ViewTransform::kZoomStep);
      return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      zoomAboutMiddle(window, 1 / ViewTransform::kZoomStep);
      return true;
    case '0':
    case VK_NUMPAD0:
      fitView(window);
      return true;
    case 'C':
      toggleCameraCommand(window);
      return true;
  }
  return false;
}

void mapWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  input.wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = input.wheelRest / kWheelNotch;
  if (notches == 0) return;
  input.wheelRest -= notches * kWheelNotch;
  POINT client{short(LOWORD(lParam)), short(HIWORD(lParam))};  // screen coordinates
  ScreenToClient(window, &client);
  const double factor = std::pow(ViewTransform::kZoomStep, notches);
  POINT at;
  if (mapPoint(window, client, at))
    zoomAbout(window, at.x, at.y, factor);
  else
    zoomAboutMiddle(window, factor);
}

void mapButtonDown(HWND window, LPARAM position) {
  POINT at;
  const ViewTransform* view = currentView();
  if (!view || !view->zoomed() || !mapPoint(window, {short(LOWORD(position)), short(HIWORD(position))}, at)) return;
  if (insetClick(window, at)) return;
  input.dragging = true;
  input.last = at;
  SetCapture(window);
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32646)));  // IDC_SIZEALL
}

void mapMouseMove(HWND window, LPARAM position) {
  if (!input.dragging) return;
  const POINT at{short(LOWORD(position)), short(HIWORD(position)) - toolbarHeight()};
  const int dx = at.x - input.last.x, dy = at.y - input.last.y;
  input.last = at;
  ViewTransform* view = currentView();
  if (!view || !view->panBy(dx, dy)) return;
  // Panning by hand takes over from the camera.
  appState.cameraFollows = false;
  showCamera(window);
  viewMoved(window);
}

void mapButtonUp(HWND window) {
  if (!input.dragging) return;
  input.dragging = false;
  if (GetCapture() == window) ReleaseCapture();
}

void mapDoubleClick(HWND window, LPARAM position) {
  POINT at;
  // A double click in the inset is two clicks there, not a return to the fitted view.
  if (mapPoint(window, {short(LOWORD(position)), short(HIWORD(position))}, at) && !insetClick(window, at))
    fitView(window);
}

bool mapSetCursor(HWND window, LPARAM hitTest) {
  if (LOWORD(hitTest) != HTCLIENT) return false;
  const ViewTransform* view = currentView();
  POINT cursor, at;
  if (!input.dragging && (!view || !view->zoomed() || !GetCursorPos(&cursor) || !ScreenToClient(window, &cursor) ||
                          !mapPoint(window, cursor, at)))
    return false;
  OverviewInset inset;
  if (!input.dragging && currentInset(view, inset) && at.x >= inset.frame.left && at.x < inset.frame.right &&
      at.y >= inset.frame.top && at.y < inset.frame.bottom) {
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND: a click moves the view there
    return true;
  }
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32646)));  // IDC_SIZEALL: the map can be dragged
  return true;
}

void toggleCameraCommand(HWND window) {
  // Switched on, the camera may have zoomed and moved the view.
  if (toggleCamera(appState) && appState.cameraFollows) viewMoved(window);
  showCamera(window);
}

bool cameraAfterStep(HWND window) {
  const bool moved = cameraStep(appState);
  showCamera(window);
  // The camera moves the view by whole pixels: the map is drawn at once over the scrolled layer.
  if (moved && !paintMovedMapNow(window)) viewMoved(window);
  return moved;
}
