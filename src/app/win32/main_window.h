#pragma once
// The main window, class "RPYVIEW": toolbar, map area, menu commands, the 10 ms timer, painting
// and the titles of the three windows.
#include <windows.h>

// Registers the main window class under appState.mainWindowClass; false on failure.
bool registerMainWindowClass(HINSTANCE instance);

// The client area below the toolbar, with its top-left at (0, 0).
RECT mapAreaRect(HWND window);
// Invalidates `area`, given in map-area coordinates (as mapAreaRect gives them).
void invalidateMapArea(HWND window, RECT area, bool erase);
// The camera moved the view: the whole map area is drawn at once through the window's own device
// (the track layer scrolled where it can be), and the change tracker takes this picture as the
// last one. False when nothing was drawn (the caller invalidates).
bool paintMovedMapNow(HWND window);
// Retitles the main, chat and standings windows for `name`; nullptr resets them.
void setWindowTitles(const char* name);
