// Real keyboard input for accelerators: posted key messages do not fire them (the Alt state
// comes from the keyboard), so the window is brought to the front and keys go through SendInput.
#pragma once

#include <windows.h>

// Raises the window and polls until it is the foreground window.
bool bringToFront(HWND window, unsigned timeoutMs);
// Types Alt + the character (with Shift when the keyboard layout needs it for that character).
bool sendAltCharacter(char character);
