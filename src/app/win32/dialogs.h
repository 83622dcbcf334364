#pragma once
// The small dialogs of the shell: the Zem folder choice, the online delay and Info.
#include <windows.h>

// Lets the user pick "zem.exe" and keeps its folder; a cancel restores the stored settings.
void chooseZemFolder(HWND owner);
// The "online delay..." dialog; 1 after OK, 2 after Cancel.
INT_PTR runOnlineDelayDialog(HWND owner);
// The Info dialog; 1 after OK, 2 after Cancel.
INT_PTR runInfoDialog(HWND owner);
// The keys of the timeline and the results window; 1 after OK, 2 after Cancel.
INT_PTR runKeysDialog(HWND owner);
