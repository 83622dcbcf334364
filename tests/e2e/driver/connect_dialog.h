// Joining a race server as a person does: the connect dialog ("connect to server...") opened from
// the menu or a history item, address, port and password typed in, OK.
#pragma once

#include <windows.h>

#include <string>

constexpr char kConnectDialogTitle[] = "connect to server...";
constexpr int kAddressEdit = 1000;
constexpr int kPortEdit = 1001;
constexpr int kPasswordEdit = 1002;

// Posts `commandId` (connect, or a history item) to the main window and waits for the dialog.
HWND openConnectDialog(DWORD processId, HWND mainWindow, int commandId, unsigned timeoutMs);
// Types the three fields and confirms with OK; false (with the reason) when a field cannot be set.
bool fillConnectDialog(HWND dialog, const std::string& address, const std::string& port, const std::string& password,
                       std::string* failure = nullptr);
// Both, then waits until the dialog is gone (the program connects before it closes it).
bool connectThroughDialog(DWORD processId, HWND mainWindow, int commandId, const std::string& address,
                          const std::string& port, const std::string& password, unsigned timeoutMs,
                          std::string* failure = nullptr);
