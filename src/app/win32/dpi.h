#pragma once
// The screen's scale: the main window's DPI (dots per inch; 96 is 100 %), the fixed-pitch font for
// it, and pixel sizes made for 96 DPI scaled to it. At 96 DPI everything stays as it was made: the
// stock fixed-pitch font and the sizes as written.
#include <windows.h>

constexpr UINT kDefaultDpi = 96;

// The DPI of the monitor the window is on (per-monitor awareness), or the screen's where the
// system cannot tell per window.
UINT windowDpi(HWND window);

// Takes `dpi` for the program: at 96 the surfaces draw with the stock fixed-pitch font, at any
// other DPI with the same face scaled to it. False when nothing changed.
bool useDpi(UINT dpi);
UINT currentDpi();

// `pixels` at 96 DPI, at the current DPI.
int scaledPixels(int pixels);

// The fixed-pitch font the windows draw and measure their text with.
HGDIOBJ fixedPitchFont();
