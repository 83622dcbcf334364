#pragma once
// Opens an existing file for reading, given its path in UTF-8. On Windows the path goes to the
// system as UTF-16, so any folder name works, and the file is shared for reading only, so no other
// program can write it while Kervio reads it (a plain fopen there lets writers in); elsewhere it
// is a plain fopen.
#include <cstdio>

#ifdef _WIN32
#include <share.h>

#include <cwchar>

#include "platform/win32/wide.h"
#endif

inline std::FILE* openFileForReading(const char* path) {
#ifdef _WIN32
  std::wstring wide;
  if (!toWide(path, wide)) return nullptr;
  return _wfsopen(wide.c_str(), L"rb", _SH_DENYWR);
#else
  return std::fopen(path, "rb");
#endif
}

// Creates a file for writing, given its path in UTF-8: a new one, or, with `replace`, one that
// replaces an existing file. Null when it cannot be made; `exists` then tells whether a file was
// in the way (without `replace`). On Windows the file is shared for reading only while it is open.
std::FILE* createFileForWriting(const char* path, bool replace, bool& exists);
// Removes a file given its path in UTF-8; false when it could not be removed.
bool removeFile(const char* path);
