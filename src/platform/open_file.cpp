/*
 * Creates, replaces and removes files named by UTF-8 paths, through the wide-character calls on
 * Windows and POSIX open elsewhere, then wraps the descriptor in a stdio stream.
 */
#include "platform/open_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

std::FILE* createFileForWriting(const char* path, bool replace, bool& exists) {
  exists = false;
  if (path == nullptr || path[0] == 0) return nullptr;
#ifdef _WIN32
  std::wstring wide;
  if (!toWide(path, wide)) return nullptr;
  // _O_EXCL makes the open fail with EEXIST when the file is already there; _O_TRUNC instead
  // empties it.
  const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | (replace ? _O_TRUNC : _O_EXCL);
  const int fd = _wsopen(wide.c_str(), flags, _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  // No stream owns the descriptor if fdopen fails, so it is closed here.
  if (file == nullptr) _close(fd);
  return file;
#else
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int fd = ::open(path, flags, 0666);
  if (fd < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) ::close(fd);
  return file;
#endif
}

bool removeFile(const char* path) {
#ifdef _WIN32
  std::wstring wide;
  return toWide(path, wide) && _wremove(wide.c_str()) == 0;
#else
  return std::remove(path) == 0;
#endif
}
