#include <windows.h>

#include "app/win32/main_window.h"

#include <shellapi.h>

#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "app/win32/dialogs.h"
#include "app/win32/dpi.h"
#include "app/win32/follow_input.h"
#include "app/win32/map_input.h"
#include "app/win32/map_view.h"
#include "app/win32/record_commands.h"
#include "app/win32/remembered_windows.h"
#include "app/win32/replay_loading.h"
#include "app/win32/timeline_bar.h"
#include "app/win32/toolbar.h"
#include "app/win32/user_guide.h"
#include "app/win32/win_util.h"
#include "discovery/win32/connect_dialog.h"
#include "discovery/win32/list_server_dialogs.h"
#include "live/chat_lines.h"
#include "live/win32/chat_window.h"
#include "platform/host.h"
#include "race/standings.h"
#include "race/win32/standings_window.h"
#include "results/win32/results_export_command.h"
#include "results/win32/results_window.h"
#include "results/win32/sectors_window.h"
#include "resource.h"
#include "results/results_view.h"
#include "track/ink_boxes.h"
#include "track/overview_inset.h"
#include "track/track.h"

namespace {

constexpr int kViewMenu = 1;  // the "&View" drop-down, which holds "&always on top"

int toolbarHeight() { return appState.toolbar ? appState.toolbar->height : 0; }

// ---- messages ----

void onCreate(HWND window) {
  useDpi(windowDpi(window));
  appState.mapView = std::make_unique<MapView>();
  appState.toolbar = createToolbar(window, appState.instance);
  if (!appState.toolbar) return;
  // The menu resource already greys these items; the buttons are created enabled.
  for (int id : {cmd::ChatWindow, cmd::Play, cmd::Pause, cmd::Forward, cmd::NextSession})
    appState.toolbar->disableButton(id);
}

// The main window moved to a screen of another DPI, or the screen's changed: the program takes the
// new DPI, so the fixed-pitch font, the toolbar and the windows sized from the font follow, and
// the main window takes the size the system suggests.
void onDpiChanged(HWND window, UINT dpi, const RECT* suggested) {
  if (useDpi(dpi)) {
    if (appState.toolbar) appState.toolbar->rescale(appState.instance);
    if (MapView* view = appState.mapView.get()) {
      forgetMapFont(view->changes);
      view->layerStale = true;
    }
    const struct {
      HWND window;
      int columns, rows;
    } textWindows[] = {{appState.standingsWindow, kStandingsColumns, kStandingsRows},
                       {appState.chatWindow, ChatLines::kColumns, ChatLines::kRows},
                       {resultsWindow(), kResultsColumns, kResultsRows}};
    for (const auto& text : textWindows) {
      if (!text.window) continue;
      fitWindowToText(text.window, text.columns, text.rows);
      InvalidateRect(text.window, nullptr, FALSE);
    }
  }
  if (suggested)
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, FALSE);
}

void onDestroy() {
  closeSourcesAfterStep(appState);  // a step whose message box went with the window ends first
  appState.mapView.reset();
  PostQuitMessage(0);
}

// The map transform of the race source follows the map area; a minimised window keeps it, so the
// map comes back unchanged. The toolbar lays itself out from the same message, minimised or not.
void onSize(WPARAM sizeType, LPARAM size) {
  if (sizeType != SIZE_MINIMIZED) {
    const int32_t width = LOWORD(size);
    const int32_t height = int32_t(HIWORD(size)) - toolbarHeight();
    fitRaceSource(width, height);
  }
  if (appState.toolbar) appState.toolbar->resize(sizeType, size);
}

// The race source's overlay: track map, car markers and its text line. With no source the map
// area stays plain.
void drawRaceSource(Surface& surface) { drawSourceOverlay(appState, surface); }
// The same in two layers: the track outline, kept in the map view's track layer, and what is drawn
// over it at every paint.
void drawRaceSourceTrack(Surface& surface) { drawSourceTrack(appState, surface); }
void drawRaceSourceOverTrack(Surface& surface) { drawSourceOverTrack(appState, surface); }

// The part of the map area to repaint, in map-area coordinates, into `region`: the paint device's
// own visible region (screen coordinates), which BeginPaint has limited to the invalid part. Read
// from the device, it costs no further request to the window system. False: repaint all of it.
bool mapUpdateRegion(HDC paintDc, HRGN region) {
  constexpr INT kSystemRegion = 4;  // SYSRGN
  POINT origin{};
  if (!region || GetRandomRgn(paintDc, region, kSystemRegion) != 1 || !GetDCOrgEx(paintDc, &origin)) return false;
  OffsetRgn(region, -origin.x, -origin.y - toolbarHeight());
  return true;
}

// Draws the map area into the off-screen bitmap and copies it below the toolbar at once. Only the
// part in `view->updateRegion` (map-area coordinates) is drawn and copied when `clipped`: the rest
// of the screen already shows the same picture. The track outline comes from the track layer; only
// the cars and the text line are drawn anew.
void drawMap(HWND window, HDC dc, MapView& view, bool clipped) {
  SetViewportOrgEx(dc, 0, toolbarHeight(), nullptr);
  const RECT area = mapAreaRect(window);
  HDC trackLayer = view.trackLayer(dc, area.right, area.bottom, drawRaceSourceTrack);
  drawBuffered(dc, view.bitmap, area.right, area.bottom, clipped ? view.updateRegion : nullptr, trackLayer,
               trackLayer ? drawRaceSourceOverTrack : drawRaceSource);
  // The window keeps its own device from paint to paint: leave it as BeginPaint and GetDC expect.
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

void onPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (MapView* view = appState.mapView.get()) {
    view->followTrack(currentTrack(appState));
    drawMap(window, dc, *view, mapUpdateRegion(dc, view->updateRegion));
  }
  EndPaint(window, &ps);
}

// Draws the boxes the last step changed at once, as the paint would draw them. Under Wine an
// invalidation and the paint it brings cost seven round trips to the window system; at 36 frames a
// second that is most of the program's time. False: nothing was drawn (the caller invalidates).
bool paintMapNow(HWND window, MapView& view) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  const RECT area = mapAreaRect(window);
  const bool drawn = view.drawChangedBoxes(dc, toolbarHeight(), area.right, area.bottom, drawRaceSourceTrack,
                                           drawRaceSourceOverTrack, drawRaceSource);
  ReleaseDC(window, dc);
  return drawn;
}

}  // namespace

namespace {

// The ink boxes of the outline at `at` (InkBoxes), appended to `boxes`; false when the outline is
// too long within the map area to be covered piece by piece.
bool outlineInk(Track& track, const ViewTransform& at, const RECT& area, std::vector<PixelBox>& boxes) {
  constexpr size_t kInkLimit = 1200;
  // The outline as drawn at that view: the track's own view stands in for the drawing's time.
  const ViewTransform now = track.view;
  track.view = at;
  InkBoxes ink({0, 0, int(area.right), int(area.bottom)}, boxes, kInkLimit);
  drawRaceSourceTrack(ink);
  track.view = now;
  return !ink.overflowed();
}

// The grid of the boxes a camera frame draws: coarse enough that the outline's ink along a line is
// a box or two per row of cells, fine enough that little besides the outline is drawn again.
constexpr int kRideCell = 16;

// The camera's frame drawn over the picture on the screen (MapView::drawRide): possible while the
// screen shows the whole map at a view this one moved from by whole pixels, with no part of the
// window waiting for a paint (a part of an older picture must not be kept). What is drawn again:
// the marks where they were and where they are, the inset, and the outline where it was and where
// it is, box by box along its lines and arcs; where the outline is too long within the map area for
// that (a far zoom), the map area is scrolled on the screen instead and the strips it uncovers are
// drawn. False: nothing could be spared, the caller draws the whole map area.
bool rideMap(HWND window, HDC dc, MapView& view, Track& track, const RECT& area) {
  const ViewTransform now = track.view;
  int64_t dx = 0, dy = 0;
  if (!view.screenWhole || !now.scrolledFrom(view.screenView, dx, dy) || dx <= -area.right || dx >= area.right ||
      dy <= -area.bottom || dy >= area.bottom)
    return false;
  RECT pending;
  if (GetUpdateRect(window, &pending, FALSE)) return false;
  PixelBox extra[4];
  int n = 0;
  OverviewInset was, is;
  const bool hadInset = overviewInset(view.screenView, int(currentDpi()), was);
  const bool hasInset = overviewInset(now, int(currentDpi()), is);
  // At a high zoom the visible part moves by a fraction of an inset pixel a frame: the inset then
  // stays as it is on the screen, drawn again only under the outline's and the marks' boxes.
  const bool insetStill = sameInsetPicture(view.screenView, now, int(currentDpi()));
  view.ink.clear();
  if (outlineInk(track, view.screenView, area, view.ink) && outlineInk(track, now, area, view.ink)) {
    if (hadInset && !insetStill) extra[n++] = was.frame;
    if (hasInset && !insetStill) extra[n++] = is.frame;
    if (!rideMapChanges(window, view.changes, drawRaceSourceOverTrack, 0, 0, extra, n)) return false;
    // Not merged as the marks are, which would make the boxes along a line the box around it: the
    // cells of a coarse grid that they touch cover them in far fewer pieces.
    view.changes.changed.insert(view.changes.changed.end(), view.ink.begin(), view.ink.end());
    coverWithCells(view.changes.changed, {0, 0, int(area.right), int(area.bottom)}, kRideCell, view.cells);
    return view.drawRide(dc, toolbarHeight(), area.right, area.bottom, 0, 0, drawRaceSourceTrack,
                         drawRaceSourceOverTrack, insetStill);
  }
  // Scrolled: besides the moved and new marks, the uncovered strips and the inset where it was
  // and where it is.
  n = MapView::uncoveredStrips(area.right, area.bottom, int(dx), int(dy), extra);
  if (hadInset)
    extra[n++] = {was.frame.left + int(dx), was.frame.top + int(dy), was.frame.right + int(dx),
                  was.frame.bottom + int(dy)};
  if (hasInset) extra[n++] = is.frame;
  return rideMapChanges(window, view.changes, drawRaceSourceOverTrack, int(dx), int(dy), extra, n) &&
         view.drawRide(dc, toolbarHeight(), area.right, area.bottom, int(dx), int(dy), drawRaceSourceTrack,
                       drawRaceSourceOverTrack);
}

}  // namespace

bool paintMovedMapNow(HWND window) {
  MapView* view = appState.mapView.get();
  if (!view) return false;
  view->followTrack(currentTrack(appState));
  HDC dc = GetDC(window);
  if (!dc) return false;
  Track* track = currentTrack(appState);
  const ViewTransform now = track && track->available() ? track->view : ViewTransform{};
  const RECT area = mapAreaRect(window);
  if (!track || !track->available() || !rideMap(window, dc, *view, *track, area)) {
    drawMap(window, dc, *view, false);
    // The next step compares with this picture, so a camera that stands still repaints only what
    // changed.
    forgetMapChanges(view->changes);
    findMapChanges(window, view->changes, drawRaceSourceOverTrack);
  }
  ReleaseDC(window, dc);
  view->screenView = now;
  view->screenWhole = true;
  return true;
}

namespace {

// The paint covers the whole map area, so the window's own background is never erased. The toolbar
// (when themed) asks its parent to erase behind it with its own device context: that request gets
// the button face colour, or the toolbar would stand on black.
void onEraseBackground(HDC dc) {
  if (!appState.toolbar || WindowFromDC(dc) != appState.toolbar->handle) return;
  RECT clip;
  if (GetClipBox(dc, &clip) != ERROR) FillRect(dc, &clip, GetSysColorBrush(COLOR_BTNFACE));
}

// Every 10 ms: the source moves on; the map area is redrawn only when it did, and only where.
void onTimer(HWND window) {
  const bool stepped = stepSource(appState);
  recordingTick(window);
  followReplayTimeline();
  // A camera that moved the view has the whole map area drawn again.
  if (cameraAfterStep(window) || !stepped) return;
  // The outline stays while the fit and the track stay (a refit or another track forgets the last
  // step): only what is drawn over it can change from step to step. A live tick always asks for a
  // repaint; an overlay that did not change invalidates nothing.
  MapView* view = appState.mapView.get();
  if (!view) return invalidateMapArea(window, mapAreaRect(window), false);
  view->followTrack(currentTrack(appState));
  switch (findMapChanges(window, view->changes, drawRaceSourceOverTrack)) {
    case MapChange::None:
      break;
    case MapChange::Boxes:
      if (paintMapNow(window, *view)) break;
      if (HRGN region = changedRegion(view->changes)) {
        InvalidateRgn(window, region, FALSE);
        break;
      }
      [[fallthrough]];
    case MapChange::All:
      invalidateMapArea(window, mapAreaRect(window), false);
      break;
  }
}

// ---- commands ----

void setTopmost(HWND window, bool topmost) {
  if (window) SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Each SetWindowPos also activates its window, so the order decides which one ends up in front:
// the main window when switching on, the standings window when switching off.
void toggleAlwaysOnTopCommand(HWND window) {
  if (appState.alwaysOnTop) {
    checkMenuCommand(window, kViewMenu, cmd::AlwaysOnTop, false);
    setTopmost(window, false);
    setTopmost(appState.chatWindow, false);
    setTopmost(resultsWindow(), false);
    setTopmost(sectorsWindow(), false);
    setTopmost(appState.standingsWindow, false);
  } else {
    checkMenuCommand(window, kViewMenu, cmd::AlwaysOnTop, true);
    setTopmost(resultsWindow(), true);
    setTopmost(sectorsWindow(), true);
    setTopmost(appState.standingsWindow, true);
    setTopmost(appState.chatWindow, true);
    setTopmost(window, true);
  }
  toggleAlwaysOnTop(appState.registry, appState);
}

// Commands that replace the race source. Refused while a step of the source is under way (a command
// posted to the window while the step's message box is open), which would delete the source under it.
bool replacesRaceSource(int id) {
  return id == cmd::LoadReplay || id == cmd::ConnectToServer || id == cmd::Serverlist ||
         (id >= cmd::HistoryFirst && id <= cmd::HistoryLast);
}

// Routes a command; false for IDs that are not Kervio's.
bool onCommand(HWND window, int id) {
  if (sourceStepping(appState) && replacesRaceSource(id)) return true;
  switch (id) {
    case cmd::Info:
      runInfoDialog(window);
      return true;
    case cmd::Keys:
      runKeysDialog(window);
      return true;
    case cmd::Exit:
      DestroyWindow(window);
      return true;
    case cmd::PathToZem:
      chooseZemFolder(window);
      return true;
    case cmd::AlwaysOnTop:
      toggleAlwaysOnTopCommand(window);
      return true;
    case cmd::OnlineDelay:
      runOnlineDelayDialog(window);
      return true;
    case cmd::Website:
      openUserGuide(window);
      return true;
    case cmd::Standings:
      openStandingsWindow(appState.instance);
      if (appState.alwaysOnTop) setTopmost(appState.standingsWindow, true);
      return true;
    case cmd::ExportResults:
      exportResultsCommand(window);
      return true;
    case cmd::ResultsWindow:
      openResultsWindow(appState.instance);
      if (appState.alwaysOnTop) setTopmost(resultsWindow(), true);
      return true;
    case cmd::SectorsWindow:
      openSectorsWindow(appState.instance);
      if (appState.alwaysOnTop) setTopmost(sectorsWindow(), true);
      return true;
    case cmd::CameraFollows:
      toggleCameraCommand(window);
      return true;
    case cmd::RecordRace:
      recordRaceCommand(window);
      return true;
    case cmd::RecordEveryRace:
      recordEveryRaceCommand(window);
      return true;
    case cmd::LoadReplay:
      loadReplayCommand(window);
      return true;
    case cmd::Play:
    case cmd::Pause:
    case cmd::Forward:
    case cmd::NextSession:
      runReplayCommand(appState, id);
      return true;
    case cmd::ConnectToServer:
      connectToServerCommand(window);
      return true;
    case cmd::ChatWindow:
      openChatWindow(appState.instance);
      if (appState.alwaysOnTop) setTopmost(appState.chatWindow, true);
      return true;
    case cmd::Serverlist:
      serverListCommand(window);
      return true;
    case cmd::ListServer:
      runListServerAddressDialog(window);
      return true;
  }
  if (id < cmd::HistoryFirst || id > cmd::HistoryLast) return false;
  connectToHistoryServerCommand(window, id);
  return true;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  trackWindowPlace(window, RememberedWindow::Main, message);
  switch (message) {
    case WM_CREATE:
      onCreate(window);
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    case WM_SIZE:
      onSize(wParam, lParam);
      return 0;
    case WM_PAINT:
      onPaint(window);
      return 0;
    case WM_ERASEBKGND:
      onEraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_COMMAND:
      if (onCommand(window, LOWORD(wParam))) return 0;
      break;
    case WM_NOTIFY:
      if (toolbarTooltip(window, reinterpret_cast<NMHDR*>(lParam))) return 0;
      break;
    case WM_TIMER:
      onTimer(window);
      return 0;
    case WM_KEYDOWN:
      if (timelineKey(window, wParam) || followEscapeKey(wParam) || mapViewKey(window, wParam)) return 0;
      break;
    case WM_MOUSEWHEEL:
      mapWheel(window, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      mapButtonDown(window, lParam);
      return 0;
    case WM_MOUSEMOVE:
      mapMouseMove(window, lParam);
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      mapButtonUp(window);
      return 0;
    case WM_LBUTTONDBLCLK:
      mapDoubleClick(window, lParam);
      return 0;
    case WM_SETCURSOR:
      if (mapSetCursor(window, lParam)) return TRUE;
      break;
    case WM_HSCROLL:
      timelineScroll(window, wParam);
      return 0;
    case WM_DPICHANGED:
      onDpiChanged(window, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      // The track layer holds the old window colour and ink.
      if (appState.mapView) appState.mapView->layerStale = true;
      systemColoursChanged(wParam, lParam);
      break;
    case WM_DROPFILES:
      if (sourceStepping(appState)) DragFinish(reinterpret_cast<HDROP>(wParam));  // as a refused command
      else openDroppedReplay(window, reinterpret_cast<HDROP>(wParam));
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerMainWindowClass(HINSTANCE instance) {
  // CS_OWNDC: the timer draws the map through the window's own device as it was left. A device
  // from the shared cache is reset to the default font each time, which under Wine reads the X
  // resources for font smoothing again (files opened, dozens of times a second during playback).
  // CS_DBLCLKS: a double click on the map gives back the fitted view.
  return registerWindowClass(instance, appState.mainWindowClass, mainWindowProc, MAKEINTRESOURCEA(IDR_MAIN_MENU),
                             CS_OWNDC | CS_DBLCLKS);
}

RECT mapAreaRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  r.bottom -= toolbarHeight();
  return r;
}

void invalidateMapArea(HWND window, RECT area, bool erase) {
  area.top += toolbarHeight();
  area.bottom += toolbarHeight();
  InvalidateRect(window, &area, erase ? TRUE : FALSE);
}

void setWindowTitles(const char* name) {
  makeTitleSuffix(appState.titleSuffix, name);
  WindowTitles titles;
  composeWindowTitles(appState.appTitle, appState.titleSuffix, titles);
  if (appState.mainWindow) setWindowTitleUtf8(appState.mainWindow, titles.main);
  if (appState.chatWindow) setWindowTitleUtf8(appState.chatWindow, titles.chat);
  if (appState.standingsWindow) setWindowTitleUtf8(appState.standingsWindow, titles.standings);
}
