#pragma once
// Settings: the values Kervio keeps under "Software\Kervio" of the current user. The interface is
// shaped like the registry calls the Win32 shell makes (open a key for reading, create-or-open or
// open-existing for writing, read a value with its type into a buffer, write a value), so that the
// logic above it decides exactly what the registry sees. The registry implementation lives in
// src/platform/win32/registry_settings.h; MemorySettings below serves the tests.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
};

class Settings {
 public:
  virtual ~Settings() = default;
  // Each returns null when the key cannot be opened or created. The key closes when released.
  virtual std::unique_ptr<SettingsKey> openForReading() = 0;
  virtual std::unique_ptr<SettingsKey> createForWriting() = 0;
  virtual std::unique_ptr<SettingsKey> openForWriting() = 0;
};

// An in-memory store with registry behaviour, for tests. Every operation can be told to fail.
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

// The part of the application state that the settings feed (AppState in the Win32 shell).
struct AppSettings {
  static constexpr size_t kZemFolderSize = 500;
  char zemFolder[kZemFolderSize] = {};  // the Zem folder, no trailing backslash; empty: not chosen
  uint32_t alwaysOnTop = 0;
  std::atomic<int32_t> onlineDelayMs{0};  // (seconds - 1) * 1000; read by the live session's thread
};

// Reads "Path2Zem", "onTop" and "OnlineDelay". When the key cannot be opened only the folder is
// emptied; the other two keep what they hold.
void loadSettings(Settings& settings, AppSettings& app);

// Writes a REG_DWORD, creating the key if needed. A failure is ignored: the caller has already
// changed the value in memory.
void writeDwordSetting(Settings& settings, const char* name, uint32_t value);

// The Zem folder choice, around the shell's open-file dialog.
// Before the dialog: appends "\zem.exe" so that the dialog offers that file in the current folder.
// If the folder is too long to take it, the dialog starts on plain "\zem.exe" instead.
void prepareZemFolderPrompt(AppSettings& app);
// Cuts a path at its last backslash (the backslash and what follows go); no backslash: empty.
void cutAtLastBackslash(char* path);
// After the dialog: a cancelled choice restores the settings; a chosen file keeps its folder and
// stores it as "Path2Zem".
void finishZemFolderChoice(Settings& settings, AppSettings& app, bool chosen);

// Online delay: N seconds is slider position N - 1, stored value N, onlineDelayMs (N - 1) * 1000.
constexpr int kDelaySliderMax = 4;
// The slider position that shows onlineDelayMs: the whole seconds, held to the slider's range.
int delaySliderPosition(int32_t onlineDelayMs);
// OK in the online delay dialog with the slider at `position`: for 0..4 sets onlineDelayMs and stores
// "OnlineDelay"; returns whether anything changed.
bool applyDelaySlider(Settings& settings, AppSettings& app, int position);
// onlineDelayMs for a stored "OnlineDelay" value (taken as signed): value * 1000 - 1000, held to
// the 32-bit range instead of wrapping.
int32_t onlineDelayFromStored(int32_t storedSeconds);

// "always on top": flips the flag and stores "onTop"; returns the new flag.
uint32_t toggleAlwaysOnTop(Settings& settings, AppSettings& app);
