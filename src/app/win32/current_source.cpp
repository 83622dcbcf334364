#include "app/win32/current_source.h"

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"
#include "app/win32/map_view.h"

namespace {

void forgetMapPicture() {
  if (appState.mapView) appState.mapView->forget();
}

}  // namespace

void closeRaceSources() {
  closeSources(appState);
  forgetMapPicture();
  setWindowTitles(nullptr);
  if (appState.chatWindow) DestroyWindow(appState.chatWindow);
  appState.chatWindow = nullptr;
}

void fitRaceSource(int width, int height) {
  fitSourceToMapArea(appState, width, height);
  forgetMapPicture();
}
