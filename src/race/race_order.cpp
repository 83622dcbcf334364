#include "race/race_order.h"

#include <utility>

#include "platform/byte_reader.h"
#include "platform/host.h"

namespace {

constexpr uint8_t kRaceFlag = 0x80;
constexpr uint8_t kSlotMask = 0x1F;
constexpr uint8_t kResetPattern = 0x7F;  // bits 0..6 all set, with laps 0xFF: a reset record
constexpr uint8_t kResetLaps = 0xFF;

// True when the car `b`, standing behind `a`, should move ahead of it. Equal values never swap,
// so tied cars keep their order.
bool standsAhead(uint8_t mode, const CarStanding& b, const CarStanding& a) {
  if (mode != 0) {
    if (b.laps != a.laps) return b.laps > a.laps;
    return b.lastCrossing != 0 && (a.lastCrossing == 0 || a.lastCrossing > b.lastCrossing);
  }
  return b.bestLap != 0 && (a.bestLap == 0 || a.bestLap > b.bestLap);
}

}  // namespace

TimingRecord TimingRecord::decode(const uint8_t* data) {
  TimingRecord r;
  for (size_t i = 0; i < kSize; ++i) r.bytes[i] = data[i];
  return r;
}

RaceOrder::RaceOrder(Host* host) : host_(host) { resetOrder(0); }

RaceOrder::~RaceOrder() { invalidate(); }

void RaceOrder::invalidate() {
  if (host_ != nullptr) host_->invalidateStandings();
}

void RaceOrder::resetOrder(uint8_t newMode) {
  for (auto& s : standings) s = CarStanding{};
  for (int i = 0; i < kSlots; ++i) order[i] = static_cast<uint8_t>(i);
  mode = newMode;
  invalidate();
}

void RaceOrder::applyTimingRecord(const TimingRecord& record) {
  const uint8_t flags = record.bytes[0];
  const uint8_t laps = record.bytes[1];
  const bool race = (flags & kRaceFlag) != 0;
  if ((flags & kResetPattern) == kResetPattern && laps == kResetLaps) {
    resetOrder(race ? 1 : 0);
    return;
  }
  // A record of the other session kind starts the order afresh.
  if (race && mode == 0) resetOrder(1);
  if (!race && mode != 0) resetOrder(0);

  CarStanding& s = standings[flags & kSlotMask];
  const uint32_t a = loadLe32(record.bytes + 2);
  const uint32_t b = loadLe32(record.bytes + 6);
  s.laps = laps;
  if (race) {
    s.lastCrossing = a;
    s.bestLap = b;
  } else {
    s.bestLap = a;
    s.lastLap = b;
  }
}

void RaceOrder::clearCar(uint16_t slot) {
  if (slot >= kSlots) return;
  standings[slot] = CarStanding{};
}

void RaceOrder::sortSlots() {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int p = 0; p + 1 < kSlots; ++p) {
      if (standsAhead(mode, standings[order[p + 1]], standings[order[p]])) {
        std::swap(order[p], order[p + 1]);
        swapped = true;
      }
    }
  }
}

void RaceOrder::sortOrder() {
  sortSlots();
  invalidate();
}

void RaceOrder::advanceTo(uint32_t timeMs, const DriverSlots& drivers) {
  bool consumed = false;
  for (int slot = 0; slot < kSlots; ++slot) {
    const Driver* driver = drivers[slot].get();
    if (driver == nullptr) continue;
    const uint32_t* table = mode != 0 ? driver->raceCrossings : driver->trainingCrossings;
    CarStanding& s = standings[slot];
    // A table filled to the last entry has no end mark: the index past it counts as the end.
    while (s.laps < static_cast<uint32_t>(kCrossingTableSize)) {
      const uint32_t e = table[s.laps];
      const uint32_t t = e & kCrossingTimeMask;
      if (t == kCrossingEnd || t > timeMs) break;
      if (s.lastCrossing != 0) {
        if ((e & kCrossingInvalidLap) != 0) {
          s.lastLap = kInvalidLap;
        } else {
          const uint32_t lap = t - s.lastCrossing;
          s.lastLap = lap;
          if (s.bestLap == 0 || s.bestLap >= lap) s.bestLap = lap;
        }
      }
      s.lastCrossing = t;
      ++s.laps;
      // Re-sorted after every crossing so that several cars crossing in one call rank correctly.
      sortSlots();
      consumed = true;
    }
  }
  // One repaint request for the whole call: the window only paints the final order anyway.
  if (consumed) invalidate();
}
