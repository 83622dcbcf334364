#pragma once
// AppState: the one process-wide state of Kervio. Every field is read and written on the window
// thread, except onlineDelayMs, which the live session's thread reads (hence atomic).
#include <windows.h>

#include <cstdint>
#include <memory>

#include "app/settings.h"
#include "app/window_titles.h"
#include "app/win32/toolbar.h"
#include "app/win32/win32_host.h"
#include "platform/win32/gdi_surface.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/win32_clock.h"
#include "replay/replay_player.h"

// An IPv4 address as the standard text parser gives it (network byte order) and a port.
struct ServerAddress {
  uint32_t ip = 0;  // 0: none
  uint16_t port = 0;
};

// zemFolder, alwaysOnTop and onlineDelayMs come from AppSettings.
struct AppState : AppSettings {
  HINSTANCE instance = nullptr;
  char appTitle[100] = {};
  char mainWindowClass[100] = {};
  HWND mainWindow = nullptr;
  std::unique_ptr<Toolbar> toolbar;
  HWND chatWindow = nullptr;
  HWND standingsWindow = nullptr;
  std::unique_ptr<ReplayPlayer> currentReplay;
  // currentLive, serverHistory: added with the live session and the server history.
  ServerAddress serverAddress;
  char titleSuffix[kTitleSuffixSize] = {};

  // The platform ends of the seams that the core is handed.
  RegistrySettings registry;
  Win32Host host;
  Win32Clock clock;
  GdiObjectCache gdiObjects;  // pens and brushes of every paint
};

extern AppState appState;
