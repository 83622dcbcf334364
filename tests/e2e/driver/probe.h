// The driver's side of kvhook.dll: installs the hook on kervio's window thread, waits until the
// main window answers, then asks for menu states or makes the program receive a file drop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class Probe {
 public:
  Probe() = default;
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe();

  // Hooks the thread of `mainWindow` and polls until the subclassed window answers.
  bool attach(HWND mainWindow, unsigned timeoutMs);
  // GetMenuState of the main window's menu for a command ID, read inside the program;
  // 0xFFFFFFFF when the item does not exist or the probe does not answer.
  UINT menuState(UINT commandId) const;
  // The index of the item with this command ID in the main menu's first drop-down; -1 when absent.
  int menuPosition(UINT commandId) const;
  // The label of the item with this command ID (with its "&"); empty when there is none.
  std::string menuLabel(UINT commandId) const;
  // Makes the program receive WM_DROPFILES for these paths, as if they were dropped on it.
  bool dropFiles(const std::vector<std::string>& paths) const;
  // The same with the paths in UTF-16, as Explorer drops them.
  bool dropFilesWide(const std::vector<std::wstring>& paths) const;

 private:
  HWND window_ = nullptr;
  HHOOK hook_ = nullptr;
  HMODULE module_ = nullptr;
  UINT message_ = 0;
};
