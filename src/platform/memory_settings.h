#pragma once
// An in-memory Settings store with registry behaviour, for tests and fuzz targets. Every operation
// can be told to fail.
#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"

class MemorySettings final : public Settings {
 public:
  struct Value {
    uint32_t type = settings_type::None;
    std::vector<uint8_t> bytes;
  };

  std::unique_ptr<SettingsKey> openForReading() override;
  std::unique_ptr<SettingsKey> createForWriting() override;
  std::unique_ptr<SettingsKey> openForWriting() override;

  void setString(const std::string& name, const std::string& text);  // REG_SZ with terminator
  void setDword(const std::string& name, uint32_t value);
  void setRaw(const std::string& name, uint32_t type, std::vector<uint8_t> bytes);
  const Value* find(const std::string& name) const;

  bool keyExists = false;  // created by createForWriting or by any set* call
  bool failOpen = false;   // openForReading and openForWriting fail
  bool failCreate = false;
  bool failRead = false;
  bool failWrite = false;
  int writes = 0;  // successful writes
  std::map<std::string, Value> values;
};
