/*
 * Millisecond tick and sleep taken straight from the Win32 system calls.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

uint32_t Win32Clock::tickMs() { return GetTickCount(); }

void Win32Clock::sleepMs(uint32_t ms) { Sleep(ms); }
