/*
 * A modal dialog for the online delay: its slider starts at the position of the stored delay, and
 * OK hands the slider's position to applyDelaySlider, while Cancel closes it unchanged.
 */
#include <windows.h>

#include <commctrl.h>

#include "app/win32/app_state.h"
#include "app/win32/dialogs.h"
#include "resource.h"

namespace {

INT_PTR CALLBACK onlineDelayProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND slider = GetDlgItem(dialog, IDC_DELAY_SLIDER);
      SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, kDelaySliderMax));
      SendMessageA(slider, TBM_SETTICFREQ, 1, 0);
      // Page size 1 makes a click beside the thumb, or Page Up/Down, move one position, like the
      // arrow keys.
      SendMessageA(slider, TBM_SETPAGESIZE, 0, 1);
      SendMessageA(slider, TBM_SETPOS, TRUE, delaySliderPosition(appState.onlineDelayMs.load()));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          LRESULT position = SendDlgItemMessageA(dialog, IDC_DELAY_SLIDER, TBM_GETPOS, 0, 0);
          // The slider's position, not milliseconds, goes to applyDelaySlider.
          applyDelaySlider(appState.registry, appState, int(position));
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      // Other commands fall through to FALSE, so the dialog manager handles them.
      break;
  }
  return FALSE;
}

}  // namespace

INT_PTR runOnlineDelayDialog(HWND owner) {
  return DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_ONLINE_DELAY), owner, onlineDelayProc, 0);
}
