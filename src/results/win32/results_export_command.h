#pragma once
// "Export Results...": the current race source's results, both sessions, written to a file that
// the user chooses, as CSV or JSON by the chosen file type (docs/results-formats.md).
#include <windows.h>

void exportResultsCommand(HWND mainWindow);
