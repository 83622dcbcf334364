#include <windows.h>

#include <commdlg.h>

#include <cwchar>
#include <string>

#include "app/win32/app_state.h"
#include "app/win32/dialogs.h"
#include "platform/win32/wide.h"

void chooseZemFolder(HWND owner) {
  prepareZemFolderPrompt(appState);
  // The dialog works in UTF-16, in a buffer of the folder's 500 characters; the prompt always fits.
  wchar_t file[AppSettings::kZemFolderChars] = {};
  std::wstring prompt;
  if (toWide(appState.zemFolder, prompt) && prompt.size() < AppSettings::kZemFolderChars)
    std::wmemcpy(file, prompt.c_str(), prompt.size() + 1);
  OPENFILENAMEW dialog{};
  // The structure without the Windows 2000 extension, at this build's pointer size.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"zem.exe\0zem.exe\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = AppSettings::kZemFolderChars;
  dialog.lpstrTitle = L"select path to Zem";
  dialog.Flags = OFN_NOCHANGEDIR;  // the folder browsed to stays free to be removed or unmounted
  bool chosen = GetOpenFileNameW(&dialog) != 0;
  if (chosen) {
    file[AppSettings::kZemFolderChars - 1] = 0;
    std::string utf8;
    chosen = toUtf8(file, utf8) && setChosenZemFile(appState, utf8.c_str());
  }
  finishZemFolderChoice(appState.registry, appState, chosen);
}
