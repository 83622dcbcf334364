#pragma once
// Settings: the store of the values Kervio keeps under "Software\Kervio" of the current user. The
// interface is shaped like the registry calls the Win32 shell makes (open a key for reading,
// create-or-open or open-existing for writing, read a value with its type into a buffer, write a
// value), so that the logic above it (app/settings.h) decides exactly what the registry sees. The
// registry implementation lives in platform/win32/registry_settings.h; platform/memory_settings.h
// serves the tests.
#include <cstdint>
#include <memory>

// Value types, numbered as the registry numbers them.
namespace settings_type {
constexpr uint32_t None = 0;
constexpr uint32_t String = 1;  // REG_SZ
constexpr uint32_t ExpandString = 2;
constexpr uint32_t Binary = 3;  // REG_BINARY
constexpr uint32_t Dword = 4;   // REG_DWORD
}  // namespace settings_type

enum class ReadStatus {
  Ok,        // the value was copied; size holds its length
  MoreData,  // the value is longer than the buffer; size holds its length, the buffer is undefined
  Failed,    // missing value or any other failure
};

class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // Reads a value: `size` gives the buffer's capacity and returns the value's length in bytes.
  virtual ReadStatus read(const char* name, uint32_t& type, void* buffer, uint32_t& size) = 0;
  virtual bool write(const char* name, uint32_t type, const void* data, uint32_t size) = 0;
  // Reads a text value in UTF-8 whatever form the store keeps it in (the registry: UTF-16), for
  // paths: `size` gives the buffer's capacity in bytes and returns the UTF-8 length; `units`
  // returns the value's length in UTF-16 units (the registry's characters), terminator included.
  // A value of another type is copied as it is, `units` then counting its bytes. A text that is
  // not valid in the store's form fails.
  virtual ReadStatus readText(const char* name, uint32_t& type, char* buffer, uint32_t& size, uint32_t& units) = 0;
  // Writes a UTF-8 text as a text value (REG_SZ) with its terminator, in the store's form.
  virtual bool writeText(const char* name, const char* text) = 0;
};

class Settings {
 public:
  virtual ~Settings() = default;
  // Each returns null when the key cannot be opened or created. The key closes when released.
  virtual std::unique_ptr<SettingsKey> openForReading() = 0;
  virtual std::unique_ptr<SettingsKey> createForWriting() = 0;
  virtual std::unique_ptr<SettingsKey> openForWriting() = 0;
};
