#pragma once
// Writes the bytes of a replay file through one large buffer.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class RpyWriter {
 public:
  ~RpyWriter();
  bool open(const std::string& path);
  // Flushes and closes; false when any write failed.
  bool close();

  void bytes(const void* data, size_t n);
  void zeros(size_t n);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void chunkHeader(const char (&tag)[4], uint32_t size);

 private:
  void flush();
  std::FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
};

// Collects the records of one frame and writes the frame with its length.
class FrameBuilder {
 public:
  void clear() { body_.clear(); }
  void record(uint16_t type, const std::vector<uint32_t>& words);
  // A record whose length field is `length` (any value from 5): the payload is padded to the
  // length rounded up to a multiple of 4.
  void recordWithLength(uint16_t type, uint16_t length, uint8_t fill);
  void beginRecord(uint16_t type, uint16_t length);
  void word(uint32_t v);
  void writeTo(RpyWriter& out) const;

 private:
  std::vector<uint8_t> body_;
};
