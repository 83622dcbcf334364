#pragma once
// The server-history items of the main window's "&Kervio" menu (commands 32775 to 32784, just
// before "&Exit Kervio"), kept in step with appState.serverHistory and the stored history.
#include <windows.h>

#include <cstdint>

// At start-up, once the menu exists: reads the history and inserts its items.
void buildHistoryMenu(HWND mainWindow);
// Puts the server at the top of the history, stores it and updates the items.
void promoteServer(HWND mainWindow, uint32_t ip, uint16_t port);
// Stores the server's display name and relabels its item, if it has one, with the name in full.
void renameHistoryServer(HWND mainWindow, uint32_t ip, uint16_t port, const char* name);
