/*
 * loadLe16, loadLe32 and the store functions assemble values byte by byte, so results do not
 * depend on the host's byte order or on alignment. ByteReader keeps only a pointer into a range
 * the caller owns, which must outlive it. Every read checks remaining() before touching memory.
 */
#pragma once
// Little-endian decoding and a bounds-checked reader over a byte range. Every parser of files and
// network data reads through these: a read past the end answers false and leaves the output alone.
#include <cstddef>
#include <cstdint>
#include <cstring>

// p[1] is promoted to int before the shift, so the bytes 0x34, 0x12 give 0x1234.
inline uint16_t loadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t loadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t loadLeI32(const uint8_t* p) { return static_cast<int32_t>(loadLe32(p)); }
inline void storeLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t position() const { return pos_; }
  // Cannot underflow: every read checks it first, so pos_ never exceeds size_.
  size_t remaining() const { return size_ - pos_; }
  const uint8_t* current() const { return p_ + pos_; }

  bool u8(uint8_t& out) {
    if (remaining() < 1) return false;
    out = p_[pos_++];
    return true;
  }
  bool u16(uint16_t& out) {
    if (remaining() < 2) return false;
    out = loadLe16(p_ + pos_);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& out) {
    if (remaining() < 4) return false;
    out = loadLe32(p_ + pos_);
    pos_ += 4;
    return true;
  }
  bool i32(int32_t& out) {
    uint32_t v;
    if (!u32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // Like skip, this moves the position only on success; a short range leaves it where it was.
  bool bytes(void* out, size_t n) {
    if (remaining() < n) return false;
    std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    if (remaining() < n) return false;
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
};
