#include "app/win32/win32_host.h"

#include "app/win32/app_state.h"
#include "app/win32/main_window.h"
#include "app/win32/map_view.h"
#include "app/win32/toolbar.h"
#include "app/win32/win_util.h"
#include "app/window_titles.h"
#include "discovery/win32/history_menu.h"
#include "platform/utf.h"

#include <cstring>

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

// A server's name is Windows-1252; the titles are UTF-8. Converted in a fixed buffer: the live tick
// calls this and never allocates.
void Win32Host::setWindowTitles(const char* name) {
  if (!name) {
    ::setWindowTitles(nullptr);
    return;
  }
  char utf8[kTitleSuffixSize];
  size_t length = 0;
  for (const char* c = name; *c; ++c) {
    char bytes[4];
    const size_t n = encodeUtf8(windows1252CodePoint(static_cast<uint8_t>(*c)), bytes);
    if (n >= sizeof utf8 - length) break;  // longer than any title shows
    std::memcpy(utf8 + length, bytes, n);
    length += n;
  }
  utf8[length] = 0;
  ::setWindowTitles(utf8);
}

// The wait cursor stays while the window thread is blocked (a live session connecting): no
// WM_SETCURSOR is handled meanwhile. The cursor it replaced comes back afterwards; a second request
// while waiting keeps that first one.
void Win32Host::setWaitCursor(bool waiting) {
  if (waiting) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    if (!waitCursorShown_) previousCursor_ = previous;
    waitCursorShown_ = true;
  } else if (waitCursorShown_) {
    SetCursor(previousCursor_);
    waitCursorShown_ = false;
  }
}

// Asked for when the source's track changed (a live server named a new one): the map view's track
// layer and its record of the last step show the old track, so both are dropped.
void Win32Host::invalidateMapArea(bool erase) {
  if (appState.mapView) appState.mapView->forget();
  if (appState.mainWindow) ::invalidateMapArea(appState.mainWindow, mapAreaRect(appState.mainWindow), erase);
}

MapAreaSize Win32Host::mapAreaSize() {
  if (!appState.mainWindow) return {};
  const RECT area = mapAreaRect(appState.mainWindow);
  return {int(area.right - area.left), int(area.bottom - area.top)};
}

// The name is stored for the server whether it is in the history or not; its item, if it has one,
// shows the name in full from now on.
void Win32Host::renameHistoryServer(uint32_t ip, uint16_t port, const char* name) {
  ::renameHistoryServer(appState.mainWindow, ip, port, name);
}

bool Win32Host::waitForEvent(Event& event, uint32_t timeoutMs) { return waitAnsweringSentMessages(event, timeoutMs); }
