/*
 * Each put and take splits its copy at the ring's wrap point; only the atomic counters are touched
 * by both threads, and each index is touched by one.
 */
#include "live/live_queues.h"

#include <cstring>

bool ChatQueue::put(const uint8_t* text, size_t length) {
  // The + 1 counts the length byte, and >= keeps at least one byte of the ring unused.
  if (length > kMaxText || fill_.load(std::memory_order_acquire) + length + 1 >= kSize) return false;
  bytes_[write_] = static_cast<uint8_t>(length);
  write_ = (write_ + 1) % kSize;
  // Wrap example: with write_ at 3998 and 5 bytes, the length goes to 3998, one byte to 3999 and
  // four to 0, leaving write_ at 4.
  const size_t first = length < kSize - write_ ? length : kSize - write_;
  std::memcpy(bytes_ + write_, text, first);
  std::memcpy(bytes_, text + first, length - first);
  write_ = static_cast<uint32_t>((write_ + length) % kSize);
  fill_.fetch_add(static_cast<uint32_t>(length + 1), std::memory_order_release);
  return true;
}

size_t ChatQueue::take(uint8_t* buffer) {
  if (fill_.load(std::memory_order_acquire) == 0) return 0;
  const size_t length = bytes_[read_];
  read_ = (read_ + 1) % kSize;
  const size_t first = length < kSize - read_ ? length : kSize - read_;
  std::memcpy(buffer, bytes_ + read_, first);
  std::memcpy(buffer + first, bytes_, length - first);
  read_ = static_cast<uint32_t>((read_ + length) % kSize);
  fill_.fetch_sub(static_cast<uint32_t>(length + 1), std::memory_order_release);
  return length;
}

bool TimingQueue::put(const uint8_t* record) {
  if (count_.load(std::memory_order_acquire) >= kCapacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::memcpy(records_[write_], record, TimingRecord::kSize);
  write_ = (write_ + 1) % kCapacity;
  count_.fetch_add(1, std::memory_order_release);
  return true;
}

bool TimingQueue::take(TimingRecord& out) {
  if (count_.load(std::memory_order_acquire) == 0) return false;
  // The raw bytes are decoded on the reader's side, at take time.
  out = TimingRecord::decode(records_[read_]);
  read_ = (read_ + 1) % kCapacity;
  count_.fetch_sub(1, std::memory_order_release);
  return true;
}
