#pragma once
// The two rings that carry live data from the receive thread (the only writer) to the live tick
// (the only reader). The writer fills storage first and publishes it with an atomic add (release);
// the reader looks at the fill level (acquire), copies the data out, then frees it (release).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "race/race_order.h"

// Chat texts of 0..255 bytes, each a length byte and the text, wrapping from byte 3999 to 0.
class ChatQueue {
 public:
  static constexpr uint32_t kSize = 4000;
  static constexpr size_t kMaxText = 255;

  // Stores the text, or drops it (false) when it is over 255 bytes or the ring cannot take it.
  bool put(const uint8_t* text, size_t length);
  // Copies the oldest text into `buffer` (at least 255 bytes): its length, 0 when none waits.
  size_t take(uint8_t* buffer);
  uint32_t fillLevel() const { return fill_.load(std::memory_order_acquire); }

 private:
  uint8_t bytes_[kSize] = {};
  uint32_t write_ = 0;  // writer only
  uint32_t read_ = 0;   // reader only
  std::atomic<uint32_t> fill_{0};
};

// Timing records waiting for the live tick. A full ring keeps its unread records: a new record is
// dropped and counted instead of overwriting one.
class TimingQueue {
 public:
  static constexpr uint32_t kCapacity = 500;

  bool put(const uint8_t* record);  // 10 bytes; false when the ring was full
  bool take(TimingRecord& out);
  uint32_t count() const { return count_.load(std::memory_order_acquire); }
  uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  uint8_t records_[kCapacity][TimingRecord::kSize] = {};
  uint32_t write_ = 0;
  uint32_t read_ = 0;
  std::atomic<uint32_t> count_{0};
  std::atomic<uint32_t> dropped_{0};
};
