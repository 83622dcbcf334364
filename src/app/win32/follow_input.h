#pragma once
// Following a driver from the windows (the choice itself is app/followed_driver.h): a click on a
// standings line, Escape in the main and standings windows, and the repaints that a change of the
// followed driver needs in every window that shows it.
#include <windows.h>

// The followed driver changed: the map area repaints where its picture changed (the ring), the
// standings and the results window repaint.
void followedDriverChanged();
// Escape ends following; true when the key was Escape (the key is then handled).
bool followEscapeKey(WPARAM key);
// A left click at `position` (client coordinates) in the standings window chooses that line's car.
void standingsClick(LPARAM position);
// The line height of the fixed-pitch font in which the standings and results are drawn.
int fixedFontLineHeight(HWND window);
// The widest character of that font, the width of a column of the results' and sectors' grid.
int fixedFontMaxCharWidth(HWND window);
// The map area repaints where its picture changed (only the boxes the change tracker holds), or
// whole before there is a map view.
void invalidateMapPicture();
