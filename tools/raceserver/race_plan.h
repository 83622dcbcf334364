#pragma once
// One meeting of the simulation, worked out in advance for live serving: the cars' positions
// every 250 ms and the lap records due at each line crossing, per session.
#include <cstdint>
#include <vector>

#include "writers/meeting.h"
#include "wire.h"

struct TimedRecord {
  uint32_t ms = 0;  // session time at which the record is due
  wire::TimingRecord record;
};

struct SessionPlan {
  bool race = false;
  uint32_t lengthMs = 0;  // 250 ms per sample
  // samples[j] holds the cars at session time j * 250 ms, indexed like the drivers.
  std::vector<std::vector<CarView>> samples;
  std::vector<TimedRecord> records;  // in time order
};

struct MeetingPlan {
  std::vector<SimDriver> drivers;
  uint32_t mask = 0;  // a bit per occupied slot
  std::vector<SessionPlan> sessions;  // training (if it has any length), then race
};

constexpr uint32_t kSampleMs = 250;

MeetingPlan planMeeting(const MeetingOptions& options, const TrackProfile& profile);

// The records of one session: after every crossing the car's laps, and in a race its last
// crossing and best lap, in training its best and last lap (0xFFFFFFFF when that lap was invalid).
std::vector<TimedRecord> lapRecords(bool race, const std::vector<SimDriver>& drivers,
                                    const std::vector<CarCrossings>& crossings, int kind);
