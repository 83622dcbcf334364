/*
 * Opens at most one chat window and draws it. openChatWindow creates the window, stores its handle
 * in appState.chatWindow and sizes it to the ChatLines grid before restoring its remembered place.
 * The window procedure paints through the shared appState.chatBitmap. On destroy it clears the
 * handle and frees the bitmap, so the next open creates a fresh window.
 */
#include "live/win32/chat_window.h"

#include "app/win32/app_state.h"
#include "app/win32/remembered_windows.h"
#include "app/win32/win_util.h"
#include "app/window_titles.h"
#include "live/chat_lines.h"
#include "live/live_session.h"

namespace {

constexpr const char* kChatClass = "Kervio Chat Window";
constexpr DWORD kChatStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size, no maximize
static_assert(kChatStyle == 0x00CA0000);

// The current live session's chat lines, oldest at the top; with no session the window is blank.
void drawCurrentChat(Surface& surface) {
  if (const LiveSession* live = liveSession(appState)) live->drawChatLines(surface);
}

LRESULT CALLBACK chatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs for every message before the switch, so the window's place is tracked whatever message
  // arrives.
  trackWindowPlace(window, RememberedWindow::Chat, message);
  switch (message) {
    case WM_DESTROY:
      // The shared handle and bitmap are cleared only when the window being destroyed is the
      // stored one.
      if (appState.chatWindow == window) {
        appState.chatWindow = nullptr;
        appState.chatBitmap.release();
      }
      break;
    case WM_PAINT:
      paintBuffered(window, appState.chatBitmap, drawCurrentChat);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerChatClass(HINSTANCE instance) { return registerWindowClass(instance, kChatClass, chatWindowProc, nullptr); }

void openChatWindow(HINSTANCE instance) {
  if (appState.chatWindow) {
    ShowWindow(appState.chatWindow, SW_RESTORE);
    SetForegroundWindow(appState.chatWindow);
    return;
  }
  WindowTitles titles;
  composeWindowTitles(appState.appTitle, appState.titleSuffix, titles);
  HWND window = CreateWindowExA(0, kChatClass, titles.chat, kChatStyle, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                                nullptr, instance, nullptr);
  // The handle is stored before the null check, so a failed creation leaves it null and the next
  // open tries again.
  appState.chatWindow = window;
  if (!window) return;
  setWindowTitleUtf8(window, titles.chat);  // a file name outside the ANSI code page
  fitWindowToText(window, ChatLines::kColumns, ChatLines::kRows);
  restoreWindowPlace(window, RememberedWindow::Chat);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}
