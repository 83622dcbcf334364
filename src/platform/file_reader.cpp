/*
 * Buffered reading over a stdio file whose own buffering is turned off. One buffer holds file
 * bytes starting at offset bufferStart_, and the read position is bufferStart_ plus bufferPos_.
 * fill, peekSlow and readSlow seek the file before each fread. seek only moves within the buffer
 * or empties it, so reading elsewhere costs no system call until the next read.
 */
#include "platform/file_reader.h"

#include <cstring>

#include "platform/open_file.h"

namespace {
bool seekFile(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

uint64_t tellFile(std::FILE* f) {
#ifdef _WIN32
  return static_cast<uint64_t>(_ftelli64(f));
#else
  return static_cast<uint64_t>(ftello(f));
#endif
}
}  // namespace

bool FileReader::open(const char* path) {
  close();
  std::FILE* f = openFileForReading(path);
  if (!f) return false;
  // A folder opens on some systems; it has no readable size and is refused.
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return false;
  }
  // A failed tell returns all bits set, which is negative as long long, so the check below refuses
  // it.
  long long end = static_cast<long long>(tellFile(f));
  if (end < 0 || !seekFile(f, 0)) {
    std::fclose(f);
    return false;
  }
  // The class's own buffer does the buffering, so stdio's is turned off.
  std::setvbuf(f, nullptr, _IONBF, 0);
  file_ = f;
  size_ = static_cast<uint64_t>(end);
  if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
  bufferStart_ = 0;
  bufferLen_ = bufferPos_ = 0;
  return true;
}

void FileReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  bufferStart_ = 0;
  bufferLen_ = bufferPos_ = 0;
}

bool FileReader::fill() {
  // The new buffer starts where the old one ended; callers reach here only once it is fully
  // consumed.
  bufferStart_ += bufferLen_;
  bufferPos_ = 0;
  bufferLen_ = 0;
  if (!file_ || !seekFile(file_, bufferStart_)) return false;
  bufferLen_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
  return bufferLen_ > 0;
}

size_t FileReader::readSlow(void* out, size_t n) {
  if (!file_) return 0;
  auto* dst = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    if (bufferPos_ == bufferLen_) {
      // A large read goes straight to the destination.
      if (n - done >= kBufferSize) {
        bufferStart_ += bufferLen_;
        bufferLen_ = bufferPos_ = 0;
        if (!seekFile(file_, bufferStart_)) break;
        // The bytes bypass the buffer and bufferStart_ advances by their count, leaving an empty
        // buffer at the new position; a short read ends the loop.
        size_t got = std::fread(dst + done, 1, n - done, file_);
        bufferStart_ += got;
        done += got;
        break;
      }
      if (!fill()) break;
    }
    size_t take = bufferLen_ - bufferPos_;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, buffer_.get() + bufferPos_, take);
    bufferPos_ += take;
    done += take;
  }
  return done;
}

const uint8_t* FileReader::peekSlow(size_t n) {
  if (!file_ || n > kBufferSize) return nullptr;
  // The unread bytes move to the front and the rest of the buffer is filled after them, so a view
  // of up to a whole buffer is always contiguous.
  const size_t kept = bufferLen_ - bufferPos_;
  std::memmove(buffer_.get(), buffer_.get() + bufferPos_, kept);
  bufferStart_ += bufferPos_;
  bufferPos_ = 0;
  bufferLen_ = kept;
  if (!seekFile(file_, bufferStart_ + kept)) return nullptr;
  bufferLen_ += std::fread(buffer_.get() + kept, 1, kBufferSize - kept, file_);
  return bufferLen_ >= n ? buffer_.get() : nullptr;
}

bool FileReader::seek(uint64_t offset) {
  if (!file_ || offset > size_) return false;
  // An offset inside the buffer, or at its end, only moves the index; any other offset empties the
  // buffer at that offset.
  if (offset >= bufferStart_ && offset <= bufferStart_ + bufferLen_) {
    bufferPos_ = static_cast<size_t>(offset - bufferStart_);
    return true;
  }
  bufferStart_ = offset;
  bufferLen_ = bufferPos_ = 0;
  return true;
}

bool FileReader::skip(uint64_t n) {
  if (!file_) return false;
  uint64_t pos = position();
  // Written as n > size_ - pos so that a huge n cannot overflow pos + n.
  if (n > size_ - pos) {
    seek(size_);
    return false;
  }
  return seek(pos + n);
}
