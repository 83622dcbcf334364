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

  void resetOrder(uint8_t mode);
  void applyTimingRecord(const TimingRecord& record);
  void clearCar(uint16_t slot);
  void sortOrder();
  void advanceTo(uint32_t timeMs, const DriverSlots& drivers);
  void drawStandings(Surface& surface, const DriverSlots& drivers) const;

  uint8_t mode = 0;  // 0 training, anything else race
  uint8_t order[kSlots] = {};
  CarStanding standings[kSlots];

 private:
  Host* host_;
};
