#pragma once
// The results window: a fixed-size top-level window of its own class that shows the current race
// source's classification and its lap and lap-time charts for one session (training or race;
// Tab or a click on the session line switches). It follows the current source; with none, or a
// source without results, it says "no results".
#include <windows.h>

// Opens the window (registering its class the first time), or restores and raises it.
void openResultsWindow(HINSTANCE instance);
// The open results window, or null.
HWND resultsWindow();
