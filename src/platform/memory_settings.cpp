/*
 * Each SettingsKey handed out is a MemoryKey that reads and writes the MemorySettings object's
 * value map directly, so every key opened from one store sees the same values, and each successful
 * write counts in `writes`. Opening for reading or writing needs the key to exist. Creating the
 * key, or calling any set* helper, makes it exist. Each fail* flag makes its operation fail before
 * the map is touched.
 */
#include "platform/memory_settings.h"

#include <cstring>
#include <string_view>

#include "platform/utf.h"

namespace {

class MemoryKey final : public SettingsKey {
 public:
  explicit MemoryKey(MemorySettings& store) : store_(store) {}

  ReadStatus read(const char* name, uint32_t& type, void* buffer, uint32_t& size) override {
    if (store_.failRead) return ReadStatus::Failed;
    const MemorySettings::Value* v = store_.find(name);
    if (!v) return ReadStatus::Failed;
    type = v->type;
    // On entry size is the buffer's capacity; on return it is the value's length in bytes even
    // when MoreData reports the buffer too small, so a caller can grow the buffer and read again.
    // Nothing is copied in that case.
    uint32_t capacity = size;
    size = static_cast<uint32_t>(v->bytes.size());
    if (v->bytes.size() > capacity) return ReadStatus::MoreData;
    if (!v->bytes.empty()) std::memcpy(buffer, v->bytes.data(), v->bytes.size());
    return ReadStatus::Ok;
  }

  bool write(const char* name, uint32_t type, const void* data, uint32_t size) override {
    if (store_.failWrite) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Assignment replaces an existing value of the same name, type and bytes alike.
    store_.values[name] = MemorySettings::Value{type, std::vector<uint8_t>(bytes, bytes + size)};
    ++store_.writes;
    return true;
  }

  // The store keeps texts in their UTF-8 form; their length in units is what UTF-16 would take.
  ReadStatus readText(const char* name, uint32_t& type, char* buffer, uint32_t& size, uint32_t& units) override {
    const ReadStatus status = read(name, type, buffer, size);
    if (status == ReadStatus::Failed) return status;
    // The lookup finds the value here, because read has just found the same name.
    const MemorySettings::Value* v = store_.find(name);
    const bool text = type == settings_type::String || type == settings_type::ExpandString;
    // Strings report their length in UTF-16 units, worked out from the stored UTF-8 bytes, even
    // when read returned MoreData; any other type reports its byte count.
    units = text ? static_cast<uint32_t>(utf16Length(std::string_view(
                       reinterpret_cast<const char*>(v->bytes.data()), v->bytes.size())))
                 : size;
    return status;
  }

  bool writeText(const char* name, const char* text) override {
    // The terminating zero is written with the text, as setString stores it.
    return write(name, settings_type::String, text, static_cast<uint32_t>(std::strlen(text) + 1));
  }

 private:
  MemorySettings& store_;
};

}  // namespace

std::unique_ptr<SettingsKey> MemorySettings::openForReading() {
  if (failOpen || !keyExists) return nullptr;
  return std::make_unique<MemoryKey>(*this);
}

std::unique_ptr<SettingsKey> MemorySettings::createForWriting() {
  if (failCreate) return nullptr;
  keyExists = true;
  return std::make_unique<MemoryKey>(*this);
}

std::unique_ptr<SettingsKey> MemorySettings::openForWriting() {
  if (failOpen || !keyExists) return nullptr;
  return std::make_unique<MemoryKey>(*this);
}

void MemorySettings::setString(const std::string& name, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The terminator is part of the stored bytes, so a read of "ab" returns 3 bytes.
  bytes.push_back(0);
  setRaw(name, settings_type::String, std::move(bytes));
}

void MemorySettings::setDword(const std::string& name, uint32_t value) {
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  setRaw(name, settings_type::Dword,
         {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

void MemorySettings::setRaw(const std::string& name, uint32_t type, std::vector<uint8_t> bytes) {
  keyExists = true;
  values[name] = Value{type, std::move(bytes)};
}

const MemorySettings::Value* MemorySettings::find(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? nullptr : &it->second;
}
