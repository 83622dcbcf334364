/*
 * Pairs line crossings seen in the motion samples with the race records' crossings to estimate the
 * session's start on the server clock. It then feeds each shown sample, on session time, to a lap
 * trace builder working over the per-slot crossing tables. takeResults fills the tables that shown
 * pairs against. restart clears the pairing state and rebuilds the builder over the same analysis
 * and tables.
 */
#include "live/live_laps.h"

#include <algorithm>
#include <cstdlib>

LiveLapTracer::LiveLapTracer() {
  analysis_.reserve(kReservedLaps);
  for (uint8_t slot = 0; slot < kSlots; ++slot) {
    tables_[slot] = std::make_unique<Driver>();
    for (uint32_t& c : tables_[slot]->raceCrossings) c = kCrossingEnd;
    for (uint32_t& c : tables_[slot]->trainingCrossings) c = kCrossingEnd;
  }
  // The builder is given analysis_ and tables_, so it is made only after both are set up.
  builder_.emplace(analysis_, tables_, true);
}

void LiveLapTracer::restart() {
  analysis_.clear();
  for (const auto& table : tables_)
    for (uint32_t& c : table->raceCrossings) c = kCrossingEnd;
  crossings_ = {};
  paired_ = {};
  seenBefore_ = 0;
  startSum_ = 0;
  pairs_ = 0;
  completeLaps_ = 0;
  builder_.emplace(analysis_, tables_, true);
}

void LiveLapTracer::setLapLength(double lapLength) {
  // The analysis keeps its reserved room: only its lap length changes.
  analysis_.setLapLength(lapLength);
  restart();
  resultsTaken_ = false;
}

void LiveLapTracer::takeResults(const Results& results) {
  if (resultsTaken_ && results.changes() == resultsChanges_) return;
  resultsTaken_ = true;
  resultsChanges_ = results.changes();
  const SessionResults& race = results.session(SessionKind::Race);
  // A slot with fewer laps than crossings already taken means the records started over, so every
  // trace restarts before the tables are refilled.
  for (int slot = 0; slot < kSlots; ++slot)
    if (race.cars[slot].laps.size() < crossings_[slot]) {
      restart();
      break;
    }
  for (int slot = 0; slot < kSlots; ++slot) {
    const auto& laps = race.cars[slot].laps;
    const size_t n = std::min<size_t>(laps.size(), kCrossingTableSize);
    if (n == crossings_[slot]) continue;
    uint32_t* table = tables_[slot]->raceCrossings;
    // A crossing the records skipped (laps before the viewer joined, a lost record) takes the time
    // of the next known one: the laps around it then end where they start, or carry no valid time.
    uint32_t fill = kCrossingEnd;
    // Walks backwards so fill carries the next known crossing: if only lap 2 of laps 0..2 is
    // known, at 90000 ms, all three entries get 90000, each flagged where its lap is invalid.
    for (size_t i = n; i-- > 0;) {
      if (laps[i].crossingKnown) fill = laps[i].crossingMs & kCrossingTimeMask;
      table[i] = fill | (laps[i].valid() ? 0 : kCrossingInvalidLap);
    }
    crossings_[slot] = static_cast<uint16_t>(n);
  }
}

void LiveLapTracer::shown(const MotionSnapshot& snapshot) {
  if (!snapshot.received || analysis_.lapLength() <= 0) return;
  const double length = analysis_.lapLength();
  // Crossings shown by the positions: the session's start in the server's clock.
  for (int slot = 0; slot < kSlots; ++slot) {
    const CarMotion& car = snapshot.cars[slot];
    const uint32_t bit = 1u << slot;
    if (car.seen == 0) {
      seenBefore_ &= ~bit;
      continue;
    }
    const double before = lastPos_[slot];
    const double now = car.trackPos;
    const uint32_t beforeMs = lastServerMs_[slot];
    lastPos_[slot] = car.trackPos;
    lastServerMs_[slot] = snapshot.serverTime;
    if ((seenBefore_ & bit) == 0) {
      seenBefore_ |= bit;
      continue;
    }
    seenBefore_ |= bit;
    const uint16_t n = crossings_[slot];
    // A fall of more than half a lap between samples is a line crossing; it pairs only with a
    // crossing the records added since the last pairing.
    if (before - now <= length / 2 || n == 0 || paired_[slot] >= n) continue;
    const uint32_t crossingMs = tables_[slot]->raceCrossings[n - 1] & kCrossingTimeMask;
    paired_[slot] = n;
    // Where between the two samples the car reached the line.
    const double toLine = std::max(0.0, length - before);
    const double span = toLine + now;
    const int32_t dt = static_cast<int32_t>(snapshot.serverTime - beforeMs);
    if (span <= 0 || dt <= 0) continue;
    // Linear interpolation: with lap length 1000, before 980, now 30 and dt 100 ms, toLine is 20
    // and span 50, so the line was reached 40 ms after the earlier sample.
    const int64_t lineMs = static_cast<int64_t>(beforeMs) + static_cast<int64_t>(dt * toLine / span + 0.5);
    const int64_t start = lineMs - crossingMs;
    // The first pair always counts; later ones must lie within 2000 ms of the running mean.
    if (pairs_ != 0 && std::llabs(start - startSum_ / pairs_) > kPairToleranceMs) continue;
    startSum_ += start;
    ++pairs_;
  }
  if (pairs_ == 0) return;
  const int64_t sessionMs = static_cast<int64_t>(snapshot.serverTime) - startSum_ / pairs_;
  // Samples before the session start or beyond the crossing time range are not traced.
  if (sessionMs < 0 || sessionMs > kCrossingTimeMask) return;
  builder_->beginFrameAt(SessionKind::Race, static_cast<double>(sessionMs));
  for (uint8_t slot = 0; slot < kSlots; ++slot)
    if (snapshot.cars[slot].seen != 0) builder_->carPosition(slot, snapshot.cars[slot].trackPos);
  builder_->endFrame();
  uint32_t complete = 0;
  for (const LapTrace& t : analysis_.traces()) complete += t.complete ? 1 : 0;
  // Summarizing only when the count of complete laps changes keeps it off most ticks.
  if (complete != completeLaps_) {
    completeLaps_ = complete;
    analysis_.summarize();
  }
}
