#pragma once
// Car motion of a live race. The receive thread decodes each Motion payload into car positions,
// adds a sample halfway between every two, stamps each sample with the local time at which it is
// due and queues it; the live tick shows every queued sample whose time plus the online delay has
// passed. The queue is a single-producer single-consumer ring without locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "race/driver.h"

// The four position fields of a Driver, in the same order, copied into it unchanged when shown.
struct CarMotion {
  uint32_t trackPos = 0;   // along the track, in steps of 512
  int32_t lateral = 0;     // across the track, lateralFromCode(lateralCode)
  int32_t lateralCode = 0; // as transmitted, in steps of 128
  uint32_t seen = 0;       // 1 when the car has a position in this sample
  friend bool operator==(const CarMotion&, const CarMotion&) = default;
};

struct MotionSnapshot {
  uint32_t showTime = 0;  // local tick count at which it is due, before the online delay
  CarMotion cars[kSlots] = {};
  uint32_t serverTime = 0;  // the server's clock of the sample
  uint8_t received = 0;     // 1: a sample of the message; 0: one added halfway between two
};

// Sees every snapshot the live tick shows, in order (the live lap traces).
class MotionWatcher {
 public:
  virtual void shown(const MotionSnapshot& snapshot) = 0;

 protected:
  ~MotionWatcher() = default;
};

// Ring of snapshots between the receive thread (push) and the live tick (peek, pop). Each side
// owns its index; the count is the only shared field and moves by atomic increment and decrement.
class MotionQueue {
 public:
  static constexpr uint16_t kCapacity = 100;

  // Receive thread. Copies the whole snapshot in before publishing it; false (dropped) when full.
  bool push(const MotionSnapshot& snapshot);
  // Live tick. The i-th waiting snapshot from the oldest, or nullptr when fewer wait; stays valid
  // until it is popped.
  const MotionSnapshot* peek(uint32_t i = 0) const;
  // Live tick, after copying the oldest out: frees its slot for the receive thread.
  void pop();
  uint32_t waiting() const { return count_.load(std::memory_order_acquire); }

 private:
  MotionSnapshot slots_[kCapacity];
  uint16_t writeIndex_ = 0;  // receive thread only
  uint16_t readIndex_ = 0;   // live tick only
  std::atomic<uint32_t> count_{0};
};

class LiveMotion {
 public:
  static constexpr uint32_t kLeadMs = 100;        // T0 = server time + offset + 100
  static constexpr uint32_t kSubFrameMs = 250;    // four sub-frames per message
  static constexpr uint32_t kInBetweenMs = 125;   // the in-between sample comes this much earlier
  static constexpr int32_t kJumpLimit = 1000000;  // larger distance changes are not halved
  static constexpr int kSubFrames = 4;

  // Receive thread: one Motion payload, `now` the local tick count when it is decoded. A payload
  // is never read past its `size`.
  void decode(const uint8_t* payload, size_t size, uint32_t now);

  // Live tick: copies every due snapshot, in queue order, into the position fields of the drivers
  // (empty slots skipped). True when at least one snapshot was shown.
  bool release(uint32_t now, uint32_t onlineDelayMs, DriverSlots& drivers, MotionWatcher* watcher = nullptr);

  // Live tick, on a track change: the cars' last motion loses `seen`. The receive thread owns the
  // last motion, so the request is a flag that the next decode applies before anything else.
  void requestReset() { resetRequested_.store(true, std::memory_order_release); }

  // Read by tests and benchmarks; the first three belong to the receive thread.
  bool clockSynchronised() const { return clockSynchronised_ != 0; }
  int32_t clockOffset() const { return clockOffset_; }
  const CarMotion& lastMotion(int slot) const { return lastMotion_[slot]; }
  const MotionQueue& queue() const { return queue_; }

 private:
  CarMotion lastMotion_[kSlots] = {};
  MotionQueue queue_;
  uint8_t clockSynchronised_ = 0;
  int32_t clockOffset_ = 0;
  std::atomic<bool> resetRequested_{false};
};
