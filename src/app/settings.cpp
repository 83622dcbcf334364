#include "app/settings.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "platform/utf.h"

// ---- loading ----

namespace {

// Copies a stored text into `dest` when it fits with its terminator in kZemFolderChars
// characters; the text ends at its first zero byte or at the end of the value, whichever comes
// first. False when it does not fit.
bool copyStoredText(char* dest, size_t capacity, const char* src, size_t length) {
  size_t n = 0;
  while (n < length && src[n] != 0) ++n;
  if (n >= capacity || utf16Length(std::string_view(src, n)) >= AppSettings::kZemFolderChars) return false;
  std::memcpy(dest, src, n);
  dest[n] = 0;
  return true;
}

// "Path2Zem": a text value that fits the folder's 500 characters with its terminator; anything
// else counts as missing. A cut folder would name another folder, and the first-start prompt would
// not come back to fix it. The limit counts characters, so a folder of non-ASCII letters, longer in
// UTF-8, is not refused.
void readZemFolder(SettingsKey& key, AppSettings& app) {
  char buffer[AppSettings::kZemFolderSize];
  uint32_t type = settings_type::None;
  uint32_t size = sizeof buffer;
  uint32_t units = 0;
  if (key.readText("Path2Zem", type, buffer, size, units) != ReadStatus::Ok || type != settings_type::String ||
      size > sizeof buffer || units > AppSettings::kZemFolderChars)
    return;
  if (!copyStoredText(app.zemFolder, sizeof app.zemFolder, buffer, size)) app.zemFolder[0] = 0;
}

// A 4-byte number whatever the value's type. A shorter value supplies the low bytes and the rest
// are zero; a longer one does not fit and counts as missing.
bool readNumber(SettingsKey& key, const char* name, uint32_t& out) {
  uint8_t bytes[4] = {};
  uint32_t type = settings_type::None;
  uint32_t size = sizeof bytes;
  if (key.read(name, type, bytes, size) != ReadStatus::Ok) return false;
  out = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  return true;
}

}  // namespace

int32_t onlineDelayFromStored(int32_t storedSeconds) {
  int64_t ms = int64_t(storedSeconds) * 1000 - 1000;
  if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (ms < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(ms);
}

void loadSettings(Settings& settings, AppSettings& app) {
  app.zemFolder[0] = 0;
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return;

  readZemFolder(*key, app);

  app.alwaysOnTop = 0;
  uint32_t onTop = 0;
  if (readNumber(*key, "onTop", onTop)) app.alwaysOnTop = onTop;

  app.onlineDelayMs.exchange(1000);
  uint32_t seconds = 0;
  if (readNumber(*key, "OnlineDelay", seconds)) app.onlineDelayMs.exchange(onlineDelayFromStored(int32_t(seconds)));
}

// ---- writing ----

void writeDwordSetting(Settings& settings, const char* name, uint32_t value) {
  std::unique_ptr<SettingsKey> key = settings.createForWriting();
  if (!key) return;
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  key->write(name, settings_type::Dword, bytes, sizeof bytes);
}

// ---- Zem folder ----

void prepareZemFolderPrompt(AppSettings& app) {
  static constexpr char kSuffix[] = "\\zem.exe";
  size_t length = strnlen(app.zemFolder, sizeof app.zemFolder);
  if (length >= sizeof app.zemFolder || length + sizeof kSuffix > sizeof app.zemFolder ||
      utf16Length(std::string_view(app.zemFolder, length)) + sizeof kSuffix > AppSettings::kZemFolderChars)
    length = 0;
  std::memcpy(app.zemFolder + length, kSuffix, sizeof kSuffix);
}

void cutAtLastBackslash(char* path) {
  char* last = std::strrchr(path, '\\');
  if (last) *last = 0;
  else path[0] = 0;
}

bool setChosenZemFile(AppSettings& app, const char* utf8Path) {
  const size_t length = std::strlen(utf8Path);
  if (length >= sizeof app.zemFolder || utf16Length(std::string_view(utf8Path, length)) >= AppSettings::kZemFolderChars)
    return false;
  std::memcpy(app.zemFolder, utf8Path, length + 1);
  return true;
}

void finishZemFolderChoice(Settings& settings, AppSettings& app, bool chosen) {
  if (!chosen) {
    loadSettings(settings, app);
    return;
  }
  app.zemFolder[sizeof app.zemFolder - 1] = 0;  // the dialog wrote into the buffer
  cutAtLastBackslash(app.zemFolder);
  std::unique_ptr<SettingsKey> key = settings.createForWriting();
  if (!key) return;
  key->writeText("Path2Zem", app.zemFolder);
}

// ---- online delay and always on top ----

int delaySliderPosition(int32_t onlineDelayMs) {
  int32_t seconds = onlineDelayMs / 1000;
  if (seconds < 0) return 0;
  if (seconds > kDelaySliderMax) return kDelaySliderMax;
  return int(seconds);
}

bool applyDelaySlider(Settings& settings, AppSettings& app, int position) {
  if (position < 0 || position > kDelaySliderMax) return false;
  app.onlineDelayMs.exchange(position * 1000);
  writeDwordSetting(settings, "OnlineDelay", uint32_t(position + 1));
  return true;
}

uint32_t toggleAlwaysOnTop(Settings& settings, AppSettings& app) {
  app.alwaysOnTop = app.alwaysOnTop ? 0 : 1;
  writeDwordSetting(settings, "onTop", app.alwaysOnTop);
  return app.alwaysOnTop;
}
