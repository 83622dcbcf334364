#pragma once
// Writing a file so that it is never lost: the text goes to a new file beside the target, and only
// once that is written whole and closed is it moved over the target. A write that fails anywhere
// leaves the target as it was and removes the new file again.
#include <cstddef>
#include <string>
#include <string_view>

// The file operations the writing needs; Win32 in the shell, a fake in the tests.
class ReplaceFileSystem {
 public:
  virtual ~ReplaceFileSystem() = default;
  // Creates `path` for writing; false when it exists already or cannot be made.
  virtual bool createNew(const std::string& path) = 0;
  // Appends to the file created last; returns the bytes written (fewer on failure, a full disk).
  virtual size_t write(const char* data, size_t size) = 0;
  // Flushes and closes the file created last; false when that fails.
  virtual bool close() = 0;
  // Moves `from` over `to`, replacing it; false when it cannot (a read-only target).
  virtual bool replace(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
};

// Writes `text` to `path` (UTF-8) through a temporary file beside it; false when anything failed,
// and then `path` is untouched.
bool writeFileReplacing(ReplaceFileSystem& files, const std::string& path, std::string_view text);

// The temporary name beside `path` for try number `attempt`.
std::string temporaryNameBeside(const std::string& path, int attempt);
