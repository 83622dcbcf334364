/*
 * Reads and writes single settings values through an open key: text is copied into the caller's
 * fixed buffer, and numbers are kept as 4 little-endian bytes, so the stored layout does not
 * depend on the host's byte order.
 */
#include "discovery/discovery_settings.h"

#include <cstring>
#include <vector>

#include "platform/byte_reader.h"

bool readSettingText(SettingsKey& key, const char* name, char* out, size_t capacity, uint32_t* type) {
  if (capacity == 0) return false;
  std::vector<char> buffer(capacity);
  uint32_t valueType = settings_type::None;
  uint32_t size = uint32_t(capacity);
  if (key.read(name, valueType, buffer.data(), size) != ReadStatus::Ok || size > capacity) return false;
  size_t n = 0;
  while (n < size && n + 1 < capacity && buffer[n] != 0) ++n;
  std::memcpy(out, buffer.data(), n);
  out[n] = 0;
  if (type) *type = valueType;
  return true;
}

bool readSettingNumber(SettingsKey& key, const char* name, uint32_t& out) {
  uint8_t bytes[4] = {};
  uint32_t type = settings_type::None;
  uint32_t size = sizeof bytes;
  if (key.read(name, type, bytes, size) != ReadStatus::Ok || size > sizeof bytes) return false;
  out = loadLe32(bytes);
  return true;
}

void writeSettingText(SettingsKey& key, const char* name, const char* text) {
  key.write(name, settings_type::String, text, uint32_t(std::strlen(text) + 1));
}

void writeSettingNumber(SettingsKey& key, const char* name, uint32_t value) {
  uint8_t bytes[4];
  storeLe32(bytes, value);
  key.write(name, settings_type::Dword, bytes, sizeof bytes);
}
