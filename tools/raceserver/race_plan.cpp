/*
 * Runs the simulation of a meeting ahead of time and turns it into a MeetingPlan that a stream
 * replays: for each session with frames, every ninth frame's car views as a sample, and the timing
 * records each car's line crossings produce, sorted by time. The plan also carries the drivers and
 * a bit mask of their slots.
 */
#include "race_plan.h"

#include <algorithm>

namespace {

// At 36 frames per second, one sample every 9 frames gives four samples per second.
constexpr uint32_t kFramesPerSample = 9;  // the simulation runs at 36 frames per second
constexpr uint32_t kInvalidLapBit = 1u << 28;
constexpr uint32_t kInvalidLap = 0xFFFFFFFF;

}  // namespace

// Each crossing entry carries its time in the low 24 bits and an invalid-lap flag in bit 28. The
// first crossing starts lap counting without a lap time. Crossings at 1000, 61000 and 120000 give
// laps 1, 2 and 3, last laps 60000 and 59000, and best 59000. Race records carry the crossing time
// and best lap; training records carry the best and the last lap.
std::vector<TimedRecord> lapRecords(bool race, const std::vector<SimDriver>& drivers,
                                    const std::vector<CarCrossings>& crossings, int kind) {
  std::vector<TimedRecord> out;
  for (size_t i = 0; i < drivers.size() && i < crossings.size(); ++i) {
    uint32_t laps = 0, last = 0, lastLap = 0, best = 0;
    for (uint32_t e : crossings[i].sessions[kind]) {
      const uint32_t t = e & 0xFFFFFF;
      if (laps > 0) {
        if (e & kInvalidLapBit) {
          lastLap = kInvalidLap;
        } else {
          lastLap = t - last;
          if (best == 0 || lastLap < best) best = lastLap;
        }
      }
      last = t;
      ++laps;
      const uint32_t a = race ? last : best, b = race ? best : lastLap;
      out.push_back({t, wire::timingRecord(race, drivers[i].slot, laps, a, b)});
    }
  }
  // A stable sort keeps each driver's records in order when times are equal.
  std::stable_sort(out.begin(), out.end(), [](const TimedRecord& x, const TimedRecord& y) { return x.ms < y.ms; });
  return out;
}

MeetingPlan planMeeting(const MeetingOptions& options, const TrackProfile& profile) {
  MeetingPlan plan;
  Meeting meeting(options, profile);
  plan.drivers = meeting.drivers();
  for (const SimDriver& d : plan.drivers) plan.mask |= 1u << (d.slot & 31);
  for (int kind = 0; kind < 2; ++kind) {
    // Kind 0 is training and kind 1 the race; a session with no frames is left out of the plan.
    if (meeting.sessionFrames(kind) == 0) continue;
    SessionPlan session;
    session.race = kind == 1;
    meeting.runSession(kind, [&](uint32_t f, const std::vector<CarView>& cars) {
      if (f % kFramesPerSample == 0) session.samples.push_back(cars);
    });
    session.lengthMs = static_cast<uint32_t>(session.samples.size()) * kSampleMs;
    session.records = lapRecords(session.race, plan.drivers, meeting.crossings(), kind);
    plan.sessions.push_back(std::move(session));
  }
  return plan;
}
