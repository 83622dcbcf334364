#pragma once
// The shell's side of the remembered window places (app/window_places.h): each of the four windows
// is put where it last stood when it opens, and its place is written whenever a move or a resize
// has ended, so nothing depends on the program ending in order.
#include <windows.h>

#include "app/window_places.h"

// Puts a window that has just been made (not shown yet) at its remembered place, when that place
// is still on a screen; the main window takes the size too, the text windows keep theirs. From
// here on its place is written when it changes. Answers whether the main window was maximised.
bool restoreWindowPlace(HWND window, RememberedWindow which);
// Called first in the window's procedure: follows moves, resizes and the user closing the window.
void trackWindowPlace(HWND window, RememberedWindow which, UINT message);
// Whether the window was open when the program last knew (false without a remembered place).
bool rememberedOpen(RememberedWindow which);
