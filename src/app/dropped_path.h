#pragma once
// The path of a file dropped on the main window, read through the window system's query
// (DragQueryFileA for file 0 of the drop). A path that does not fit the buffer whole is refused:
// cut short it could name another file.
#include <cstdint>

// Behaves as DragQueryFileA(drop, 0, buffer, size): with a null buffer it returns the path's length
// without its terminator; with a buffer it copies at most size - 1 characters and a terminator and
// returns the number of characters copied.
using DroppedPathQuery = uint32_t (*)(void* drop, char* buffer, uint32_t size);

// Fills `path` (capacity bytes) with the dropped file's path; false, with `path` empty, when there
// is no path or it does not fit with its terminator.
bool readDroppedPath(DroppedPathQuery query, void* drop, char* path, uint32_t capacity);
