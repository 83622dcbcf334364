/*
 * Runs the info and keys dialogs modally through one procedure, which closes either dialog on OK
 * or Cancel and returns that button's ID as the dialog's result.
 */
#include "app/win32/app_state.h"
#include "app/win32/dialogs.h"
#include "resource.h"

namespace {

INT_PTR CALLBACK infoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // TRUE lets the system set the keyboard focus.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

INT_PTR runInfoDialog(HWND owner) {
  return DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_INFO), owner, infoProc, 0);
}

INT_PTR runKeysDialog(HWND owner) {
  return DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_KEYS), owner, infoProc, 0);
}
