#pragma once
// Opens an existing file for reading. On Windows the file is shared for reading only, so no other
// program can write it while Kervio reads it (a plain fopen there lets writers in); elsewhere it
// is a plain fopen.
#include <cstdio>

#ifdef _WIN32
#include <share.h>
#endif

inline std::FILE* openFileForReading(const char* path) {
#ifdef _WIN32
  return _fsopen(path, "rb", _SH_DENYWR);
#else
  return std::fopen(path, "rb");
#endif
}
