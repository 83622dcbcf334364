// The system open-file dialog (Explorer style), filled in as a person would.
#pragma once

#include <windows.h>

#include <string>

// The edit inside the file name box (combo box 0x47C), polled for: the dialog shows before its
// controls are all in place.
HWND waitForFileNameEdit(HWND dialog, unsigned timeoutMs);
// Types `path` into the file name box and confirms with OK; false when a step fails.
bool chooseFileInDialog(HWND dialog, const std::string& path, unsigned timeoutMs);
// The same with a path in UTF-16, typed through the wide calls.
bool chooseFileInDialogWide(HWND dialog, const std::wstring& path, unsigned timeoutMs);
