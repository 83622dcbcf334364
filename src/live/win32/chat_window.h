#pragma once
// The chat window: a fixed-size top-level window, 41 characters by 20 lines of the stock
// fixed-pitch font, that paints the chat lines of the current live session. Its handle lives in
// appState.chatWindow while it is open.
#include <windows.h>

// Registers the class "Kervio Chat Window" at start-up; false when registration failed.
bool registerChatClass(HINSTANCE instance);

// Opens the window, or restores and raises it when it is already open.
void openChatWindow(HINSTANCE instance);
