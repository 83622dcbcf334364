#pragma once
// Lap traces of a live race, grown by the live tick as laps complete.
//
// Positions and crossings come in two clocks: a Motion message stamps its samples with the
// server's clock, while the race records give each crossing in session time. Every line crossing
// that the positions show (a car's position falling from the end of the lap to its start) is paired
// with the car's newest crossing from the records; the difference of the two is the session's
// start in the server's clock. Their mean puts every received sample on the session clock, and the
// lap trace builder takes the samples with the records' crossings, so a trace's lap time is the
// records' lap time. Live training records tell lap times but no crossings: only race laps are
// traced. Everything is made with the session: feeding the tracer never allocates.
#include <array>
#include <cstdint>
#include <optional>

#include "live/motion.h"
#include "race/driver.h"
#include "results/lap_analysis.h"
#include "results/results.h"

class LiveLapTracer final : public MotionWatcher {
 public:
  // Room for this many laps (every slot's race table in full) is reserved with the tracer.
  static constexpr size_t kReservedLaps = static_cast<size_t>(kSlots) * kCrossingTableSize;
  // A pairing whose session start lies further than this from the mean is taken for a wrong pair.
  static constexpr int64_t kPairToleranceMs = 2000;

  LiveLapTracer();
  // The builder refers to the tracer's own analysis and tables: it stays where it was made.
  LiveLapTracer(const LiveLapTracer&) = delete;
  LiveLapTracer& operator=(const LiveLapTracer&) = delete;

  // A track was loaded (its lap length in race-data units) or none: the traces start afresh.
  void setLapLength(double lapLength);
  // After the tick applied timing records: takes the race crossings the results know. A car that
  // lost crossings (a new race, a new driver) starts every trace afresh.
  void takeResults(const Results& results);
  // Every motion sample the tick shows, in order.
  void shown(const MotionSnapshot& snapshot) override;

  const LapAnalysis& analysis() const { return analysis_; }
  // The session's start in the server's clock, once a crossing was paired.
  bool sessionStartKnown() const { return pairs_ != 0; }
  int64_t sessionStartServerMs() const { return pairs_ != 0 ? startSum_ / pairs_ : 0; }
  uint32_t pairs() const { return pairs_; }

 private:
  void restart();

  LapAnalysis analysis_;
  DriverSlots tables_;  // each slot's race crossings in session time
  std::optional<LapTraceBuilder> builder_;
  std::array<uint16_t, kSlots> crossings_{};    // crossings known per slot
  std::array<uint16_t, kSlots> paired_{};       // crossings paired with a position (count + 1; 0 none)
  std::array<uint32_t, kSlots> lastPos_{};      // the last received position
  std::array<uint32_t, kSlots> lastServerMs_{};
  uint32_t seenBefore_ = 0;  // bit per slot: lastPos_ holds a position of the sample before
  uint32_t resultsChanges_ = 0;
  bool resultsTaken_ = false;
  int64_t startSum_ = 0;
  uint32_t pairs_ = 0;
  uint32_t completeLaps_ = 0;
};
