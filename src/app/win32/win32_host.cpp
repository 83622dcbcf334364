#include "app/win32/win32_host.h"

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"
#include "app/win32/toolbar.h"
#include "app/win32/win_util.h"

namespace {

// The menu that holds a switchable command: the "&View" drop-down for the chat window, "&Replay"
// for the replay commands; any other command is looked up through the whole menu bar.
HMENU menuOf(int commandId) {
  HMENU bar = GetMenu(appState.mainWindow);
  switch (commandId) {
    case cmd::ChatWindow:
      return GetSubMenu(bar, 1);
    case cmd::Play:
    case cmd::Pause:
    case cmd::Forward:
    case cmd::NextSession:
      return GetSubMenu(bar, 2);
  }
  return bar;
}

}  // namespace

void Win32Host::enableCommand(int commandId, bool enabled) {
  if (appState.toolbar) {
    if (enabled) appState.toolbar->enableButton(commandId);
    else appState.toolbar->disableButton(commandId);
  }
  if (!appState.mainWindow) return;
  enableMenuCommand(menuOf(commandId), commandId, enabled);
}

void Win32Host::invalidateStandings() {
  if (appState.standingsWindow) InvalidateRect(appState.standingsWindow, nullptr, TRUE);
}

void Win32Host::invalidateChat() {
  if (appState.chatWindow) InvalidateRect(appState.chatWindow, nullptr, TRUE);
}

void Win32Host::showMessage(const char* text) { MessageBoxA(appState.mainWindow, text, "Kervio", MB_ICONEXCLAMATION); }

void Win32Host::setWindowTitles(const char* name) { ::setWindowTitles(name); }

void Win32Host::setWaitCursor(bool waiting) {
  if (waiting) previousCursor_ = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  else SetCursor(previousCursor_);
}

void Win32Host::invalidateMapArea(bool erase) {
  if (appState.mainWindow) ::invalidateMapArea(appState.mainWindow, mapAreaRect(appState.mainWindow), erase);
}

MapAreaSize Win32Host::mapAreaSize() {
  if (!appState.mainWindow) return {};
  const RECT area = mapAreaRect(appState.mainWindow);
  return {int(area.right - area.left), int(area.bottom - area.top)};
}

// The server history keeps its entries' names; it takes this name when the history is there.
void Win32Host::renameHistoryServer(uint32_t, uint16_t, const char*) {}
