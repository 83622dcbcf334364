#include "discovery/win32/link_scheme.h"

#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "discovery/link.h"
#include "discovery/win32/connect_dialog.h"
#include "discovery/win32/dialog_message.h"

namespace {

constexpr DWORD kProgramPathSize = 1000;

void writeValue(const LinkSchemeValue& value) {
  const DWORD size = DWORD(value.data.size() + 1);  // with the terminator
  if (value.createKey) {
    // The key's default value; the call creates the key when it is missing.
    RegSetValueA(HKEY_CLASSES_ROOT, value.key, REG_SZ, value.data.c_str(), size);
    return;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, value.key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, value.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data.c_str()), size);
  RegCloseKey(key);
}

}  // namespace

void registerLinkScheme() {
  char path[kProgramPathSize] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, kProgramPathSize);
  // A cut path would name another file: links would start that one.
  if (length == 0 || length >= kProgramPathSize) return;
  for (const LinkSchemeValue& value : linkSchemeValues(path)) writeValue(value);
}

void handleLinkArgument(HWND mainWindow, const char* commandLine) {
  const LinkAction link = parseLinkArgument(commandLine ? commandLine : "");
  switch (link.kind) {
    case LinkKind::NotALink:
      return;
    case LinkKind::Invalid:
      showDiscoveryMessage(mainWindow, kInvalidLinkMessage);
      return;
    case LinkKind::Connect:
      // At start-up there is no source to close; the server does not enter the history.
      joinLiveServer(link.ip, link.port, link.password);
      return;
    case LinkKind::OpenConnectDialog:
      appState.serverAddress = ServerAddress{link.ip, link.port};
      runConnectDialog(mainWindow);
      return;
  }
}
