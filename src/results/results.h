#pragma once
// Results of a race source's two sessions (training and race): every lap of every car with its
// time and whether it was valid, the best lap, and the classification with the gap of each car.
// A replay fills it from the drivers' crossing tables at load; a live session grows it record by
// record. The classification is kept ready in `rows`, so a window draws it without computing.
#include <array>
#include <cstdint>
#include <vector>

#include "race/driver.h"
#include "race/race_order.h"

enum class SessionKind : uint8_t { Training = 0, Race = 1 };
constexpr int kSessionKinds = 2;
// Room for every lap a source can tell: a live record counts laps in one byte, a replay's table
// holds at most 130 crossings. Reserved when the results are made, so adding a lap (in the live
// tick) never allocates.
constexpr size_t kMaxLaps = 255;

// One crossing of the line. The first crossing of a car counts a lap without a time.
struct LapResult {
  uint32_t crossingMs = 0;  // session time of the crossing
  uint32_t timeMs = 0;      // lap time; kInvalidLap: the lap has no valid time; 0: no time
  bool crossingKnown = false;  // live training records and skipped laps do not tell the crossing
  bool valid() const { return timeMs != 0 && timeMs != kInvalidLap; }
};

struct CarResult {
  bool present = false;          // a driver holds this slot
  char name[34] = {};            // the driver's display name (8-bit text), for the order of untimed cars
  std::vector<LapResult> laps;   // in crossing order; capacity kMaxLaps from the start
  CarStanding standing;          // the values the standings order by (laps = crossings counted)
};

enum class GapKind : uint8_t {
  None,    // no crossing (race) or no valid lap (training): not classified
  Leader,  // the leader (race) or the best lap (training)
  Time,    // gapMs behind the leader's crossing on the same lap, or behind the best lap
  Laps,    // gapLaps laps behind the leader
};

struct ClassifiedCar {
  uint8_t slot = 0;
  uint8_t position = 0;  // 1 = first; 0: no place (a training car without a valid lap)
  GapKind gap = GapKind::None;
  uint32_t gapMs = 0;
  uint32_t gapLaps = 0;
};

struct SessionResults {
  SessionKind kind = SessionKind::Training;
  std::array<CarResult, kSlots> cars;
  // Every slot, best-placed first, in the standings' order (ties keep the order they had).
  std::array<uint8_t, kSlots> order{};
  // The present cars in `order`, with their gaps. In training the cars without a valid lap follow
  // all timed cars by laps done (more first) and then by name, without a place.
  std::array<ClassifiedCar, kSlots> rows{};
  int rowCount = 0;

  bool empty() const;  // no car has a crossing
};

class Results {
 public:
  Results();

  // A replay: both sessions from the drivers' crossing tables, as the standings would stand after
  // playing each session to its end.
  void loadFromDrivers(const DriverSlots& drivers);
  // A replay as of a moment of its playback: the sessions before `session` (0 training, any other
  // value the race, kNoSessionYet none) whole, that session with the crossings up to `timeMs` of its
  // session time, as the standings have consumed them, and the later sessions without crossings.
  static constexpr uint8_t kNoSessionYet = 255;
  void loadAsOf(const DriverSlots& drivers, uint8_t session, uint32_t timeMs);

  // A live session: one timing record (the 10-byte record the standings take). A record of a
  // session adds or updates that car's laps there; a reset record clears its session.
  void apply(const TimingRecord& record);
  // A live slot got a new driver: its results in both sessions start afresh.
  void clearCar(uint16_t slot);
  // Which slots hold a driver: those with a Driver, or the slots whose bit (1 << slot) is set in
  // `slots` (a live session names only the slots the server has told of).
  void setPresent(const DriverSlots& drivers);
  void setPresentSlots(uint32_t slots);
  // Takes the drivers' display names (a live session calls it when drivers are named).
  void setNames(const DriverSlots& drivers);

  const SessionResults& session(SessionKind kind) const { return sessions_[static_cast<int>(kind)]; }
  // Counts every change (load, record, cleared car, presence), so that a window can tell that its
  // picture is out of date without comparing the results themselves.
  uint32_t changes() const { return changes_; }

 private:
  SessionResults& at(SessionKind kind) { return sessions_[static_cast<int>(kind)]; }
  void clearSession(SessionKind kind);
  static void loadSession(SessionResults& s, const DriverSlots& drivers, uint32_t upToMs = 0xFFFFFFFF);
  // Moves a car whose values changed to its place; ties keep their present order.
  static void reorder(SessionResults& s);
  static void classify(SessionResults& s);

  std::array<SessionResults, kSessionKinds> sessions_;
  bool raceSeen_ = false;  // live: a race record has been applied since the last new meeting
  uint32_t changes_ = 0;
};

// Whether car `b` stands ahead of car `a` in the standings of `kind`.
bool standsAheadIn(SessionKind kind, const CarStanding& b, const CarStanding& a);
