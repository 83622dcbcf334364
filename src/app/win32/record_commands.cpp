#include "app/win32/record_commands.h"

#include <commdlg.h>
#include <shobjidl.h>

#include <ctime>
#include <cwchar>
#include <string>

#include "app/recording.h"
#include "app/recording_names.h"
#include "app/recording_settings.h"
#include "app/win32/app_state.h"
#include "app/win32/win_util.h"
#include "live/live_session.h"
#include "platform/win32/wide.h"

namespace {

constexpr int kKervioMenu = 0;   // the drop-down that holds "&Record Race..."
constexpr int kOptionsMenu = 3;  // the one that holds "Record every live race"

constexpr char kNoLiveRace[] = "no live race to record";
constexpr char kCannotCreate[] = "could not create the replay file";
constexpr char kNoMemory[] = "not enough memory to record";
constexpr char kWriteFailed[] = "could not write the replay file, the recording has stopped";
constexpr char kFolderFailed[] = "could not record into the folder for live races";

// What the shell keeps of recording between ticks.
struct RecordShell {
  bool itemEnabled = false;  // "&Record Race..." as the menu shows it (the resource greys it)
  bool itemChecked = false;
  bool everyRace = false;    // "Record every live race" is on
  bool joinedRace = false;   // a race was joined and not yet looked at for the option
  bool busy = false;         // a dialog or message of ours is open: ticks under it leave recording alone
};

RecordShell& recordShell() {
  static RecordShell shell;
  return shell;
}

// Holds `busy` while a dialog or message box runs its own message loop.
struct BusyScope {
  BusyScope() { recordShell().busy = true; }
  ~BusyScope() { recordShell().busy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

void showMessage(const char* text) {
  BusyScope busy;
  appState.host.showMessage(text);
}

void syncRecordItem(HWND window) {
  RecordShell& shell = recordShell();
  const bool checked = isRecording(appState);
  const bool enabled = checked || liveSession(appState) != nullptr;
  if (enabled != shell.itemEnabled) {
    enableMenuCommand(GetSubMenu(GetMenu(window), kKervioMenu), cmd::RecordRace, enabled);
    shell.itemEnabled = enabled;
  }
  if (checked != shell.itemChecked) {
    checkMenuCommand(window, kKervioMenu, cmd::RecordRace, checked);
    shell.itemChecked = checked;
  }
}

RecordingDate localDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
}

// The file name suggested for the live race: its server's name (or, before the server named
// itself, none), its track and the local date and time.
std::string suggestedName(const LiveSession& live) {
  return recordingFileName(live.serverName(), live.trackName(), localDate());
}

bool isFolder(const std::string& utf8) {
  std::wstring wide;
  if (!toWide(utf8, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder as it is, or made when it is missing (its parent must be there).
bool ensureFolder(const std::string& utf8) {
  if (isFolder(utf8)) return true;
  std::wstring wide;
  return toWide(utf8, wide) && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

const char* startMessage(RecordStart result) {
  switch (result) {
    case RecordStart::Started:
      return nullptr;
    case RecordStart::NoLiveRace:
      return kNoLiveRace;
    case RecordStart::NoMemory:
      return kNoMemory;
    case RecordStart::FileExists:
    case RecordStart::CannotCreate:
      break;
  }
  return kCannotCreate;
}

// The save dialog for "&Record Race...": the suggested name, in the Zem folder's "replays" folder
// when there is one; false when cancelled. `path` gets the chosen file in UTF-8.
bool askForRecordingFile(HWND window, const std::string& suggested, std::string& path) {
  wchar_t file[kRecordingPathChars] = {};
  std::wstring name;
  if (toWide(suggested, name) && name.size() < kRecordingPathChars) std::wmemcpy(file, name.c_str(), name.size() + 1);
  const std::string replays = defaultRecordFolder(appState.zemFolder);
  std::wstring initialFolder;
  const bool hasReplays = !replays.empty() && isFolder(replays) && toWide(replays, initialFolder);
  OPENFILENAMEW dialog{};
  // The original structure's size, as the other file dialogs use: the classic Explorer form.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = L"Zem Replay files\0*.rpy\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = kRecordingPathChars;
  dialog.lpstrInitialDir = hasReplays ? initialFolder.c_str() : nullptr;
  dialog.lpstrDefExt = L"rpy";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  BusyScope busy;
  if (!GetSaveFileNameW(&dialog)) return false;
  file[kRecordingPathChars - 1] = 0;
  return toUtf8(file, path);
}

// Releases a COM object when it goes.
template <typename T>
struct ComRef {
  T* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
};

// The folder dialog for "Record every live race" (the file dialog picking folders), starting in
// `start` when that is a folder; false when cancelled or when the dialog cannot be made.
bool askForFolder(HWND window, const std::string& start, std::string& chosen) {
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog.p))))
    return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.p->GetOptions(&options);
  dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog.p->SetTitle(L"Record every live race");
  std::wstring startWide;
  if (!start.empty() && isFolder(start) && toWide(start, startWide)) {
    ComRef<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(startWide.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&folder.p))))
      dialog.p->SetFolder(folder.p);
  }
  BusyScope busy;
  if (FAILED(dialog.p->Show(window))) return false;
  ComRef<IShellItem> result;
  if (FAILED(dialog.p->GetResult(&result.p)) || !result.p) return false;
  wchar_t* path = nullptr;
  if (FAILED(result.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return false;
  const bool named = path[0] && std::wcslen(path) < kRecordingPathChars && toUtf8(path, chosen);
  CoTaskMemFree(path);
  return named;
}

// Records the joined live race into the option's folder under a name no file there has.
void recordIntoFolder() {
  LiveSession* live = liveSession(appState);
  if (!live) return;
  const RecordAllSettings stored = loadRecordAllSettings(appState.registry);
  const std::string folder = stored.folder.empty() ? defaultRecordFolder(appState.zemFolder) : stored.folder;
  if (folder.empty() || !ensureFolder(folder)) return showMessage(kFolderFailed);
  const RecordStart result = startUnderFreeName(
      folder, suggestedName(*live), [](const std::string& path) { return startRecording(appState, path.c_str(), false); });
  if (result == RecordStart::Started || result == RecordStart::NoLiveRace) return;
  showMessage(result == RecordStart::NoMemory ? kNoMemory : kFolderFailed);
}

// With the option on, a joined race is recorded once the server has named its track (the file is
// named after it); a race already being recorded is left as it is.
void recordJoinedRace() {
  RecordShell& shell = recordShell();
  if (!shell.joinedRace) return;
  LiveSession* live = liveSession(appState);
  if (!shell.everyRace || !live || isRecording(appState)) {
    shell.joinedRace = false;
    return;
  }
  if (!live->trackName()[0]) return;
  shell.joinedRace = false;
  recordIntoFolder();
}

}  // namespace

void recordRaceCommand(HWND window) {
  if (isRecording(appState)) {
    stopRecording(appState);
    syncRecordItem(window);
    return;
  }
  LiveSession* live = liveSession(appState);
  if (!live) return;  // the item is greyed then
  std::string path;
  if (!askForRecordingFile(window, suggestedName(*live), path)) return;
  // The dialog ran a message loop of its own: the race may have ended meanwhile.
  if (!liveSession(appState)) {
    showMessage(kNoLiveRace);
  } else if (const char* failed = startMessage(startRecording(appState, path.c_str(), true))) {
    showMessage(failed);
  }
  syncRecordItem(window);
}

void recordEveryRaceCommand(HWND window) {
  RecordShell& shell = recordShell();
  if (shell.everyRace) {
    // The recording under way goes on; "&Record Race..." stops it.
    shell.everyRace = false;
    storeRecordAllSettings(appState.registry, false, std::string());
    checkMenuCommand(window, kOptionsMenu, cmd::RecordEveryRace, false);
    return;
  }
  const RecordAllSettings stored = loadRecordAllSettings(appState.registry);
  std::string start = stored.folder;
  if (start.empty() || !isFolder(start)) {
    // The default folder is made before the dialog, so that the dialog can start in it.
    start = defaultRecordFolder(appState.zemFolder);
    if (!start.empty()) ensureFolder(start);
  }
  std::string chosen;
  if (!askForFolder(window, start, chosen)) return;
  shell.everyRace = true;
  storeRecordAllSettings(appState.registry, true, chosen);
  checkMenuCommand(window, kOptionsMenu, cmd::RecordEveryRace, true);
  // The race on screen is recorded too, unless it is already.
  shell.joinedRace = liveSession(appState) != nullptr;
}

void showRecordEveryRaceSetting(HWND window) {
  RecordShell& shell = recordShell();
  shell.everyRace = loadRecordAllSettings(appState.registry).on;
  if (shell.everyRace) checkMenuCommand(window, kOptionsMenu, cmd::RecordEveryRace, true);
}

void liveRaceJoined() { recordShell().joinedRace = true; }

void recordingTick(HWND window) {
  RecordShell& shell = recordShell();
  if (shell.busy) return;
  if (takeRecordingFailure(appState)) {
    syncRecordItem(window);
    showMessage(kWriteFailed);
  }
  recordJoinedRace();
  syncRecordItem(window);
}
