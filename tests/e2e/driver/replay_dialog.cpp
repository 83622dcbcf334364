/*
 * Loads a replay the way a user would: it posts the Load Replay command, fills the open-file
 * dialog and waits for the dialog to close. Any step that fails stops the load, and the reason
 * goes to `failure` when one is given.
 */
#include "driver/replay_dialog.h"

#include "driver/file_dialog.h"
#include "driver/kervio_fixture.h"
#include "driver/poll.h"
#include "driver/windows.h"

bool loadReplayThroughDialog(DWORD processId, HWND mainWindow, const std::string& path,
                             unsigned timeoutMs, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    return false;
  };
  if (!postCommand(mainWindow, command::kLoadReplay)) return fail("cannot post Load Replay");
  HWND dialog = waitForDialog(processId, nullptr, timeoutMs);
  if (!dialog) return fail("no open-file dialog after Load Replay");
  if (!chooseFileInDialog(dialog, path, timeoutMs))
    return fail("cannot fill the open-file dialog:\n" + describeWindowTree(dialog));
  if (!waitForWindowGone(dialog, timeoutMs)) return fail("the open-file dialog stays after OK");
  return true;
}

std::string titleForReplay(const std::string& path) {
  // The file name is the part after the last backslash, so "C:\r\a.rpy" gives "Kervio - a.rpy". A
  // path without a backslash is used whole.
  size_t slash = path.find_last_of('\\');
  return "Kervio - " + (slash == std::string::npos ? path : path.substr(slash + 1));
}
