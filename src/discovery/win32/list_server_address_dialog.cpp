#include <windows.h>

#include "app/win32/app_state.h"
#include "discovery/connect_input.h"
#include "discovery/win32/dialog_message.h"
#include "discovery/win32/list_server_dialogs.h"
#include "resource.h"

namespace {

// The connect dialog's template: its address field holds the host; the password's label and field
// are hidden.
constexpr int kHostEdit = IDC_ADDRESS;
constexpr int kPortEdit = IDC_PORT;

void onInit(HWND dialog) {
  char host[kAddressTextSize];
  uint32_t port = 0;
  listServerDialogDefaults(appState.registry, host, port);
  SetWindowTextA(dialog, "set list server...");
  SetDlgItemTextA(dialog, IDC_ADDRESS_LABEL, "Server:");
  ShowWindow(GetDlgItem(dialog, IDC_PASSWORD_LABEL), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_PASSWORD), SW_HIDE);
  SetDlgItemTextA(dialog, kHostEdit, host);
  SetDlgItemInt(dialog, kPortEdit, port, FALSE);
}

// A field's text when it fits a buffer of kAddressTextSize bytes. A longer port is no number at
// all: cutting it could make one out of its first characters.
bool readField(HWND dialog, int id, char (&text)[kAddressTextSize]) {
  text[0] = 0;
  if (GetWindowTextLengthA(GetDlgItem(dialog, id)) >= int(sizeof text)) return false;
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return true;
}

void onOk(HWND dialog) {
  char host[kAddressTextSize] = {};
  char portText[kAddressTextSize] = {};
  GetDlgItemTextA(dialog, kHostEdit, host, sizeof host);  // at most 49 characters
  const bool portFits = readField(dialog, kPortEdit, portText);
  uint32_t portNumber = 0;
  ListServerInputError error = checkListServerInput(host, portText, portNumber);
  if (error == ListServerInputError::None && !portFits) error = ListServerInputError::BadPort;
  if (error != ListServerInputError::None) showDiscoveryMessage(dialog, listServerInputMessage(error));
  else storeListServerAddress(appState.registry, host, portNumber);
}

INT_PTR CALLBACK listServerAddressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      onInit(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          onOk(dialog);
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

}  // namespace

INT_PTR runListServerAddressDialog(HWND owner) {
  return DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_CONNECT), owner, listServerAddressProc, 0);
}
