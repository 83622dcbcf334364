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

// What OK accepted, kept until the dialog has ended.
struct AcceptedServer {
  bool accepted = false;
  ConnectInput input;
  char address[kAddressTextSize] = {};
  char password[kAddressTextSize] = {};
};

// OK: the fields are checked in order; the first fault is shown and nothing changes. Otherwise the
// server is taken for joining once the dialog has ended.
void acceptDialog(HWND dialog, AcceptedServer& server) {
  char portText[kPortTextSize] = {};
  GetDlgItemTextA(dialog, IDC_PASSWORD, server.password, sizeof server.password);
  GetDlgItemTextA(dialog, IDC_ADDRESS, server.address, sizeof server.address);
  const bool portFits = GetWindowTextLengthA(GetDlgItem(dialog, IDC_PORT)) < kPortTextSize;
  if (portFits) GetDlgItemTextA(dialog, IDC_PORT, portText, sizeof portText);

  ConnectInputError error = checkConnectInput(server.address, portText, server.input);
  if (error == ConnectInputError::None && !portFits) error = ConnectInputError::BadPort;
  if (error != ConnectInputError::None) {
    showInputError(dialog, connectInputMessage(error));
    return;
  }
  server.accepted = true;
}

INT_PTR CALLBACK connectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      fillDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          acceptDialog(dialog, *reinterpret_cast<AcceptedServer*>(GetWindowLongPtrA(dialog, DWLP_USER)));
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

// The server is joined only after the dialog has ended: while it is open, the live tick of the
// running session may be showing a message box from inside the timer, and that session must not
// be deleted under it. Once DialogBoxParam returns, every tick it ran has returned too.
int runConnectDialog(HWND owner) {
  AcceptedServer server;
  const INT_PTR result = DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_CONNECT), owner, connectDialogProc,
                                         reinterpret_cast<LPARAM>(&server));
  if (server.accepted) {
    joinLiveServer(server.input.ip, server.input.port, server.password);
    storeConnectDefaults(appState.registry, server.address, server.input.portNumber);
  }
  SecureZeroMemory(server.password, sizeof server.password);
  return int(result);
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
