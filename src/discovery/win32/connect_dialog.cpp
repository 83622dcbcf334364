#include "discovery/win32/connect_dialog.h"

#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "discovery/connect_input.h"
#include "discovery/server_history.h"
#include "discovery/win32/history_menu.h"
#include "resource.h"

namespace {

// A port text longer than this cannot be a number the dialog accepts unless it is padded with
// zeros; such a text is refused rather than cut.
constexpr int kPortTextSize = 256;

void showInputError(HWND dialog, const char* message) {
  MessageBoxA(dialog, message, "Kervio", MB_ICONEXCLAMATION);
}

void fillDialog(HWND dialog) {
  char address[kAddressTextSize];
  uint32_t port = 0;
  connectDialogDefaults(appState.registry, appState.serverAddress.ip, appState.serverAddress.port, address, port);
  SetDlgItemTextA(dialog, IDC_ADDRESS, address);
  SetDlgItemInt(dialog, IDC_PORT, port, FALSE);
}

// OK: the fields are checked in order; the first fault is shown and nothing changes. Otherwise the
// current source ends, the server is joined and the address and port become the defaults.
void acceptDialog(HWND dialog) {
  char password[kAddressTextSize] = {};
  char address[kAddressTextSize] = {};
  char portText[kPortTextSize] = {};
  GetDlgItemTextA(dialog, IDC_PASSWORD, password, sizeof password);
  GetDlgItemTextA(dialog, IDC_ADDRESS, address, sizeof address);
  const bool portFits = GetWindowTextLengthA(GetDlgItem(dialog, IDC_PORT)) < kPortTextSize;
  if (portFits) GetDlgItemTextA(dialog, IDC_PORT, portText, sizeof portText);

  ConnectInput input;
  ConnectInputError error = checkConnectInput(address, portText, input);
  if (error == ConnectInputError::None && !portFits) error = ConnectInputError::BadPort;
  if (error != ConnectInputError::None) {
    showInputError(dialog, connectInputMessage(error));
    return;
  }
  joinLiveServer(input.ip, input.port, password);
  storeConnectDefaults(appState.registry, address, input.portNumber);
}

INT_PTR CALLBACK connectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      fillDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          acceptDialog(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The connect flow: the dialog, then the history takes the server of the live session that is
// running now, whether the dialog made it or it ran before.
void connectAndRemember(HWND mainWindow) {
  runConnectDialog(mainWindow);
  if (appState.currentLive) promoteServer(mainWindow, appState.liveServer.ip, appState.liveServer.port);
}

}  // namespace

int runConnectDialog(HWND owner) {
  return int(DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_CONNECT), owner, connectDialogProc, 0));
}

void connectToServerCommand(HWND mainWindow) {
  appState.serverAddress.ip = 0;
  connectAndRemember(mainWindow);
}

bool connectToHistoryServerCommand(HWND mainWindow, int command) {
  ServerHistoryEntry entry;
  if (!historyEntryForCommand(appState.serverHistory, command, entry)) return false;
  appState.serverAddress = {historyEntryIp(entry), historyEntryPort(entry)};
  connectAndRemember(mainWindow);
  return true;
}
