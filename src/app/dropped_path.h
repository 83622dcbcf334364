#pragma once
// The path of a file dropped on the main window, read through the window system's query
// (DragQueryFileW, or DragQueryFileA, for file 0 of the drop). A path that does not fit the buffer
// whole is refused: cut short it could name another file.
#include <cstdint>

// Behaves as DragQueryFile(drop, 0, buffer, size): with a null buffer it returns the path's length
// without its terminator; with a buffer it copies at most size - 1 characters and a terminator and
// returns the number of characters copied. Char is char or the UTF-16 unit of the wide call.
template <typename Char>
using DroppedPathQueryOf = uint32_t (*)(void* drop, Char* buffer, uint32_t size);
using DroppedPathQuery = DroppedPathQueryOf<char>;

// Fills `path` (capacity characters) with the dropped file's path; false, with `path` empty, when
// there is no path or it does not fit with its terminator.
// With a buffer the query answers with the characters it copied, never more than fit: a long path
// would come back cut and look whole. So the length is asked first, without a buffer.
template <typename Char>
bool readDroppedPathOf(DroppedPathQueryOf<Char> query, void* drop, Char* path, uint32_t capacity) {
  if (capacity == 0) return false;
  path[0] = 0;
  const uint32_t length = query(drop, nullptr, 0);
  if (length == 0 || length >= capacity) return false;
  if (query(drop, path, capacity) != length) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool readDroppedPath(DroppedPathQuery query, void* drop, char* path, uint32_t capacity);
