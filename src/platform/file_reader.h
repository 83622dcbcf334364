#pragma once
// The one buffered reader for binary files (track files, archives, replays): large reads from the
// operating system, small reads served from a 64 KiB buffer, so a record-by-record parser makes no
// system call per record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

class FileReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  FileReader() = default;
  ~FileReader() { close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens an existing file for reading only. A path is 8-bit text as the user's system gives it.
  bool open(const char* path);
  bool isOpen() const { return file_ != nullptr; }
  void close();

  // Reads up to n bytes; returns how many were read (fewer only at the end of the file or on error).
  // Bytes already in the buffer are copied inline: record parsers make many small reads.
  size_t read(void* out, size_t n) {
    if (n != 0 && bufferLen_ - bufferPos_ >= n) {
      std::memcpy(out, buffer_.get() + bufferPos_, n);
      bufferPos_ += n;
      return n;
    }
    return readSlow(out, n);
  }
  // Reads exactly n bytes or answers false (the bytes that were there are consumed).
  bool readExact(void* out, size_t n) { return read(out, n) == n; }

  // Zero-copy access for parsers of many small records: the next n bytes (n at most
  // kBufferSize) straight from the buffer, refilling it first when fewer are buffered. Null when
  // the file ends sooner. Nothing is consumed. The view stays valid until the next call that is
  // not consume() or a peek() of at most buffered() bytes.
  const uint8_t* peek(size_t n) {
    if (bufferLen_ - bufferPos_ >= n) return buffer_.get() + bufferPos_;
    return peekSlow(n);
  }
  // Bytes that peek() can hand out without refilling.
  size_t buffered() const { return bufferLen_ - bufferPos_; }
  // Moves past n bytes of what peek() made available; never beyond the buffered bytes.
  void consume(size_t n) { bufferPos_ += n < buffered() ? n : buffered(); }
  // Moves to an absolute offset; fails (position unchanged) beyond the end of the file.
  bool seek(uint64_t offset);
  // Moves forward by n bytes; fails beyond the end of the file, leaving the position at the end.
  bool skip(uint64_t n);
  uint64_t position() const { return bufferStart_ + bufferPos_; }
  uint64_t size() const { return size_; }

 private:
  bool fill();
  size_t readSlow(void* out, size_t n);
  const uint8_t* peekSlow(size_t n);

  std::FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t size_ = 0;
  uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  size_t bufferLen_ = 0;
  size_t bufferPos_ = 0;
};
