#include "results/results.h"

#include <cstring>
#include <utility>

#include "platform/byte_reader.h"

namespace {

constexpr uint8_t kRaceFlag = 0x80;
constexpr uint8_t kSlotMask = 0x1F;
constexpr uint8_t kResetPattern = 0x7F;
constexpr uint8_t kResetLaps = 0xFF;
constexpr uint32_t kNoCrossing = 0xFFFFFFFF;

const uint32_t* tableOf(const Driver& driver, SessionKind kind) {
  return kind == SessionKind::Race ? driver.raceCrossings : driver.trainingCrossings;
}

// The time of the entry a car would consume next, or kNoCrossing at the end of its table (a table
// filled to its last entry ends there too).
uint32_t nextCrossing(const uint32_t* table, uint32_t index) {
  if (index >= static_cast<uint32_t>(kCrossingTableSize)) return kNoCrossing;
  const uint32_t t = table[index] & kCrossingTimeMask;
  return t == kCrossingEnd ? kNoCrossing : t;
}

}  // namespace

bool standsAheadIn(SessionKind kind, const CarStanding& b, const CarStanding& a) {
  if (kind == SessionKind::Race) {
    if (b.laps != a.laps) return b.laps > a.laps;
    return b.lastCrossing != 0 && (a.lastCrossing == 0 || a.lastCrossing > b.lastCrossing);
  }
  return b.bestLap != 0 && (a.bestLap == 0 || a.bestLap > b.bestLap);
}

bool SessionResults::empty() const {
  for (const CarResult& car : cars)
    if (car.present && car.standing.laps != 0) return false;
  return true;
}

Results::Results() {
  sessions_[0].kind = SessionKind::Training;
  sessions_[1].kind = SessionKind::Race;
  for (SessionResults& s : sessions_)
    for (CarResult& car : s.cars) car.laps.reserve(kMaxLaps);
  clearSession(SessionKind::Training);
  clearSession(SessionKind::Race);
}

void Results::clearSession(SessionKind kind) {
  SessionResults& s = at(kind);
  for (CarResult& car : s.cars) {
    car.laps.clear();
    car.standing = CarStanding{};
  }
  for (int i = 0; i < kSlots; ++i) s.order[i] = static_cast<uint8_t>(i);
  classify(s);
}

void Results::setPresent(const DriverSlots& drivers) {
  uint32_t slots = 0;
  for (int slot = 0; slot < kSlots; ++slot)
    if (drivers[slot]) slots |= 1u << slot;
  setPresentSlots(slots);
}

void Results::setPresentSlots(uint32_t slots) {
  ++changes_;
  for (SessionResults& s : sessions_) {
    for (int slot = 0; slot < kSlots; ++slot) s.cars[slot].present = (slots >> slot & 1u) != 0;
    classify(s);
  }
}

void Results::setNames(const DriverSlots& drivers) {
  ++changes_;
  for (SessionResults& s : sessions_) {
    for (int slot = 0; slot < kSlots; ++slot) {
      char (&name)[sizeof CarResult::name] = s.cars[slot].name;
      if (drivers[slot]) std::memcpy(name, drivers[slot]->displayName, sizeof name);
      else std::memset(name, 0, sizeof name);
      name[sizeof name - 1] = 0;
    }
    classify(s);
  }
}

void Results::loadFromDrivers(const DriverSlots& drivers) {
  ++changes_;
  raceSeen_ = false;
  for (SessionResults& s : sessions_) {
    for (int slot = 0; slot < kSlots; ++slot) s.cars[slot].present = drivers[slot] != nullptr;
    loadSession(s, drivers);
  }
  setNames(drivers);
}

// Consumes the crossings of all cars in the order of their times (equal times: lower slot first,
// and a car's own entries in table order), re-ordering after each one as the standings do while a
// replay plays. Lap times and best laps follow the standings' arithmetic.
void Results::loadAsOf(const DriverSlots& drivers, uint8_t session, uint32_t timeMs) {
  ++changes_;
  raceSeen_ = false;
  for (SessionResults& s : sessions_) {
    for (int slot = 0; slot < kSlots; ++slot) s.cars[slot].present = drivers[slot] != nullptr;
    const int kind = static_cast<int>(s.kind);
    const int current = session == kNoSessionYet ? -1 : session != 0 ? 1 : 0;
    if (kind < current) {
      loadSession(s, drivers);
    } else if (kind == current) {
      loadSession(s, drivers, timeMs);
    } else {
      for (CarResult& car : s.cars) {
        car.laps.clear();
        car.standing = CarStanding{};
      }
      for (int i = 0; i < kSlots; ++i) s.order[i] = static_cast<uint8_t>(i);
    }
  }
  setNames(drivers);
}

void Results::loadSession(SessionResults& s, const DriverSlots& drivers, uint32_t upToMs) {
  uint32_t cursor[kSlots] = {};
  for (int slot = 0; slot < kSlots; ++slot) {
    CarResult& car = s.cars[slot];
    car.laps.clear();
    car.standing = CarStanding{};
    s.order[slot] = static_cast<uint8_t>(slot);
  }
  for (;;) {
    int next = -1;
    uint32_t nextTime = kNoCrossing;
    for (int slot = 0; slot < kSlots; ++slot) {
      if (!drivers[slot]) continue;
      const uint32_t t = nextCrossing(tableOf(*drivers[slot], s.kind), cursor[slot]);
      if (t < nextTime) {
        nextTime = t;
        next = slot;
      }
    }
    if (next < 0 || nextTime > upToMs || s.cars[next].laps.size() >= kMaxLaps) break;
    const uint32_t entry = tableOf(*drivers[next], s.kind)[cursor[next]++];
    CarResult& car = s.cars[next];
    CarStanding& st = car.standing;
    LapResult lap{nextTime, 0, true};
    if (st.lastCrossing != 0) {
      if ((entry & kCrossingInvalidLap) != 0) {
        st.lastLap = lap.timeMs = kInvalidLap;
      } else {
        st.lastLap = lap.timeMs = nextTime - st.lastCrossing;
        if (st.bestLap == 0 || st.bestLap >= lap.timeMs) st.bestLap = lap.timeMs;
      }
    }
    st.lastCrossing = nextTime;
    ++st.laps;
    car.laps.push_back(lap);
    reorder(s);
  }
  classify(s);
}

void Results::apply(const TimingRecord& record) {
  ++changes_;
  const uint8_t flags = record.bytes[0];
  const uint8_t laps = record.bytes[1];
  const bool race = (flags & kRaceFlag) != 0;
  if ((flags & kResetPattern) == kResetPattern && laps == kResetLaps) {
    // A race reset starts the race afresh; a training reset starts a new meeting.
    clearSession(SessionKind::Race);
    if (!race) {
      clearSession(SessionKind::Training);
      raceSeen_ = false;
    }
    return;
  }
  // Training after a race belongs to the next meeting.
  if (!race && raceSeen_) {
    clearSession(SessionKind::Training);
    clearSession(SessionKind::Race);
    raceSeen_ = false;
  }
  if (race) raceSeen_ = true;

  SessionResults& s = at(race ? SessionKind::Race : SessionKind::Training);
  CarResult& car = s.cars[flags & kSlotMask];
  CarStanding& st = car.standing;
  const uint32_t a = loadLe32(record.bytes + 2);
  const uint32_t b = loadLe32(record.bytes + 6);
  if (laps < car.laps.size()) {  // fewer laps than known: the car started over
    car.laps.clear();
    st = CarStanding{};
  }
  const uint32_t previousCrossing = st.lastCrossing;
  const size_t known = car.laps.size();
  // Laps the records skipped have no time; the record's own lap gets what the record tells.
  while (car.laps.size() + 1 < laps) car.laps.push_back(LapResult{});
  if (car.laps.size() < laps) {
    LapResult lap;
    if (race) {
      lap.crossingMs = a;
      lap.crossingKnown = true;
      if (known + 1 == laps && previousCrossing != 0 && a > previousCrossing) lap.timeMs = a - previousCrossing;
    } else {
      lap.timeMs = b;
    }
    car.laps.push_back(lap);
  }
  st.laps = laps;
  if (race) {
    st.lastCrossing = a;
    st.bestLap = b;
  } else {
    st.bestLap = a;
    st.lastLap = b;
  }
  reorder(s);
  classify(s);
}

void Results::clearCar(uint16_t slot) {
  if (slot >= kSlots) return;
  ++changes_;
  for (SessionResults& s : sessions_) {
    s.cars[slot].laps.clear();
    s.cars[slot].standing = CarStanding{};
    reorder(s);
    classify(s);
  }
}

// A stable insertion sort: the order is nearly sorted after one car changed, so this is a single
// pass in practice, and it gives the same order as the standings' bubble sort.
void Results::reorder(SessionResults& s) {
  for (int i = 1; i < kSlots; ++i)
    for (int j = i; j > 0 && standsAheadIn(s.kind, s.cars[s.order[j]].standing, s.cars[s.order[j - 1]].standing); --j)
      std::swap(s.order[j], s.order[j - 1]);
}

void Results::classify(SessionResults& s) {
  s.rowCount = 0;
  const CarStanding* leader = nullptr;
  for (int p = 0; p < kSlots; ++p) {
    const uint8_t slot = s.order[p];
    const CarResult& car = s.cars[slot];
    if (!car.present) continue;
    ClassifiedCar& row = s.rows[s.rowCount++];
    row = ClassifiedCar{};
    row.slot = slot;
    row.position = static_cast<uint8_t>(s.rowCount);
    const CarStanding& st = car.standing;
    const bool timed = s.kind == SessionKind::Race ? st.laps != 0 : st.bestLap != 0 && st.bestLap != kInvalidLap;
    if (!timed) {
      if (s.kind == SessionKind::Training) row.position = 0;
      continue;
    }
    if (leader == nullptr) {
      leader = &st;
      row.gap = GapKind::Leader;
    } else if (s.kind == SessionKind::Training) {
      row.gap = GapKind::Time;
      row.gapMs = st.bestLap - leader->bestLap;
    } else if (st.laps == leader->laps) {
      row.gap = GapKind::Time;
      row.gapMs = st.lastCrossing >= leader->lastCrossing ? st.lastCrossing - leader->lastCrossing : 0;
    } else {
      row.gap = GapKind::Laps;
      row.gapLaps = leader->laps - st.laps;
    }
  }
  if (s.kind != SessionKind::Training) return;
  // The cars without a valid lap stand last in the standings' order already (slot order among
  // them, which reads as a ranking): they go by laps done and then by name instead.
  int first = s.rowCount;
  while (first > 0 && s.rows[first - 1].position == 0) --first;
  for (int i = first + 1; i < s.rowCount; ++i) {
    for (int j = i; j > first; --j) {
      const CarResult& a = s.cars[s.rows[j - 1].slot];
      const CarResult& b = s.cars[s.rows[j].slot];
      const int byName = std::strcmp(b.name, a.name);
      bool ahead = s.rows[j].slot < s.rows[j - 1].slot;
      if (byName != 0) ahead = byName < 0;
      if (b.standing.laps != a.standing.laps) ahead = b.standing.laps > a.standing.laps;
      if (!ahead) break;
      std::swap(s.rows[j], s.rows[j - 1]);
    }
  }
}
