#include "live/motion.h"

#include "platform/byte_reader.h"
#include "race/lateral.h"

namespace {

constexpr uint8_t kNoPosition = 255;
constexpr uint8_t kAbsoluteFirst = 128;
constexpr uint32_t kDistanceStep = 512;
constexpr int32_t kLateralStep = 128;
constexpr uint32_t kHeaderSize = 8;

// Two's-complement value of the low `bits` bits of v.
int32_t signExtend(uint32_t v, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  v &= (sign << 1) - 1;
  return static_cast<int32_t>(v ^ sign) - static_cast<int32_t>(sign);
}

int32_t addWrapping(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Reads one car code; `cut` turns true (and stays true) once a code runs past the payload, and
// from then on every car has no position.
CarMotion decodeCar(ByteReader& reader, bool& cut, const CarMotion& last) {
  CarMotion next;
  uint8_t b0 = 0;
  if (cut || !reader.u8(b0)) {
    cut = true;
    return next;
  }
  if (b0 == kNoPosition) return next;
  if (b0 >= kAbsoluteFirst) {
    uint8_t rest[3];
    if (!reader.bytes(rest, sizeof rest)) {
      cut = true;
      return next;
    }
    // Most significant byte first, unlike the payload's header words.
    const uint32_t word = (static_cast<uint32_t>(b0) << 24) | (static_cast<uint32_t>(rest[0]) << 16) |
                          (static_cast<uint32_t>(rest[1]) << 8) | rest[2];
    next.trackPos = (word & 0x1FFFF) * kDistanceStep;
    next.lateralCode = signExtend(word >> 17, 9) * kLateralStep;
  } else {
    uint8_t d = 0;
    if (!reader.u8(d)) {
      cut = true;
      return next;
    }
    if (last.seen == 0) return next;  // a change with nothing to change: no position
    next.trackPos = last.trackPos + static_cast<uint32_t>(signExtend(d, 8)) * kDistanceStep;
    next.lateralCode = addWrapping(last.lateralCode, signExtend(b0, 7) * kLateralStep);
  }
  next.lateral = lateralFromCode(next.lateralCode);
  next.seen = 1;
  return next;
}

// The sample halfway between two: only where both have a position. A distance change of a
// million or more either way (a lap line or a reset) is not passed through the middle.
CarMotion inBetween(const CarMotion& last, const CarMotion& next) {
  CarMotion mid;
  if (last.seen == 0 || next.seen == 0) return mid;
  mid.lateral = static_cast<int32_t>((static_cast<int64_t>(last.lateral) + next.lateral) / 2);
  const auto change = static_cast<int32_t>(next.trackPos - last.trackPos);
  mid.trackPos = last.trackPos;
  if (change > -LiveMotion::kJumpLimit && change < LiveMotion::kJumpLimit)
    mid.trackPos += static_cast<uint32_t>(change / 2);
  mid.seen = 1;
  return mid;
}

}  // namespace

bool MotionQueue::push(const MotionSnapshot& snapshot) {
  // Acquire pairs with pop's release: the tick has finished copying a slot before it is reused.
  if (count_.load(std::memory_order_acquire) >= kCapacity) return false;
  slots_[writeIndex_] = snapshot;
  writeIndex_ = static_cast<uint16_t>(writeIndex_ + 1 == kCapacity ? 0 : writeIndex_ + 1);
  count_.fetch_add(1, std::memory_order_release);
  return true;
}

const MotionSnapshot* MotionQueue::peek(uint32_t i) const {
  if (i >= count_.load(std::memory_order_acquire)) return nullptr;
  return &slots_[(readIndex_ + i) % kCapacity];
}

void MotionQueue::pop() {
  readIndex_ = static_cast<uint16_t>(readIndex_ + 1 == kCapacity ? 0 : readIndex_ + 1);
  count_.fetch_sub(1, std::memory_order_release);
}

void LiveMotion::decode(const uint8_t* payload, size_t size, uint32_t now) {
  if (resetRequested_.exchange(false, std::memory_order_acq_rel))
    for (CarMotion& car : lastMotion_) car.seen = 0;

  ByteReader reader(payload, payload != nullptr ? size : 0);
  uint32_t serverTime = 0, mask = 0;
  if (reader.remaining() < kHeaderSize) return;  // no time: nothing to schedule
  reader.u32(serverTime);
  reader.u32(mask);

  const auto measured = static_cast<int32_t>(now - serverTime);
  if (clockSynchronised_ == 0) {
    clockOffset_ = measured;
    clockSynchronised_ = 1;
  } else {
    // A sixtieth of the way toward the new measurement, truncated toward zero.
    const auto deviation = static_cast<int32_t>(static_cast<uint32_t>(measured) - static_cast<uint32_t>(clockOffset_));
    clockOffset_ = addWrapping(clockOffset_, deviation / 60);
  }

  uint32_t due = serverTime + static_cast<uint32_t>(clockOffset_) + kLeadMs;
  bool cut = false;
  MotionSnapshot mid, next;
  for (int k = 0; k < kSubFrames; ++k) {
    for (int slot = 0; slot < kSlots; ++slot) {
      CarMotion& last = lastMotion_[slot];
      const CarMotion car = (mask >> slot) & 1u ? decodeCar(reader, cut, last) : CarMotion{};
      mid.cars[slot] = inBetween(last, car);
      next.cars[slot] = car;
      last = car;
    }
    mid.showTime = due - kInBetweenMs;
    next.showTime = due;
    mid.serverTime = serverTime + static_cast<uint32_t>(k) * kSubFrameMs - kInBetweenMs;
    next.serverTime = serverTime + static_cast<uint32_t>(k) * kSubFrameMs;
    next.received = 1;
    // Each is dropped on its own when the queue is full; the tick may free a slot in between.
    queue_.push(mid);
    queue_.push(next);
    due += kSubFrameMs;
  }
}

bool LiveMotion::release(uint32_t now, uint32_t onlineDelayMs, DriverSlots& drivers, MotionWatcher* watcher) {
  bool shown = false;
  while (const MotionSnapshot* snapshot = queue_.peek()) {
    // Signed difference, so a tick count that wrapped since the show time still counts as later.
    if (static_cast<int32_t>(now - snapshot->showTime - onlineDelayMs) < 0) break;
    for (int slot = 0; slot < kSlots; ++slot) {
      Driver* driver = drivers[slot].get();
      if (driver == nullptr) continue;
      const CarMotion& car = snapshot->cars[slot];
      driver->trackPos = car.trackPos;
      driver->lateral = car.lateral;
      driver->lateralCode = car.lateralCode;
      driver->seen = car.seen;
    }
    if (watcher != nullptr) watcher->shown(*snapshot);
    queue_.pop();
    shown = true;
  }
  return shown;
}
