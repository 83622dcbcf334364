#pragma once
// AppState: the one process-wide state of Kervio. Every field is read and written on the window
// thread, except onlineDelayMs, which the live session's thread reads (hence atomic). Every shell
// file includes this header, so what the state only points to is declared here, not included.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "app/race_sources.h"
#include "app/settings.h"
#include "app/win32/win32_host.h"
#include "app/window_titles.h"
#include "discovery/server_history.h"
#include "platform/win32/gdi_surface.h"
#include "platform/win32/offscreen_bitmap.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/winsock_net.h"

struct MapView;
struct Toolbar;

// An IPv4 address as the standard text parser gives it (network byte order) and a port.
struct ServerAddress {
  uint32_t ip = 0;  // 0: none
  uint16_t port = 0;
};

// zemFolder, alwaysOnTop and onlineDelayMs come from AppSettings; the race-source slots
// currentReplay and currentLive from RaceSources.
struct AppState : AppSettings, RaceSources {
  AppState();
  ~AppState();

  HINSTANCE instance = nullptr;
  char appTitle[100] = {};
  char mainWindowClass[100] = {};
  HWND mainWindow = nullptr;
  std::unique_ptr<Toolbar> toolbar;
  std::unique_ptr<MapView> mapView;  // the main window's map-area painting, made with the window
  HWND chatWindow = nullptr;
  OffscreenBitmap chatBitmap;  // the chat window's, kept between its paints
  HWND standingsWindow = nullptr;
  OffscreenBitmap standingsBitmap;  // the standings window's, kept between its paints
  ServerHistory serverHistory;  // what the history items of the "&Kervio" menu show
  ServerAddress serverAddress;
  ServerAddress liveServer;  // the server that currentLive was joined with
  char titleSuffix[kTitleSuffixSize] = {};

  // The platform ends of the seams that the core is handed.
  RegistrySettings registry;
  Win32Host host;
  Win32Clock clock;
  WinsockNet net;
  GdiObjectCache gdiObjects;  // pens and brushes of every paint
};

extern AppState appState;
