#include <windows.h>

#include <commdlg.h>

#include "app/win32/app_state.h"
#include "app/win32/dialogs.h"

void chooseZemFolder(HWND owner) {
  prepareZemFolderPrompt(appState);
  OPENFILENAMEA dialog{};
  // The structure without the Windows 2000 extension, at this build's pointer size.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = "zem.exe\0zem.exe\0";
  dialog.lpstrFile = appState.zemFolder;
  dialog.nMaxFile = sizeof appState.zemFolder;
  dialog.lpstrTitle = "select path to Zem";
  dialog.Flags = OFN_NOCHANGEDIR;  // the folder browsed to stays free to be removed or unmounted
  bool chosen = GetOpenFileNameA(&dialog) != 0;
  finishZemFolderChoice(appState.registry, appState, chosen);
}
