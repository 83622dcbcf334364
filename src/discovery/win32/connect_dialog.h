#pragma once
// The connect dialog ("connect to server...", resource 131) and the connect flow of the menu.
#include <windows.h>

// Opens the dialog filled from appState.serverAddress, or from the stored "IPaddress" and
// "Portnumber" when its address is 0. OK joins the server (the current race source ends) and stores
// the address and port. Returns 1 after OK, also when an input error was shown, and 2 after Cancel.
int runConnectDialog(HWND owner);

// "&Connect to Server...": the dialog with the stored defaults; afterwards, whichever button closed
// it, the server of the current live session (if any) moves to the top of the history.
void connectToServerCommand(HWND mainWindow);
// A history item: the dialog filled with that server, then as above. False for a command that
// names no history entry.
bool connectToHistoryServerCommand(HWND mainWindow, int command);
