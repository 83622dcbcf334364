/*
 * Implements Settings over one registry key under the current user. openForReading and
 * openForWriting open an existing key with query or set rights, while createForWriting creates the
 * key when it is missing. Each returns a RegistryKey that owns the HKEY and closes it when
 * released. Byte values pass through the ANSI calls unchanged, and text values pass through the
 * wide calls and are converted from and to UTF-8 here.
 */
#include "platform/win32/registry_settings.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/wide.h"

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
    // n carries the capacity in and the value's length out, and is reported even on MoreData, as
    // ReadStatus requires.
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

  // The registry keeps texts in UTF-16: read through the wide call, so no character is lost to the
  // ANSI code page, and handed on in UTF-8.
  ReadStatus readText(const char* name, uint32_t& type, char* buffer, uint32_t& size, uint32_t& units) override {
    std::wstring wideName;
    if (!toWide(name, wideName)) return ReadStatus::Failed;
    DWORD t = REG_NONE;
    DWORD n = 0;
    // With a null buffer, this first call only asks for the value's length in bytes.
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &t, nullptr, &n) != ERROR_SUCCESS) return ReadStatus::Failed;
    std::vector<BYTE> bytes(n + sizeof(wchar_t));
    DWORD got = n;
    // A value that grew between the two calls fails instead of being cut.
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &t, bytes.data(), &got) != ERROR_SUCCESS || got > n)
      return ReadStatus::Failed;  // changed between the two calls
    type = t;
    std::string text;
    if (t == REG_SZ || t == REG_EXPAND_SZ) {
      // Bytes are halved into units, and an odd last byte is dropped. A value stored with its
      // terminator counts it: "ab" as writeText stores it is 6 bytes, so count is 3.
      const size_t count = got / sizeof(wchar_t);
      std::wstring wide(count, L'\0');
      std::memcpy(wide.data(), bytes.data(), count * sizeof(wchar_t));
      if (!toUtf8(wide.c_str(), count, text)) return ReadStatus::Failed;
      units = static_cast<uint32_t>(count);
    } else {
      text.assign(reinterpret_cast<const char*>(bytes.data()), got);
      units = got;
    }
    // size returns the UTF-8 length whether it fits or not; on MoreData the buffer is left
    // untouched.
    const uint32_t capacity = size;
    size = static_cast<uint32_t>(text.size());
    if (text.size() > capacity) return ReadStatus::MoreData;
    std::memcpy(buffer, text.data(), text.size());
    return ReadStatus::Ok;
  }

  bool writeText(const char* name, const char* text) override {
    std::wstring wideName;
    std::wstring wideText;
    if (!toWide(name, wideName) || !toWide(text, wideText)) return false;
    // The length is given in bytes with the terminator: "ab" gives (2 + 1) * 2 = 6.
    const DWORD bytes = static_cast<DWORD>((wideText.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideText.c_str()), bytes) ==
           ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

std::unique_ptr<SettingsKey> openKey(REGSAM rights) {
  HKEY key = nullptr;
  // The open variants fail when the key is absent, and null tells the caller that no settings are
  // available.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, rights, &key) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(key);
}

}  // namespace

std::unique_ptr<SettingsKey> RegistrySettings::openForReading() { return openKey(KEY_QUERY_VALUE); }

std::unique_ptr<SettingsKey> RegistrySettings::openForWriting() { return openKey(KEY_SET_VALUE); }

std::unique_ptr<SettingsKey> RegistrySettings::createForWriting() {
  HKEY key = nullptr;
  // RegCreateKeyExA opens the key if it exists, or creates it as non-volatile.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<RegistryKey>(key);
}
