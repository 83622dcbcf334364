#include "results/win32/results_export_command.h"

#include <commdlg.h>

#include <cstring>
#include <string>

#include "app/win32/app_state.h"
#include "results/results_export.h"

namespace {

constexpr const char kNoResultsToExport[] = "no results to export";
constexpr const char kCouldNotWrite[] = "could not write results";
constexpr DWORD kPathSize = 500;
constexpr DWORD kJsonFilter = 2;  // the second pair of the filter below

// Writes `text` to `path`, replacing the file; false when it cannot be written whole.
bool writeFile(const char* path, const std::string& text) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = text.size() <= 0xFFFFFFFFu && WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                     written == text.size();
  const bool closed = CloseHandle(file) != 0;
  if (!whole || !closed) DeleteFileA(path);
  return whole && closed;
}

// A name typed without an extension gets the chosen type's; false when it would not fit.
bool addExtension(char* path, DWORD size, WORD extensionOffset, bool json) {
  if (extensionOffset != 0 && path[extensionOffset] != 0) return true;
  const char* extension = json ? ".json" : ".csv";
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == '.') path[length - 1] = 0;
  if (std::strlen(path) + std::strlen(extension) + 1 > size) return false;
  std::strcat(path, extension);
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
  char path[kPathSize] = {};
  OPENFILENAMEA dialog{};
  // The original structure's size, as the open dialog uses: the classic Explorer form.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = mainWindow;
  dialog.lpstrFilter = "CSV files\0*.csv\0JSON files\0*.json\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kPathSize;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&dialog)) return;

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
  if (!addExtension(path, kPathSize, dialog.nFileExtension, json) || !writeFile(path, text))
    appState.host.showMessage(kCouldNotWrite);
}
