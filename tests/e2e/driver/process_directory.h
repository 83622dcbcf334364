// The current directory of another process, read from the process parameters that Windows (and
// Wine) keep in its PEB, as SetCurrentDirectory leaves them.
#pragma once

#include <windows.h>

#include <string>

// The folder with its closing backslash, as the process holds it; empty when it cannot be read
// (the handle needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ).
std::wstring currentDirectoryOf(HANDLE process);
