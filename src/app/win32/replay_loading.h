#pragma once
// Opening a replay as the current race source: from "&Load Replay..." and from a file dropped on
// the main window. Either ends the current source first.
#include <windows.h>

#include <shellapi.h>

// Asks for a replay with the open-file dialog and opens it; a cancelled dialog changes nothing.
void loadReplayCommand(HWND mainWindow);
// Opens the first of the dropped files as a replay and releases the drop.
void openDroppedReplay(HWND mainWindow, HDROP drop);
