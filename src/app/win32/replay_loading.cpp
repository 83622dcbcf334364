#include "app/win32/replay_loading.h"

#include <commdlg.h>

#include <new>

#include "app/dropped_path.h"
#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "app/win32/main_window.h"
#include "app/win32/timeline_bar.h"
#include "app/window_titles.h"
#include "replay/replay_player.h"

namespace {

constexpr const char kCouldNotLoad[] = "could not load replay or track";
constexpr DWORD kPathSize = 500;

// Makes the replay player for `path` the current replay; null when it cannot be allocated.
ReplayPlayer* constructReplay(const char* path) {
  appState.currentReplay.reset(new (std::nothrow)
                                   ReplayPlayer(path, appState.zemFolder, appState.host, appState.clock));
  return appState.currentReplay.get();
}

// The previous source is gone already: the map area shows it no longer, and the user is told.
void reportLoadFailure(HWND mainWindow) {
  invalidateMapArea(mainWindow, mapAreaRect(mainWindow), true);
  appState.host.showMessage(kCouldNotLoad);
}

// The player is kept only with its track: then the map is fitted to the map area and the titles
// name the file. Otherwise it goes again and the user is told.
void keepOrDiscardReplay(HWND mainWindow, const char* path) {
  ReplayPlayer* replay = appState.currentReplay.get();
  if (!replay) return;
  if (!replay->track) {
    appState.currentReplay.reset();
    reportLoadFailure(mainWindow);
    return;
  }
  computeReplayResults(appState);  // without memory for them the replay still plays, with no results
  startReplayLapAnalysis(appState, path);  // read again on a thread of its own; the replay plays meanwhile
  const RECT area = mapAreaRect(mainWindow);
  fitRaceSource(area.right, area.bottom);
  invalidateMapArea(mainWindow, area, true);
  setWindowTitles(fileNameOfPath(path));
  showReplayTimeline();
}

}  // namespace

void loadReplayCommand(HWND mainWindow) {
  char path[kPathSize] = {};
  OPENFILENAMEA dialog{};
  // The size of the original structure (up to lpTemplateName) for this build's pointer width:
  // the dialog then shows in its classic Explorer form without the places bar.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = mainWindow;
  dialog.lpstrFilter = "Zem Replay files\0*.rpy\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = kPathSize;
  dialog.Flags = OFN_NOCHANGEDIR;  // the folder browsed to stays free to be removed or unmounted
  if (!GetOpenFileNameA(&dialog)) return;

  closeRaceSources();
  if (!constructReplay(path)) return;
  keepOrDiscardReplay(mainWindow, path);
}

void openDroppedReplay(HWND mainWindow, HDROP drop) {
  char path[kPathSize];
  const bool whole = readDroppedPath(
      [](void* d, char* buffer, uint32_t size) -> uint32_t { return DragQueryFileA(HDROP(d), 0, buffer, size); }, drop,
      path, kPathSize);
  DragFinish(drop);
  closeRaceSources();
  // A path that does not fit the buffer is not opened but fails like a replay that cannot be read.
  if (!whole) {
    SetForegroundWindow(mainWindow);
    reportLoadFailure(mainWindow);
    return;
  }
  if (!constructReplay(path)) return;
  SetForegroundWindow(mainWindow);
  keepOrDiscardReplay(mainWindow, path);
}
