#include <windows.h>

#include "app/win32/timeline_bar.h"

#include <commctrl.h>

#include <cstring>

#include "app/timeline_scale.h"
#include "app/win32/app_state.h"
#include "app/win32/dpi.h"
#include "app/win32/main_window.h"
#include "app/win32/map_view.h"
#include "replay/replay_player.h"
#include "resource.h"

namespace {

constexpr int kPlaceWidth = 112;  // "session 2 1:02:03" in the toolbar's font, with room
constexpr int kGap = 8;
constexpr int kMinSliderWidth = 60;
// The thumb leaves this much of the slider's height below it for the tick marks.
constexpr int kTickRoom = 10;
// While playback moves the position, the thumb and the text follow it at most this often.
constexpr uint32_t kFollowEveryMs = 100;

// The slider, its text and what they show, kept from tick to tick so that a step that left the
// position where it was costs nothing.
struct TimelineBar {
  HWND toolbar = nullptr, slider = nullptr, place = nullptr;
  WNDPROC toolbarProc = nullptr, sliderProc = nullptr;
  uint32_t shownPosition = UINT32_MAX;  // the position the text shows
  uint32_t shownAt = 0;                 // tick count when it was shown
  int32_t shownValue = -1;              // the slider value last set (-1: set it again)
  int shownLeft = -1;                   // the thumb's left edge at the last redrawn move
  RECT shownThumb{};                    // where the thumb was drawn at that move
  bool dragging = false;                // the thumb is held: it follows the mouse, not playback
  char text[32] = {};
};

TimelineBar bar;

void drawOverTrack(Surface& surface) { drawSourceOverTrack(appState, surface); }

// The left edge of the thumb at a slider value, along the channel (the same arithmetic as valueAt).
int thumbLeftAt(int32_t value) {
  RECT channel{}, thumb{};
  SendMessageA(bar.slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageA(bar.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int usable = (channel.right - channel.left) - (thumb.right - thumb.left);
  const auto top = static_cast<int32_t>(SendMessageA(bar.slider, TBM_GETRANGEMAX, 0, 0));
  if (usable <= 0 || top <= 0 || value <= 0) return channel.left;
  if (value >= top) return channel.left + usable;
  return channel.left + static_cast<int>(int64_t{value} * usable / top);
}

// Sets the slider's value. A long replay moves the value at every frame but the thumb only every
// few frames: while the thumb stays on its pixel the value is set without a repaint; once it moves,
// the trackbar moves it itself and repaints where it was and where it goes, and the place it was
// last drawn is repainted too, in case the control's own idea of it had drifted by a pixel.
void setSliderValue(int32_t value) {
  const int left = thumbLeftAt(value);
  if (bar.shownValue >= 0 && left == bar.shownLeft) {
    SendMessageA(bar.slider, TBM_SETPOS, FALSE, LPARAM(value));
  } else {
    SendMessageA(bar.slider, TBM_SETPOS, TRUE, LPARAM(value));
    if (bar.shownLeft >= 0) InvalidateRect(bar.slider, &bar.shownThumb, TRUE);
    SendMessageA(bar.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&bar.shownThumb));
    bar.shownLeft = left;
  }
  bar.shownValue = value;
}

// The thumb (unless held) and the text follow the replay's position when it changed.
void showPosition() {
  const ReplayPlayer* replay = appState.currentReplay.get();
  if (!replay || !bar.slider) return;
  const uint32_t position = replay->timelinePosition();
  if (position == bar.shownPosition && (bar.dragging || bar.shownValue >= 0)) return;
  const int32_t value = sliderFromPosition(position, replay->timelineLength());
  // While the mouse holds the slider (a drag about to start included) the thumb is the control's.
  if (!bar.dragging && GetCapture() != bar.slider && value != bar.shownValue) setSliderValue(value);
  if (position == bar.shownPosition) return;
  bar.shownPosition = position;
  bar.shownAt = appState.clock.tickMs();
  char text[sizeof bar.text];
  formatTimelinePlace(position, replay->sessionMarks(), text, sizeof text);
  if (std::strcmp(text, bar.text) != 0) {
    std::memcpy(bar.text, text, sizeof text);
    SetWindowTextA(bar.place, text);
  }
}

// The replay jumped: the map area repaints where the picture changed (the change tracker compares
// with the last picture it saw, before the jump), the standings repaint, the slider follows.
void afterJump(HWND mainWindow) {
  if (appState.mapView) invalidateMapChanges(mainWindow, appState.mapView->changes, drawOverTrack);
  else invalidateMapArea(mainWindow, mapAreaRect(mainWindow), false);
  appState.host.invalidateStandings();
  showPosition();
}

// The slider value under a point of the slider's client area, along its channel.
int32_t valueAt(int x) {
  RECT channel{}, thumb{};
  SendMessageA(bar.slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageA(bar.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int thumbWidth = thumb.right - thumb.left;
  const int usable = (channel.right - channel.left) - thumbWidth;
  const auto top = static_cast<int32_t>(SendMessageA(bar.slider, TBM_GETRANGEMAX, 0, 0));
  if (usable <= 0 || top <= 0) return 0;
  const int offset = x - channel.left - thumbWidth / 2;
  if (offset <= 0) return 0;
  if (offset >= usable) return top;
  return static_cast<int32_t>(int64_t{offset} * top / usable);
}

// The toolbar passes the slider's notifications on to the main window, which handles them.
LRESULT CALLBACK toolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == bar.slider && bar.slider)
    return SendMessageA(GetParent(window), message, wParam, lParam);
  return CallWindowProcA(bar.toolbarProc, window, message, wParam, lParam);
}

// The slider takes no keys of its own: they go to the main window, so that the timeline keys move
// by their seconds wherever the focus is. A click on the channel puts the thumb under the mouse
// (and the replay there) before the control starts dragging it.
LRESULT CALLBACK sliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND mainWindow = GetAncestor(window, GA_ROOT);
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      return SendMessageA(mainWindow, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(window)) break;
      RECT thumb{};
      SendMessageA(window, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (PtInRect(&thumb, at)) break;
      SendMessageA(window, TBM_SETPOS, TRUE, LPARAM(valueAt(at.x)));
      timelineScroll(mainWindow, MAKEWPARAM(TB_THUMBPOSITION, 0));
      break;
    }
  }
  return CallWindowProcA(bar.sliderProc, window, message, wParam, lParam);
}

}  // namespace

bool createTimelineBar(HWND toolbar) {
  HINSTANCE instance = appState.instance;
  bar = TimelineBar{};
  bar.toolbar = toolbar;
  bar.slider = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | TBS_HORZ | TBS_BOTTOM | TBS_FIXEDLENGTH,
                               0,
                               0, 0, 0, toolbar, reinterpret_cast<HMENU>(IDC_TIMELINE_SLIDER), instance, nullptr);
  bar.place = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0,
                              0, toolbar, reinterpret_cast<HMENU>(IDC_TIMELINE_PLACE), instance, nullptr);
  if (!bar.slider || !bar.place) {
    if (bar.slider) DestroyWindow(bar.slider);
    if (bar.place) DestroyWindow(bar.place);
    bar = TimelineBar{};
    return false;
  }
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(bar.slider, WM_SETFONT, font, FALSE);
  SendMessageA(bar.place, WM_SETFONT, font, FALSE);
  bar.toolbarProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&toolbarProc)));
  bar.sliderProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(bar.slider, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&sliderProc)));
  layoutTimelineBar(toolbar);
  return true;
}

namespace {

// The text's width: as made for 96 DPI there; elsewhere scaled, and never narrower than the
// longest text in the font the text shows in (the system's, which need not scale as the program).
int placeWidth() {
  const int scaled = scaledPixels(kPlaceWidth);
  if (currentDpi() == kDefaultDpi) return scaled;
  HDC dc = GetDC(bar.place);
  if (!dc) return scaled;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(bar.place, WM_GETFONT, 0, 0)));
  static const char kLongest[] = "session 88 88:88:88";
  SIZE size{};
  const bool measured = GetTextExtentPoint32A(dc, kLongest, int(sizeof kLongest - 1), &size) != 0;
  SelectObject(dc, old);
  ReleaseDC(bar.place, dc);
  return measured && size.cx + scaledPixels(kGap) > scaled ? size.cx + scaledPixels(kGap) : scaled;
}

}  // namespace

void layoutTimelineBar(HWND toolbar) {
  if (!bar.slider || toolbar != bar.toolbar) return;
  const int width = placeWidth(), gap = scaledPixels(kGap), minSliderWidth = scaledPixels(kMinSliderWidth),
            tickRoom = scaledPixels(kTickRoom);
  RECT client{}, last{};
  GetClientRect(toolbar, &client);
  const auto buttons = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  if (buttons > 0) SendMessageA(toolbar, TB_GETITEMRECT, WPARAM(buttons - 1), reinterpret_cast<LPARAM>(&last));
  const int left = last.right + gap;
  const int height = client.bottom - 2;
  int placeLeft = client.right - width;
  int sliderWidth = placeLeft - gap - left;
  if (sliderWidth < minSliderWidth) {
    sliderWidth = minSliderWidth;
    placeLeft = left + sliderWidth + gap;
  }
  SendMessageA(bar.slider, TBM_SETTHUMBLENGTH, WPARAM(height > 2 * tickRoom ? height - tickRoom : tickRoom), 0);
  MoveWindow(bar.slider, left, 1, sliderWidth, height, TRUE);
  MoveWindow(bar.place, placeLeft, 1, width, height, TRUE);
}

void showReplayTimeline() {
  const ReplayPlayer* replay = appState.currentReplay.get();
  if (!replay || !bar.slider) return hideReplayTimeline();
  const uint32_t length = replay->timelineLength();
  SendMessageA(bar.slider, TBM_CLEARTICS, FALSE, 0);
  SendMessageA(bar.slider, TBM_SETRANGEMIN, FALSE, 0);
  SendMessageA(bar.slider, TBM_SETRANGEMAX, FALSE, LPARAM(sliderMaximum(length)));
  for (uint32_t mark : replay->sessionMarks())
    SendMessageA(bar.slider, TBM_SETTIC, 0, LPARAM(sliderFromPosition(mark, length)));
  bar.shownPosition = UINT32_MAX;
  bar.shownValue = -1;
  bar.shownLeft = -1;
  bar.dragging = false;
  bar.text[0] = '\0';
  EnableWindow(bar.slider, TRUE);
  EnableWindow(bar.place, TRUE);
  showPosition();
  InvalidateRect(bar.slider, nullptr, TRUE);
}

void hideReplayTimeline() {
  if (!bar.slider) return;
  if (GetCapture() == bar.slider) ReleaseCapture();
  EnableWindow(bar.slider, FALSE);
  EnableWindow(bar.place, FALSE);
  SendMessageA(bar.slider, TBM_CLEARTICS, FALSE, 0);
  SendMessageA(bar.slider, TBM_SETRANGEMAX, FALSE, 0);
  SendMessageA(bar.slider, TBM_SETPOS, TRUE, 0);
  InvalidateRect(bar.slider, nullptr, TRUE);
  SetWindowTextA(bar.place, "");
  bar.shownPosition = UINT32_MAX;
  bar.shownValue = -1;
  bar.shownLeft = -1;
  bar.dragging = false;
  bar.text[0] = '\0';
}

void followReplayTimeline() {
  const ReplayPlayer* replay = appState.currentReplay.get();
  if (!replay || !bar.slider || replay->timelinePosition() == bar.shownPosition) return;
  // Playback moves the position at every frame; following it ten times a second looks the same
  // and spares the slider and the text most of their updates.
  if (bar.shownPosition != UINT32_MAX && appState.clock.tickMs() - bar.shownAt < kFollowEveryMs) return;
  showPosition();
}

bool timelineKey(HWND mainWindow, WPARAM key) {
  TimelineMove move;
  switch (key) {
    case VK_LEFT:
      move = TimelineMove::ShortBack;
      break;
    case VK_RIGHT:
      move = TimelineMove::ShortForward;
      break;
    case VK_PRIOR:
      move = TimelineMove::LongBack;
      break;
    case VK_NEXT:
      move = TimelineMove::LongForward;
      break;
    case VK_HOME:
      move = TimelineMove::Start;
      break;
    case VK_END:
      move = TimelineMove::End;
      break;
    default:
      return false;
  }
  if (moveReplay(appState, move)) afterJump(mainWindow);
  return true;
}

void timelineScroll(HWND mainWindow, WPARAM request) {
  const ReplayPlayer* replay = appState.currentReplay.get();
  if (!replay || !bar.slider) return;
  switch (LOWORD(request)) {
    case TB_ENDTRACK:
      bar.dragging = false;
      bar.shownValue = -1;  // the thumb shows the playback again
      showPosition();
      SetFocus(mainWindow);
      return;
    case TB_THUMBTRACK:
      bar.dragging = true;
      break;
    case TB_THUMBPOSITION:
      bar.dragging = false;
      break;
  }
  const auto value = static_cast<int32_t>(SendMessageA(bar.slider, TBM_GETPOS, 0, 0));
  const uint32_t position = positionFromSlider(value, replay->timelineLength());
  // The control has put its thumb there already.
  bar.shownValue = value;
  bar.shownLeft = thumbLeftAt(value);
  SendMessageA(bar.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&bar.shownThumb));
  if (position != replay->timelinePosition() && seekReplay(appState, position)) afterJump(mainWindow);
}
