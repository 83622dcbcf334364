#pragma once
// The standings window: a fixed-size top-level window, 41 characters by 20 lines of the stock
// fixed-pitch font, that paints the current race source's standings. Its handle lives in
// appState.standingsWindow while it is open.
#include <windows.h>

// Registers the class "Kervio Standings Window" at start-up; false when registration failed.
bool registerStandingsClass(HINSTANCE instance);

// Opens the window, or restores and raises it when it is already open.
void openStandingsWindow(HINSTANCE instance);

// Repaints the whole window through its off-screen bitmap.
void paintStandings(HWND window);
