#pragma once
// The sectors window: a fixed-size top-level window of its own class that shows the current
// replay's lap analysis for one session (Tab or a click on the session line switches): per driver
// the last and best lap with sector times, and the comparison of the followed driver's best lap with
// the session's best. While the analysis is worked out it says "working" with its progress. A hover
// over the chart puts a cross on the map where that point of the lap lies.
#include <windows.h>

// Opens the window (registering its class the first time), or restores and raises it.
void openSectorsWindow(HINSTANCE instance);
// The open sectors window, or null.
HWND sectorsWindow();
