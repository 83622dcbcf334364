#include "discovery/win32/link_scheme.h"

#include <cstdio>

#include "app/win32/app_state.h"
#include "app/win32/current_source.h"
#include "discovery/link.h"
#include "discovery/win32/connect_dialog.h"
#include "discovery/win32/dialog_message.h"

namespace {

constexpr DWORD kProgramPathSize = 1000;

// Writes `value` under `root`, its key name put after `prefix` ("" or "Software\\Classes\\").
void writeValue(HKEY root, const char* prefix, const LinkSchemeValue& value) {
  char keyName[128];
  const int length = std::snprintf(keyName, sizeof keyName, "%s%s", prefix, value.key);
  if (length < 0 || size_t(length) >= sizeof keyName) return;
  const DWORD size = DWORD(value.data.size() + 1);  // with the terminator
  if (value.createKey) {
    // The key's default value; the call creates the key when it is missing.
    RegSetValueA(root, keyName, REG_SZ, value.data.c_str(), size);
    return;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, value.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data.c_str()), size);
  RegCloseKey(key);
}

}  // namespace

void registerLinkScheme() {
  char path[kProgramPathSize] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, kProgramPathSize);
  // A cut path would name another file: links would start that one.
  if (length == 0 || length >= kProgramPathSize) return;
  // HKEY_CLASSES_ROOT takes a new key into the machine's classes, which only an administrator may
  // write; the same values in the user's own classes are what Windows reads for that user and need
  // no rights, so links work for a standard user too.
  const std::vector<LinkSchemeValue> values = linkSchemeValues(path);
  for (const LinkSchemeValue& value : values) writeValue(HKEY_CLASSES_ROOT, "", value);
  for (const LinkSchemeValue& value : values) writeValue(HKEY_CURRENT_USER, "Software\\Classes\\", value);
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
