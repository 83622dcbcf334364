#pragma once
// The race order: laps, crossings and lap times of the 32 slots, ranked by best lap (training) or
// by laps and last crossing (race).
#include <cstdint>

#include "race/driver.h"

class Host;
class Surface;

struct CarStanding {
  uint32_t lastCrossing = 0;  // session time in ms; 0 = none yet
  uint32_t lastLap = 0;       // ms; 0xFFFFFFFF = no valid time; 0 = none yet
  uint32_t bestLap = 0;       // ms; 0 = none yet
  uint32_t laps = 0;
};

constexpr uint32_t kInvalidLap = 0xFFFFFFFF;

// The live session's 10-byte timing update.
struct TimingRecord {
  static constexpr size_t kSize = 10;
  uint8_t bytes[kSize] = {};
  static TimingRecord decode(const uint8_t* data);
};

class RaceOrder {
 public:
  // Starts in training mode; `host` (may be null) is told when the standings window should repaint.
  explicit RaceOrder(Host* host = nullptr);
  virtual ~RaceOrder();
  RaceOrder(const RaceOrder&) = delete;
  RaceOrder& operator=(const RaceOrder&) = delete;

  // Each of resetOrder, sortOrder and the destructor asks the host to repaint the standings.
  void resetOrder(uint8_t mode);
  // Applies one live record without re-ordering.
  void applyTimingRecord(const TimingRecord& record);
  // Zeroes one slot's standing; a slot outside 0..31 is ignored.
  void clearCar(uint16_t slot);
  // Bubble sort that keeps tied cars in their present order.
  void sortOrder();
  // Consumes the crossings of every driver up to `timeMs` (replay only), re-sorting after each one;
  // asks for one repaint per call when anything changed.
  void advanceTo(uint32_t timeMs, const DriverSlots& drivers);
  // The standings lines (race/standings.cpp); slots without a driver are not listed.
  void drawStandings(Surface& surface, const DriverSlots& drivers) const;
  // The line (0 = the top one) on which drawStandings lists `slot`, or -1 when it lists it nowhere;
  // and the slot listed on `line`, or -1 for a line that lists none.
  int standingsLineOf(int slot, const DriverSlots& drivers) const;
  int slotOnStandingsLine(int line, const DriverSlots& drivers) const;

  uint8_t mode = 0;  // 0 training, anything else race
  uint8_t order[kSlots] = {};
  CarStanding standings[kSlots];

 private:
  // Whether drawStandings writes a line for the car in place `place`.
  bool listsPlace(int place, const DriverSlots& drivers) const;
  void sortSlots();
  void invalidate();
  Host* host_;
};
