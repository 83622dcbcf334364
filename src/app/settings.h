#pragma once
// What Kervio keeps under "Software\Kervio" and how it reads and writes it: "Path2Zem", "onTop" and
// "OnlineDelay", the Zem folder choice, the online delay and always on top. The store itself is
// the Settings seam (platform/settings_store.h).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/settings_store.h"

// The part of the application state that the settings feed (AppState in the Win32 shell).
struct AppSettings {
  // The folder holds at most 499 characters (UTF-16 units) and its terminator, kept in UTF-8,
  // which takes at most three bytes per unit.
  static constexpr size_t kZemFolderChars = 500;
  static constexpr size_t kZemFolderSize = 3 * (kZemFolderChars - 1) + 1;
  char zemFolder[kZemFolderSize] = {};  // the Zem folder in UTF-8, no trailing backslash; empty: not chosen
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
// Stores a folder chosen in the dialog (UTF-8, at most kZemFolderChars - 1 characters) in place of
// the prompt; false, leaving the prompt, when it does not fit.
bool setChosenZemFile(AppSettings& app, const char* utf8Path);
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
