// The threads of another process, as the system lists them (Toolhelp snapshot).
#pragma once

#include <windows.h>

// The number of threads the process has now; -1 when the snapshot cannot be taken.
int threadCount(DWORD processId);
