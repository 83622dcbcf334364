#pragma once
// The "kervo" link scheme at start-up: Kervio registers itself as the links' handler, then acts on
// a link given on its command line.
#include <windows.h>

// Writes the scheme's keys under HKEY_CLASSES_ROOT and under the user's own classes
// (HKEY_CURRENT_USER\Software\Classes) for the running program; failures are ignored.
void registerLinkScheme();

// A link with a password joins its server at once; one ending in "/" opens the connect dialog on
// its server; a malformed link shows "invalid URL"; any other text is ignored.
void handleLinkArgument(HWND mainWindow, const char* commandLine);
