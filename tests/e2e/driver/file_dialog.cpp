/*
 * Fills in the system open-file dialog. waitForFileNameEdit polls for the edit control inside the
 * file name combo box. The two choose functions set that edit's text with WM_SETTEXT, read it back
 * to confirm it arrived, and then post IDOK to the dialog. The narrow and wide versions differ
 * only in the calls they use and in how they read the text back.
 */
#include "driver/file_dialog.h"

#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/windows.h"

HWND waitForFileNameEdit(HWND dialog, unsigned timeoutMs) {
  HWND edit = nullptr;
  waitFor(
      [&] {
        // GetDlgItem gives null until the dialog has created the combo box, so the condition fails
        // and the poll tries again.
        HWND combo = GetDlgItem(dialog, kFileNameCombo);
        // Under Wine the box is a ComboBoxEx32 holding a ComboBox holding the Edit.
        edit = combo ? findDescendant(combo, "Edit") : nullptr;
        return edit != nullptr;
      },
      timeoutMs);
  // Null when the timeout passed without finding the edit.
  return edit;
}

bool chooseFileInDialog(HWND dialog, const std::string& path, unsigned timeoutMs) {
  HWND edit = waitForFileNameEdit(dialog, timeoutMs);
  if (!edit) return false;
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG with 3000 ms gives up instead of blocking on a dialog that stopped answering.
  if (!SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                           SMTO_ABORTIFHUNG, 3000, &result))
    return false;
  // Reading the text back proves the box took the whole path before OK is pressed.
  if (windowText(edit) != path) return false;
  return postCommand(dialog, IDOK);
}

bool chooseFileInDialogWide(HWND dialog, const std::wstring& path, unsigned timeoutMs) {
  HWND edit = waitForFileNameEdit(dialog, timeoutMs);
  if (!edit) return false;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 3000,
                           &result))
    return false;
  // WM_GETTEXT copies at most 1023 characters into this buffer, so a longer path fails the
  // comparison below.
  wchar_t typed[1024] = {};
  if (!SendMessageTimeoutW(edit, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(typed), SMTO_ABORTIFHUNG, 3000, &result) ||
      path != typed)
    return false;
  return postCommand(dialog, IDOK);
}
