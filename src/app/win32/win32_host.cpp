#include "app/win32/win32_host.h"

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"

namespace {

// The drop-down that holds a switchable command: "&View" for the chat window, "&Replay" for the
// replay commands.
int dropDownOf(int commandId) { return commandId == cmd::ChatWindow ? 1 : 2; }

}  // namespace

void Win32Host::enableCommand(int commandId, bool enabled) {
  if (appState.toolbar) {
    if (enabled) appState.toolbar->enableButton(commandId);
    else appState.toolbar->disableButton(commandId);
  }
  if (!appState.mainWindow) return;
  HMENU dropDown = GetSubMenu(GetMenu(appState.mainWindow), dropDownOf(commandId));
  if (dropDown) EnableMenuItem(dropDown, UINT(commandId), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Win32Host::invalidateStandings() {
  if (appState.standingsWindow) InvalidateRect(appState.standingsWindow, nullptr, TRUE);
}

void Win32Host::invalidateChat() {
  if (appState.chatWindow) InvalidateRect(appState.chatWindow, nullptr, TRUE);
}

void Win32Host::showMessage(const char* text) { MessageBoxA(appState.mainWindow, text, "Kervio", MB_ICONEXCLAMATION); }

void Win32Host::setWindowTitles(const char* name) { ::setWindowTitles(name); }
