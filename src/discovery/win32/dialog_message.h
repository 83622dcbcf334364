#pragma once
// The message boxes of the discovery dialogs: the fixed caption "Kervio" and the exclamation icon,
// owned by the window that was in use.
#include <windows.h>

inline void showDiscoveryMessage(HWND owner, const char* text) {
  MessageBoxA(owner, text, "Kervio", MB_ICONEXCLAMATION);
}
