#pragma once
// The settings that server discovery keeps under "Software\Kervio", and the two ways it reads them:
// a text into a fixed buffer and a 4-byte number.
#include <cstddef>
#include <cstdint>

#include "platform/settings_store.h"

namespace discovery_key {
constexpr const char* kIpAddress = "IPaddress";
constexpr const char* kPortNumber = "Portnumber";
constexpr const char* kServerHistory = "ServerHistory";
constexpr const char* kListServer = "ListServer";
constexpr const char* kListPort = "ListPort";
}  // namespace discovery_key

// Reads a value of any type into `out` as text of at most capacity - 1 characters, always
// terminated; the text ends at its first zero byte. False (out unchanged) when the value is missing
// or longer than `capacity` bytes. `type` receives the value's type.
bool readSettingText(SettingsKey& key, const char* name, char* out, size_t capacity, uint32_t* type = nullptr);

// Reads a value of any type as a 4-byte little-endian number; a shorter value gives the low bytes.
// False (out unchanged) when the value is missing or longer than 4 bytes.
bool readSettingNumber(SettingsKey& key, const char* name, uint32_t& out);

// Writes text as REG_SZ with its terminator, or a REG_DWORD; failures are ignored.
void writeSettingText(SettingsKey& key, const char* name, const char* text);
void writeSettingNumber(SettingsKey& key, const char* name, uint32_t value);
