// Kervio's entry point: start-up, the first-start folder choice and the message loop.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app/win32/app_state.h"
#include "app/win32/dialogs.h"
#include "app/win32/main_window.h"
#include "app/win32/record_commands.h"
#include "app/win32/remembered_windows.h"
#include "app/win32/win_util.h"
#include "discovery/win32/history_menu.h"
#include "discovery/win32/link_scheme.h"
#include "live/win32/chat_window.h"
#include "platform/host.h"
#include "race/win32/standings_window.h"
#include "resource.h"

namespace {

constexpr UINT_PTR kTimerId = 27;
constexpr UINT kTimerPeriodMs = 10;

// Accelerator keys belong to the main window: they act while it or one of its controls (the
// toolbar) receives the key, and their commands go to the main window.
bool isMainWindowMessage(HWND target) {
  return target && (target == appState.mainWindow || IsChild(appState.mainWindow, target));
}

// COM in a single-threaded apartment on the window thread for the program's whole life: ShellExecute
// ("&Website...") and the common dialogs may run shell extensions that need it.
struct ComApartment {
  ComApartment() : started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (started) CoUninitialize();
  }
  const bool started;
};

int runMessageLoop() {
  HACCEL accelerators = LoadAcceleratorsA(appState.instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (accelerators && isMainWindowMessage(message.hwnd) &&
        TranslateAcceleratorA(appState.mainWindow, accelerators, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return int(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showMode) {
  const ComApartment com;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};  // toolbar, trackbar
  InitCommonControlsEx(&controls);

  LoadStringA(instance, IDS_APP_TITLE, appState.appTitle, sizeof appState.appTitle);
  LoadStringA(instance, IDS_MAIN_WINDOW_CLASS, appState.mainWindowClass, sizeof appState.mainWindowClass);

  appState.instance = instance;
  appState.gdiObjects.setInk(systemInk());
  if (!registerMainWindowClass(instance)) return 0;
  // A chat or standings class that failed to register only means that window cannot open later.
  registerChatClass(instance);
  registerStandingsClass(instance);

  HWND window = CreateWindowExA(0, appState.mainWindowClass, appState.appTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) return 0;
  appState.mainWindow = window;
  const bool maximized = restoreWindowPlace(window, RememberedWindow::Main);
  ShowWindow(window, maximized ? SW_SHOWMAXIMIZED : showMode);
  UpdateWindow(window);

  loadSettings(appState.registry, appState);
  if (!appState.zemFolder[0]) {
    chooseZemFolder(window);
    if (!appState.zemFolder[0]) return 0;  // first start cancelled: end quietly
  }

  buildHistoryMenu(window);
  // The command line has no other use than a link.
  registerLinkScheme();
  handleLinkArgument(window, commandLine);

  if (appState.alwaysOnTop) {
    checkMenuCommand(window, 1, cmd::AlwaysOnTop, true);  // in the "&View" drop-down
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  showRecordEveryRaceSetting(window);

  // The standings and results windows that were open when the program last ran open again (the
  // chat window comes with a live race).
  if (rememberedOpen(RememberedWindow::Standings)) SendMessageA(window, WM_COMMAND, cmd::Standings, 0);
  if (rememberedOpen(RememberedWindow::Results)) SendMessageA(window, WM_COMMAND, cmd::ResultsWindow, 0);

  SetTimer(window, kTimerId, kTimerPeriodMs, nullptr);
  DragAcceptFiles(window, TRUE);
  return runMessageLoop();
}
