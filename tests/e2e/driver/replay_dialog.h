// Opening a replay in the running program as a person does: "&Load Replay...", the file name
// typed into the open-file dialog, OK.
#pragma once

#include <windows.h>

#include <string>

// Posts the Load Replay command, fills the dialog with `path` (a Wine path) and confirms; false
// (with the reason in `failure`) when the dialog does not come or cannot be filled.
bool loadReplayThroughDialog(DWORD processId, HWND mainWindow, const std::string& path,
                             unsigned timeoutMs, std::string* failure = nullptr);
// The main window's title once a replay file of this path is open: "Kervio - <file name>".
std::string titleForReplay(const std::string& path);
