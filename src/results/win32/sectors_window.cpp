#include "results/win32/sectors_window.h"

#include <windowsx.h>

#include <cstdio>

#include "app/followed_driver.h"
#include "app/win32/app_state.h"
#include "app/win32/follow_input.h"
#include "app/win32/win_util.h"
#include "live/live_session.h"
#include "platform/surface.h"
#include "results/sectors_view.h"

namespace {

constexpr const char* kSectorsClass = "Kervio Sectors Window";
constexpr DWORD kSectorsStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size, like the results
// Five times a second the window looks whether the analysis moved on or the source or the followed
// driver changed; it repaints only then.
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchPeriodMs = 200;
constexpr char kNoLaps[] = "no laps";

struct SectorsWindowState {
  HWND window = nullptr;
  OffscreenBitmap bitmap;
  SessionKind session = SessionKind::Race;
  // What the last paint showed.
  const LapAnalysis* shownAnalysis = nullptr;
  const void* shownReplay = nullptr;
  uint32_t shownProgress = 0;
  uint32_t shownRevision = 0;  // a live race's traces grow under the same analysis
  uint32_t shownSlots = 0;
  int shownFollowed = kNoSlot;
  int hoverSample = -1;
  bool registered = false;
};
SectorsWindowState state;

// A live race lists the drivers the server named; a replay every driver it holds.
uint32_t liveShownSlots() {
  if (appState.currentReplay || !appState.currentLive) return 0xFFFFFFFF;
  return appState.currentLive->namedSlots();
}

void drawSectors(Surface& surface) {
  uint32_t progress = 0;
  const LapAnalysis* analysis = currentLapAnalysis(appState, progress);
  state.shownAnalysis = analysis;
  state.shownRevision = analysis != nullptr ? analysis->revision() : 0;
  state.shownSlots = liveShownSlots();
  state.shownReplay = appState.currentReplay.get();
  state.shownProgress = progress;
  state.shownFollowed = followedSlot(appState);
  const DriverSlots* drivers = currentDrivers(appState);
  if (!lapAnalysisStarted(appState) || drivers == nullptr) {
    surface.setTextColour(Rgb{0, 0, 0});
    surface.text(2, 2, kNoLaps);
  } else if (analysis == nullptr) {
    drawSectorsWorking(progress, surface);
  } else {
    const LapPair pair = defaultComparison(*analysis, state.session, state.shownFollowed);
    drawSectorsView(*analysis, *drivers, state.session, pair, surface, state.shownFollowed, state.hoverSample,
                    liveShownSlots());
  }
}

bool pictureOutdated() {
  uint32_t progress = 0;
  const LapAnalysis* analysis = currentLapAnalysis(appState, progress);
  return state.shownAnalysis != analysis || state.shownReplay != appState.currentReplay.get() ||
         (analysis != nullptr && state.shownRevision != analysis->revision()) || state.shownSlots != liveShownSlots() ||
         (analysis == nullptr && state.shownProgress != progress) || state.shownFollowed != followedSlot(appState);
}

void setTitle(HWND window) {
  char title[kTitleSuffixSize + 16];
  if (appState.titleSuffix[0])
    std::snprintf(title, sizeof title, "sectors%s", appState.titleSuffix);
  else
    std::snprintf(title, sizeof title, "sectors window");
  SetWindowTextA(window, title);
}

// The map shows the cross for the hovered sample (or none): only the boxes that changed repaint.
void setHover(HWND window, int sample) {
  if (sample == state.hoverSample) return;
  state.hoverSample = sample;
  uint32_t progress = 0;
  const LapAnalysis* analysis = currentLapAnalysis(appState, progress);
  appState.hoverDistance = analysis != nullptr && sample >= 0 ? analysis->sampleDistance(sample) : -1;
  InvalidateRect(window, nullptr, FALSE);
  invalidateMapPicture();
}

void switchSession(HWND window) {
  state.session = state.session == SessionKind::Race ? SessionKind::Training : SessionKind::Race;
  setHover(window, -1);
  InvalidateRect(window, nullptr, FALSE);
}

// The cross stays where the mouse last was over the chart, so that the map can be looked at; a move
// over the window outside the chart takes it away.
void mouseMoved(HWND window, LPARAM lParam) {
  uint32_t progress = 0;
  const int lineHeight = fixedFontLineHeight(window);
  const ChartBox box = compareChartBox(fixedFontMaxCharWidth(window), lineHeight);
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const bool inChart = y >= box.y && y <= box.y + box.height;
  const int sample = currentLapAnalysis(appState, progress) != nullptr && inChart ? compareSampleAt(box, lineHeight, x) : -1;
  setHover(window, sample);
}

LRESULT CALLBACK sectorsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (state.window == window) {
        KillTimer(window, kWatchTimer);
        setHover(window, -1);
        state.window = nullptr;
        state.bitmap.release();
      }
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) fitWindowToText(window, kSectorsColumns, kSectorsRows);
      return 0;
    case WM_PAINT:
      paintBuffered(window, state.bitmap, drawSectors);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_TIMER:
      if (wParam == kWatchTimer && pictureOutdated()) {
        if (state.shownReplay != appState.currentReplay.get()) state.hoverSample = -1;
        setTitle(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE:
      mouseMoved(window, lParam);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        switchSession(window);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (short(HIWORD(lParam)) < 2 + fixedFontLineHeight(window)) switchSession(window);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND sectorsWindow() { return state.window; }

void openSectorsWindow(HINSTANCE instance) {
  if (raiseOpenWindow(state.window)) return;
  HWND window = createToolWindow(instance, kSectorsClass, sectorsWindowProc, kSectorsStyle, state.registered);
  state.window = window;
  if (!window) return;
  setTitle(window);
  fitWindowToText(window, kSectorsColumns, kSectorsRows);
  SetTimer(window, kWatchTimer, kWatchPeriodMs, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}
