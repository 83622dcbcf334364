/*
 * Reads and writes values of one key, HKEY_CURRENT_USER\Software\Kervio, through the ANSI or the
 * wide registry calls. The writers go through setValue or its wide twin, which create the key when
 * it is missing and open it only for setting values. The readers use RegGetValue with a type
 * filter and a fixed 1024-element buffer. Each call opens and closes the key itself, so no handle
 * outlives a call.
 */
#include "driver/registry.h"

const char kKervioKey[] = "Software\\Kervio";

bool deleteKervioKey() {
  // A key that is already gone counts as deleted; any other error fails at once.
  LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, kKervioKey);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
  RegDeleteKeyA(HKEY_CURRENT_USER, kKervioKey);
  HKEY key = nullptr;
  // Success is judged by the key no longer opening, so the RegDeleteKey result is not needed.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKervioKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  RegCloseKey(key);
  return false;
}

namespace {
bool setValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKervioKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LSTATUS status = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}
}  // namespace

bool setKervioString(const char* name, const std::string& value) {
  // The size includes the closing zero: "abc" is stored as 4 bytes.
  return setValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool setKervioDword(const char* name, DWORD value) {
  return setValue(name, REG_DWORD, &value, sizeof value);
}

bool readKervioString(const char* name, std::string& value, DWORD* type) {
  char buffer[1024] = {};
  // One byte is held back, so the buffer stays zero-terminated even when a value fills it. A
  // longer value makes the call fail.
  DWORD size = sizeof buffer - 1;
  DWORD valueType = 0;
  // RRF_RT_ANY accepts any type and RRF_NOEXPAND leaves REG_EXPAND_SZ as stored. Whatever the
  // type, `value` stops at the first zero byte.
  if (RegGetValueA(HKEY_CURRENT_USER, kKervioKey, name, RRF_RT_ANY | RRF_NOEXPAND, &valueType,
                   buffer, &size) != ERROR_SUCCESS)
    return false;
  if (type) *type = valueType;
  value.assign(buffer);
  return true;
}

bool readKervioDword(const char* name, DWORD& value) {
  DWORD size = sizeof value;
  return RegGetValueA(HKEY_CURRENT_USER, kKervioKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                      &size) == ERROR_SUCCESS;
}

bool setKervioBinary(const char* name, const std::vector<uint8_t>& bytes) {
  return setValue(name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool readKervioBinary(const char* name, std::vector<uint8_t>& bytes) {
  uint8_t buffer[1024] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueA(HKEY_CURRENT_USER, kKervioKey, name, RRF_RT_REG_BINARY, nullptr, buffer, &size) != ERROR_SUCCESS)
    return false;
  // `size` now holds the number of bytes actually read. A value over 1024 bytes makes the read
  // fail.
  bytes.assign(buffer, buffer + size);
  return true;
}

bool setKervioStringWide(const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kervio", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool readKervioStringWide(const wchar_t* name, std::wstring& value) {
  wchar_t buffer[1024] = {};
  // The size is in bytes and holds back one wchar_t, so the text stays terminated. Only REG_SZ is
  // accepted.
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kervio", name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return false;
  value.assign(buffer);
  return true;
}
