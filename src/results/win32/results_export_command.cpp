#include "results/win32/results_export_command.h"

#include <commdlg.h>

#include <cwchar>
#include <string>

#include "app/win32/app_state.h"
#include "platform/win32/wide.h"
#include "results/replace_file.h"
#include "results/results_export.h"

namespace {

constexpr const char kNoResultsToExport[] = "no results to export";
constexpr const char kCouldNotWrite[] = "could not write results";
constexpr DWORD kPathSize = 500;  // characters (UTF-16 units) with the terminator
constexpr DWORD kJsonFilter = 2;  // the second pair of the filter below

// The file operations of writeFileReplacing on Win32, with UTF-16 paths.
class Win32ReplaceFiles final : public ReplaceFileSystem {
 public:
  ~Win32ReplaceFiles() override { close(); }

  bool createNew(const std::string& path) override {
    std::wstring wide;
    if (!toWide(path, wide)) return false;
    file_ = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
  }

  size_t write(const char* data, size_t size) override {
    DWORD written = 0;
    if (file_ == INVALID_HANDLE_VALUE || size > 0xFFFFFFFFu || !WriteFile(file_, data, DWORD(size), &written, nullptr))
      return 0;
    return written;
  }

  bool close() override {
    if (file_ == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file_) != 0;
    const bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    return flushed && closed;
  }

  bool replace(const std::string& from, const std::string& to) override {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!toWide(from, wideFrom) || !toWide(to, wideTo)) return false;
    // A read-only target stays: Windows refuses to replace it, and Wine would not, so it is looked at here.
    const DWORD attributes = GetFileAttributesW(wideTo.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  void remove(const std::string& path) override {
    std::wstring wide;
    if (toWide(path, wide)) DeleteFileW(wide.c_str());
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// A name left without an extension (the dialog adds the chosen type's itself) gets it here.
bool addExtension(wchar_t* path, DWORD size, WORD extensionOffset, bool json) {
  if (extensionOffset != 0 && path[extensionOffset] != 0) return true;
  const wchar_t* extension = json ? L".json" : L".csv";
  const size_t length = std::wcslen(path);
  if (length > 0 && path[length - 1] == L'.') path[length - 1] = 0;
  if (std::wcslen(path) + std::wcslen(extension) + 1 > size) return false;
  std::wcscat(path, extension);
  return true;
}

}  // namespace

void exportResultsCommand(HWND mainWindow) {
  const Results* results = currentResults(appState);
  const DriverSlots* drivers = currentDrivers(appState);
  if (!results || !drivers || !hasClassifiedCars(*results)) {
    appState.host.showMessage(kNoResultsToExport);
    return;
  }
  wchar_t path[kPathSize] = {};
  OPENFILENAMEW dialog{};
  // The original structure's size, as the open dialog uses: the classic Explorer form.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  dialog.hwndOwner = mainWindow;
  dialog.lpstrFilter = L"CSV files\0*.csv\0JSON files\0*.json\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kPathSize;
  // The dialog adds the extension itself, so that it asks about replacing the file really written:
  // the extension of the file type picked in it ("*.csv" or "*.json"), this one only when a type
  // names none.
  dialog.lpstrDefExt = L"csv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return;
  path[kPathSize - 1] = 0;

  // The dialog runs a message loop of its own: the source is looked up again after it.
  results = currentResults(appState);
  drivers = currentDrivers(appState);
  if (!results || !drivers || !hasClassifiedCars(*results)) {
    appState.host.showMessage(kNoResultsToExport);
    return;
  }
  const bool json = dialog.nFilterIndex == kJsonFilter;
  char trackBuffer[32];
  const ResultsSource source{*results, *drivers, currentTrackName(appState, trackBuffer, sizeof trackBuffer)};
  const std::string text = json ? resultsJson(source, SessionChoice::All) : resultsCsv(source, SessionChoice::All);
  std::string utf8;
  Win32ReplaceFiles files;
  if (!addExtension(path, kPathSize, dialog.nFileExtension, json) || !toUtf8(path, utf8) ||
      !writeFileReplacing(files, utf8, text))
    appState.host.showMessage(kCouldNotWrite);
}
