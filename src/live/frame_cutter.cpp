/*
 * Keeps received bytes in a fixed buffer: commit scans from pos_ for the magic, hands each
 * complete frame to the sink, then moves the unparsed rest to the front so the next receive writes
 * after it.
 */
#include "live/frame_cutter.h"

#include <cstring>

namespace {
constexpr uint8_t kMagic[6] = {'K', 'e', 'r', 'v', 'i', 'o'};
}

bool FrameCutter::magicAt(uint16_t at) const { return std::memcmp(buffer_ + at, kMagic, sizeof kMagic) == 0; }

void FrameCutter::compact() {
  if (pos_ == end_) {
    pos_ = end_ = 0;
  } else if (pos_ > 0) {
    std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    end_ = static_cast<uint16_t>(end_ - pos_);
    pos_ = 0;
  }
}

void FrameCutter::commit(uint16_t count, FrameSink& sink) {
  if (count > room()) count = room();
  end_ = static_cast<uint16_t>(end_ + count);
  while (end_ - pos_ >= kHeaderSize) {
    // Skip to the next magic; fewer than six bytes left may still be the start of one.
    while (end_ - pos_ >= static_cast<int>(sizeof kMagic) && !magicAt(pos_)) ++pos_;
    if (end_ - pos_ < static_cast<int>(sizeof kMagic)) break;
    if (end_ - pos_ < kHeaderSize) break;
    // The length byte counts four-byte words: N = 3 gives 8 + 12 = 20 bytes.
    const uint16_t length = static_cast<uint16_t>(kHeaderSize + 4 * buffer_[pos_ + 7]);
    if (end_ - pos_ < length) break;
    sink.frame(buffer_ + pos_, length);
    pos_ = static_cast<uint16_t>(pos_ + length);
  }
  // At most a frame less one byte (1027) stays at the front, which leaves room() at least 973.
  compact();
}

void FrameCutter::feed(const uint8_t* data, size_t size, FrameSink& sink) {
  while (size > 0) {
    const uint16_t n = size < room() ? static_cast<uint16_t>(size) : room();
    std::memcpy(space(), data, n);
    commit(n, sink);
    data += n;
    size -= n;
  }
}
