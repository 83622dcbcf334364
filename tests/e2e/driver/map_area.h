// Where the main window's map area (the client area below the toolbar) lies in a picture of the
// whole window, and reading it back.
#pragma once

#include <windows.h>

#include "driver/image.h"

// The map area in window coordinates (as captureWindow's picture has them): the client area from
// the toolbar's lower edge down. Empty when the window has no area.
RECT mapAreaInWindow(HWND mainWindow);
// The map area cut from a picture of the whole window.
Image mapAreaOf(const Image& window, const RECT& area);
// Pixels whose colour is (nearly) black: lines of the track outline, text.
double shareOfDark(const Image& image);
