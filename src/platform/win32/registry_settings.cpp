#include "platform/win32/registry_settings.h"

#include <windows.h>

namespace {

constexpr const char* kKeyPath = "Software\\Kervio";

class RegistryKey final : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  ReadStatus read(const char* name, uint32_t& type, void* buffer, uint32_t& size) override {
    DWORD t = REG_NONE;
    DWORD n = size;
    LONG rc = RegQueryValueExA(key_, name, nullptr, &t, static_cast<BYTE*>(buffer), &n);
    type = t;
    size = n;
    if (rc == ERROR_SUCCESS) return ReadStatus::Ok;
    if (rc == ERROR_MORE_DATA) return ReadStatus::MoreData;
    return ReadStatus::Failed;
  }

  bool write(const char* name, uint32_t type, const void* data, uint32_t size) override {
    return RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

std::unique_ptr<SettingsKey> openKey(REGSAM rights) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, rights, &key) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(key);
}

}  // namespace

std::unique_ptr<SettingsKey> RegistrySettings::openForReading() { return openKey(KEY_QUERY_VALUE); }

std::unique_ptr<SettingsKey> RegistrySettings::openForWriting() { return openKey(KEY_SET_VALUE); }

std::unique_ptr<SettingsKey> RegistrySettings::createForWriting() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<RegistryKey>(key);
}
