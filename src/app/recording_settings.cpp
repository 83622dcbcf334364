#include "app/recording_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/recording_names.h"
#include "platform/utf.h"

namespace {

// "RecordAll": on for a non-zero number of at most 4 bytes, whatever its type (as "onTop" is read).
bool readRecordAll(SettingsKey& key) {
  uint8_t bytes[4] = {};
  uint32_t type = settings_type::None;
  uint32_t size = sizeof bytes;
  if (key.read("RecordAll", type, bytes, size) != ReadStatus::Ok || size > sizeof bytes) return false;
  return (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
}

// "RecordFolder": a text value that fits the program's paths; anything else is no folder, so the
// folder dialog asks again instead of a cut path naming another folder.
std::string readRecordFolder(SettingsKey& key) {
  char buffer[3 * (kRecordingPathChars - 1) + 1];
  uint32_t type = settings_type::None;
  uint32_t size = sizeof buffer;
  uint32_t units = 0;
  if (key.readText("RecordFolder", type, buffer, size, units) != ReadStatus::Ok || type != settings_type::String ||
      size > sizeof buffer || units > kRecordingPathChars)
    return std::string();
  std::string_view text(buffer, size);
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  std::u16string wide;
  if (!utf8ToUtf16(text, wide) || wide.size() >= kRecordingPathChars) return std::string();
  std::string folder(text);
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();  // "C:\" keeps its backslash
  return folder;
}

}  // namespace

RecordAllSettings loadRecordAllSettings(Settings& settings) {
  RecordAllSettings loaded;
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return loaded;
  loaded.on = readRecordAll(*key);
  loaded.folder = readRecordFolder(*key);
  return loaded;
}

std::string defaultRecordFolder(const char* zemFolder) {
  if (!zemFolder || !zemFolder[0]) return std::string();
  return pathInFolder(zemFolder, "replays");
}

void storeRecordAllSettings(Settings& settings, bool on, const std::string& folder) {
  std::unique_ptr<SettingsKey> key = settings.createForWriting();
  if (!key) return;
  if (!folder.empty()) key->writeText("RecordFolder", folder.c_str());
  const uint8_t bytes[4] = {uint8_t(on ? 1 : 0), 0, 0, 0};
  key->write("RecordAll", settings_type::Dword, bytes, sizeof bytes);
}
