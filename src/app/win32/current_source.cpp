#include "app/win32/current_source.h"

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"
#include "app/win32/map_view.h"
#include "app/win32/record_commands.h"
#include "app/win32/timeline_bar.h"
#include "live/live_session.h"

namespace {

void forgetMapPicture() {
  if (appState.mapView) appState.mapView->forget();
}

}  // namespace

void closeRaceSources() {
  closeSources(appState);
  forgetMapPicture();
  hideReplayTimeline();
  setWindowTitles(nullptr);
  if (appState.chatWindow) DestroyWindow(appState.chatWindow);
  appState.chatWindow = nullptr;
}

void joinLiveServer(uint32_t ip, uint16_t port, const char* password) {
  // Joining from inside a step's message box would delete the source under that step; the dialogs
  // join once they have ended, when no step is under way.
  if (sourceStepping(appState)) return;
  closeSources(appState);
  forgetMapPicture();
  hideReplayTimeline();
  setWindowTitles(nullptr);
  const LiveEnvironment env{appState.net, appState.clock, appState.host, appState.zemFolder, appState.onlineDelayMs};
  appState.liveServer = {ip, port};
  appState.currentLive = makeLiveSession(env, LiveServer{ip, port, password});
  liveRaceJoined();
  // The chat and standings windows stay open and show the new session from their next paint on.
  appState.host.invalidateChat();
  appState.host.invalidateStandings();
}

void fitRaceSource(int width, int height) {
  fitSourceToMapArea(appState, width, height);
  forgetMapPicture();
}
