#include "app/win32/user_guide.h"

#include <shellapi.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/win32/app_state.h"

void openUserGuide(HWND window) {
  // The program's own path, however long (a path may exceed MAX_PATH).
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (n == 0) {
      exe.clear();
      break;
    }
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    if (exe.size() >= 32768) {
      exe.clear();
      break;
    }
    exe.resize(exe.size() * 2);
  }
  std::filesystem::path guide(exe);
  guide.replace_filename(kUserGuideFile);
  std::error_code error;
  if (exe.empty() || !std::filesystem::is_regular_file(guide, error)) {
    appState.host.showMessage(kUserGuideMissing);
    return;
  }
  // As a web address would be opened: the verb "open", no parameters, no folder, maximised.
  ShellExecuteW(window, L"open", guide.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}
