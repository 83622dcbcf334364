/*
 * Drives the connect dialog through its three edit fields: openConnectDialog posts the command and
 * waits for a dialog with that title, fillConnectDialog sets address, port and password in that
 * order and posts OK, and connectThroughDialog chains both and then waits for the dialog to close.
 * Each step stops at the first failure and, when given a failure string, writes the reason there.
 */
#include "driver/connect_dialog.h"

#include "driver/windows.h"

namespace {

// Sends the text with a 3 s timeout that gives up on a hung window, then reads it back, so a field
// counts as set only when the edit holds exactly `text`.
bool setField(HWND dialog, int id, const std::string& text) {
  HWND edit = GetDlgItem(dialog, id);
  DWORD_PTR ignored = 0;
  return edit &&
         SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 3000,
                             &ignored) &&
         windowText(edit) == text;
}

void fail(std::string* failure, const std::string& why) {
  if (failure) *failure = why;
}

}  // namespace

HWND openConnectDialog(DWORD processId, HWND mainWindow, int commandId, unsigned timeoutMs) {
  if (!postCommand(mainWindow, commandId)) return nullptr;
  return waitForDialog(processId, kConnectDialogTitle, timeoutMs);
}

bool fillConnectDialog(HWND dialog, const std::string& address, const std::string& port, const std::string& password,
                       std::string* failure) {
  const struct {
    int id;
    const std::string& text;
  } fields[] = {{kAddressEdit, address}, {kPortEdit, port}, {kPasswordEdit, password}};
  // The first field that cannot be set ends the loop; the ones after it keep their old text.
  for (const auto& field : fields)
    if (!setField(dialog, field.id, field.text)) {
      fail(failure, "cannot fill field " + std::to_string(field.id) + " of the connect dialog:\n" +
                        describeWindowTree(dialog));
      return false;
    }
  // Posted, not sent, so this returns before the program handles OK; connectThroughDialog then
  // waits for the dialog to go.
  if (!postCommand(dialog, IDOK)) {
    fail(failure, "cannot press OK in the connect dialog");
    return false;
  }
  return true;
}

bool connectThroughDialog(DWORD processId, HWND mainWindow, int commandId, const std::string& address,
                          const std::string& port, const std::string& password, unsigned timeoutMs,
                          std::string* failure) {
  HWND dialog = openConnectDialog(processId, mainWindow, commandId, timeoutMs);
  if (!dialog) {
    fail(failure, "no dialog \"" + std::string(kConnectDialogTitle) + "\" after command " + std::to_string(commandId));
    return false;
  }
  if (!fillConnectDialog(dialog, address, port, password, failure)) return false;
  if (!waitForWindowGone(dialog, timeoutMs)) {
    fail(failure, "the connect dialog stays after OK");
    return false;
  }
  return true;
}
