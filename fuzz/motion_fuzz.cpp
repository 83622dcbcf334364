// Live motion: Motion payloads decoded at the times the input gives, with the 10 ms tick releasing
// the due snapshots in between on a fake clock that may cross the tick count's wrap.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "live/motion.h"
#include "motion_input.h"
#include "platform/byte_reader.h"
#include "race/lateral.h"

namespace {

using namespace fuzz::motion_input;

constexpr uint32_t kTickMs = 10;
// Longer runs add nothing but time: eight seconds empty a queue at the longest delay.
constexpr uint32_t kLongestRunMs = 8192;

void tick(LiveMotion& motion, uint32_t now, uint32_t delay, DriverSlots& drivers) {
  motion.release(now, delay, drivers);
  // Whatever waits is not due yet: release took everything that was, in order.
  if (const MotionSnapshot* next = motion.queue().peek())
    fuzz::check(static_cast<int32_t>(now - next->showTime - delay) < 0, "a due snapshot was left waiting");
  fuzz::check(motion.queue().waiting() <= MotionQueue::kCapacity, "queue within its capacity");
  for (int slot = 0; slot < kSlots; ++slot) {
    const Driver* d = drivers[slot].get();
    if (d == nullptr) continue;
    fuzz::check(d->seen <= 1, "seen is 0 or 1");
    if (d->seen == 0) fuzz::check(d->trackPos == 0 && d->lateral == 0 && d->lateralCode == 0, "no position is all zero");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return 0;
  uint32_t now = loadLe32(data);
  const uint32_t delay = (data[4] % 5) * 1000u;
  auto motion = std::make_unique<LiveMotion>();
  DriverSlots drivers;
  for (int slot = 0; slot < kSlots; slot += 3) drivers[slot] = initDriver(DriverEntry{});

  size_t pos = kHeaderSize;
  while (size - pos >= kMessageHeaderSize) {
    const size_t wanted = loadLe16(data + pos);
    const uint32_t runMs = loadLe16(data + pos + 2) % kLongestRunMs;
    const uint8_t flags = data[pos + 4];
    pos += kMessageHeaderSize;
    const size_t length = std::min(wanted, size - pos);
    for (uint32_t t = 0; t < runMs; t += kTickMs) {
      now += kTickMs;
      tick(*motion, now, delay, drivers);
    }
    if (flags & kResetFirst) motion->requestReset();
    // An exact-size copy, so that a read past the payload is seen by the sanitizers.
    std::vector<uint8_t> payload(data + pos, data + pos + length);
    motion->decode(payload.data(), payload.size(), now);
    pos += length;
  }
  // Run on until the last message's snapshots have had time to show.
  for (uint32_t t = 0; t < delay + 1500; t += kTickMs) {
    now += kTickMs;
    tick(*motion, now, delay, drivers);
  }
  return 0;
}
