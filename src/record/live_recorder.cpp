#include "record/live_recorder.h"

#include <cstring>

#include "live/live_laps.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "results/lap_analysis.h"

namespace {

constexpr uint8_t kRaceFlag = 0x80;
constexpr uint8_t kResetPattern = 0x7F;
constexpr uint8_t kResetLaps = 0xFF;
// Without a track the line is where a position falls by more than this (as motion takes it).
constexpr double kFallbackLapLength = 2.0 * LiveMotion::kJumpLimit;

bool later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

LiveRecorder::LiveRecorder(LiveSession& session, std::FILE* file) : session_(&session), writer_(file) {
  auto prefix = std::make_unique<uint8_t[]>(rec::kPrefixSize);
  rec::writePrefix(prefix.get(), session.trackName(), session.carSet());
  writer_.append(prefix.get(), rec::kPrefixSize);
  std::memcpy(setupTrack_, session.trackName(), sizeof setupTrack_);
  setupTrack_[16] = 0;
  setupWritten_ = setupTrack_[0] != 0;
  lapLength_ = lapLengthOf(session.track.get());
  lastHandOver_ = session.clock().tickMs();

  // The race as it stands: a race under way keeps its crossings so far; training laps told before
  // the start have no crossing times and stay out.
  recordKind_ = session.raceOrder.mode != 0 ? 1 : 0;
  nextKind_ = recordKind_;
  syncDrivers();
  if (recordKind_ == 1 && session.results) {
    const SessionResults& race = session.results->session(SessionKind::Race);
    for (int slot = 0; slot < kSlots; ++slot) {
      const CarResult& car = race.cars[slot];
      for (size_t i = 0; i < car.laps.size(); ++i)
        if (car.laps[i].crossingKnown)
          raceCrossing(slot, static_cast<uint32_t>(i + 1), car.laps[i].crossingMs, car.standing.bestLap);
    }
  }
  driversSynced_ = false;
  writer_.handOver();
  session.setObserver(this);
}

LiveRecorder::~LiveRecorder() { finish(); }

bool LiveRecorder::finish() {
  if (finished_) return finishOk_;
  finished_ = true;
  if (session_ != nullptr && session_->observer() == this) session_->setObserver(nullptr);
  // The last positions stand for one more snapshot's time, as they stood on the screen.
  if (session_ != nullptr && framesStarted_ && !ended_ && !writer_.failed()) emitFrames(currentMs_ + LiveMotion::kInBetweenMs);
  finishOk_ = writer_.finish();
  return finishOk_;
}

// ---- drivers ----

void LiveRecorder::syncDrivers() {
  if (driversSynced_) return;
  driversSynced_ = true;
  const uint32_t named = session_->namedSlots();
  const uint32_t changed = session_->newDriverSlots();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (((named >> slot) & 1u) == 0 || !session_->drivers[slot]) continue;
    Slot& s = slots_[slot];
    const uint8_t* bytes = session_->drivers[slot]->entry.bytes;
    if (s.chunk < 0) {
      // The first 31 slots the server names keep their chunk for the whole recording.
      if (chunksUsed_ >= rec::kDriverChunks) continue;
      s.chunk = static_cast<int>(chunksUsed_++);
      std::memcpy(s.entry, bytes, sizeof s.entry);
      writeDriver(slot);
    } else if (((changed >> slot) & 1u) != 0 && std::memcmp(s.entry, bytes, sizeof s.entry) != 0) {
      // Another driver in the slot: he takes it over with his first lap record (a server that
      // names the next meeting's drivers before its training leaves this race as it was).
      std::memcpy(s.entry, bytes, sizeof s.entry);
      s.changePending = true;
    }
  }
}

void LiveRecorder::writeDriver(int slot) {
  Slot& s = slots_[slot];
  uint8_t entry[DriverEntry::kSize];
  std::memcpy(entry, s.entry, sizeof entry);
  storeLe32(entry + 124, static_cast<uint32_t>(slot));
  writer_.patch(rec::driverEntryAt(static_cast<uint32_t>(s.chunk)), entry, sizeof entry);
}

void LiveRecorder::applyDriverChange(int slot) {
  Slot& s = slots_[slot];
  if (!s.changePending) return;
  s.changePending = false;
  writeDriver(slot);
  // As in the live standings, the new driver starts without laps in both sessions.
  for (int block = 0; block < rec::kBlocks; ++block) truncate(block, slot, 0);
  s.recorded = 0;
  s.lineKnown = false;
}

// ---- sessions and crossings ----

bool LiveRecorder::serverNow(int64_t& out) const {
  int32_t offset = offset_;
  bool known = offsetKnown_;
  if (const MotionSnapshot* waiting = session_->motion().queue().peek(0)) {
    offset = static_cast<int32_t>(waiting->showTime - waiting->serverTime - LiveMotion::kLeadMs);
    known = true;
  }
  if (!known) return false;
  out = static_cast<uint32_t>(session_->clock().tickMs() - static_cast<uint32_t>(offset) + kMotionSpanMs);
  return true;
}

bool LiveRecorder::hasBlockCrossings(int block) const {
  for (const Slot& s : slots_)
    if (s.written[block] != 0) return true;
  return false;
}

void LiveRecorder::startSession(int kind, uint32_t sinceStartMs) {
  recordKind_ = kind;
  nextKind_ = kind;
  int64_t now = 0;
  epochKnown_[kind] = serverNow(now);
  epoch_[kind] = now - sinceStartMs;
  // Without the motion clock yet, the start is put on it once the first snapshot comes.
  startPendingKind_ = epochKnown_[kind] ? -1 : kind;
  startLocal_ = session_->clock().tickMs();
  startBackMs_ = sinceStartMs;
}

void LiveRecorder::timingRecord(const TimingRecord& record) {
  if (ended_) return;
  syncDrivers();
  const uint8_t flags = record.bytes[0];
  const uint8_t laps = record.bytes[1];
  const bool race = (flags & kRaceFlag) != 0;
  if ((flags & kResetPattern) == kResetPattern && laps == kResetLaps) {
    // A session starts now. The file holds one training and one race: a race after the race, or a
    // training after the race or after a training with laps, ends it.
    if (recordKind_ == 1 && (!race || hasBlockCrossings(1))) return endFile();
    if (!race && recordKind_ == 0 && hasBlockCrossings(0)) return endFile();
    startSession(race ? 1 : 0, 0);
    if (race) raceStartSeen_ = true;
    for (int slot = 0; slot < kSlots; ++slot) truncate(race ? 1 : 0, slot, 0);
    return;
  }
  if (!race && recordKind_ == 1) return endFile();  // training after the race: the next meeting
  const uint32_t a = loadLe32(record.bytes + 2);
  const uint32_t b = loadLe32(record.bytes + 6);
  if (race && recordKind_ != 1) startSession(1, a);  // a race without its start
  const int slot = flags & 0x1F;
  applyDriverChange(slot);
  if (race)
    raceCrossing(slot, laps, a, b);
  else
    trainingRecord(slot, laps, b);
}

void LiveRecorder::raceCrossing(int slot, uint32_t laps, uint32_t crossingMs, uint32_t bestMs) {
  if (laps == 0 || laps > rec::kMaxEntries) return;  // beyond the table: not kept
  Slot& s = slots_[slot];
  const auto index = static_cast<uint16_t>(laps - 1);
  if (index < s.written[1]) truncate(1, slot, index);  // the car started over, or the record repeats
  // Laps the records skipped: crossings at the same time, without a lap time.
  while (s.written[1] < index) writeEntry(1, slot, crossingMs, kCrossingInvalidLap);
  uint32_t flag = 0;
  if (s.written[1] != 0) {
    const uint32_t lap = crossingMs - s.times[1][s.written[1] - 1];
    // The best lap is the fastest valid one: a lap faster than it, or any lap while there is no
    // best, was not valid.
    if (bestMs == 0 || lap < bestMs) flag = kCrossingInvalidLap;
  }
  writeEntry(1, slot, crossingMs, flag);
}

void LiveRecorder::trainingRecord(int slot, uint32_t laps, uint32_t lastLapMs) {
  if (laps == 0 || laps > rec::kMaxEntries) return;
  Slot& s = slots_[slot];
  if (laps < s.recorded) {  // the car started over
    truncate(0, slot, 0);
    s.recorded = 0;
    s.lineKnown = false;
  }
  if (laps == s.recorded) return;
  while (s.recorded + 1u < laps) s.lapMs[s.recorded++] = kNoLap;
  s.lapMs[s.recorded++] = lastLapMs == 0 ? kNoLap : lastLapMs;
  resolveTraining(slot);
}

void LiveRecorder::resolveTraining(int slot) {
  Slot& s = slots_[slot];
  while (s.written[0] < s.recorded) {
    const uint16_t i = s.written[0];
    const uint32_t lap = s.lapMs[i];
    if (i >= 1 && lap != kNoLap) {
      const uint64_t t = static_cast<uint64_t>(s.times[0][i - 1]) + lap;
      writeEntry(0, slot, t < kCrossingEnd ? static_cast<uint32_t>(t) : kCrossingEnd - 1, 0);
    } else if (s.lineKnown) {
      s.lineKnown = false;
      uint32_t t = s.lineMs;
      if (i >= 1 && t <= s.times[0][i - 1]) t = s.times[0][i - 1] + 1;
      writeEntry(0, slot, t, i >= 1 ? kCrossingInvalidLap : 0);
    } else {
      break;  // waits for the positions to pass the line
    }
  }
}

void LiveRecorder::writeEntry(int block, int slot, uint32_t timeMs, uint32_t flags) {
  Slot& s = slots_[slot];
  if (s.written[block] >= rec::kMaxEntries) return;
  // Session time 0 counts as no crossing for the next lap, and the end mark is no time at all.
  uint32_t t = timeMs == 0 ? 1 : timeMs;
  if (t >= kCrossingEnd) t = kCrossingEnd - 1;
  const uint16_t index = s.written[block]++;
  s.times[block][index] = t;
  uint8_t bytes[4];
  storeLe32(bytes, t | flags);
  writer_.patch(rec::crossingEntryAt(block, slot, index), bytes, sizeof bytes);
}

void LiveRecorder::truncate(int block, int slot, uint16_t count) {
  Slot& s = slots_[slot];
  if (count >= s.written[block]) return;
  s.written[block] = count;
  uint8_t bytes[4];
  storeLe32(bytes, kCrossingEnd);
  writer_.patch(rec::crossingEntryAt(block, slot, count), bytes, sizeof bytes);
}

void LiveRecorder::lineCrossing(int slot, uint32_t serverMs) {
  Slot& s = slots_[slot];
  if (!epochKnown_[0] || s.written[0] >= s.recorded) return;
  // The race has begun: the positions are the training's only up to its start.
  if (recordKind_ == 1 && (!epochKnown_[1] || static_cast<int64_t>(serverMs) >= epoch_[1])) return;
  const int64_t t = static_cast<int64_t>(serverMs) - epoch_[0];
  s.lineMs = t > 0 ? static_cast<uint32_t>(t) : 1;
  s.lineKnown = true;
  resolveTraining(slot);
}

// ---- frames ----

void LiveRecorder::shown(const MotionSnapshot& snapshot) {
  if (ended_) return;
  offset_ = static_cast<int32_t>(snapshot.showTime - snapshot.serverTime - LiveMotion::kLeadMs);
  offsetKnown_ = true;
  if (startPendingKind_ >= 0) {
    if (!epochKnown_[startPendingKind_]) {
      const uint32_t start = startLocal_ - static_cast<uint32_t>(offset_) + kMotionSpanMs;
      epoch_[startPendingKind_] = static_cast<int64_t>(start) - startBackMs_;
      epochKnown_[startPendingKind_] = true;
    }
    startPendingKind_ = -1;
  }
  // Where a car's position passed the line, and where a car waiting for that left the track. Only
  // the received samples count: the one added between two is halfway along the lap when the two
  // lie on either side of the line.
  if (snapshot.received != 0) {
    const double lap = lapLength_ > 0 ? lapLength_ : kFallbackLapLength;
    for (int slot = 0; slot < kSlots; ++slot) {
      Slot& s = slots_[slot];
      const CarMotion& car = snapshot.cars[slot];
      if (car.seen != 0 && s.seen && s.trackPos > car.trackPos && s.trackPos - car.trackPos > lap / 2) {
        const double before = s.trackPos < lap ? lap - s.trackPos : 0;
        const double fraction = before / (before + car.trackPos + 1e-9);
        const auto span = static_cast<double>(static_cast<int32_t>(snapshot.serverTime - s.serverMs));
        lineCrossing(slot, s.serverMs + static_cast<uint32_t>(static_cast<int64_t>(fraction * span)));
      } else if (car.seen == 0 && s.seen && s.written[0] < s.recorded) {
        lineCrossing(slot, s.serverMs);  // into the pits at the line
      }
      s.seen = car.seen != 0;
      if (s.seen) {
        s.trackPos = car.trackPos;
        s.serverMs = snapshot.serverTime;
      }
    }
  }

  if (!framesStarted_) {
    framesStarted_ = true;
    frameBase_ = snapshot.serverTime;
    frameIndex_ = 0;
  } else {
    const auto gap = static_cast<int32_t>(snapshot.serverTime - currentMs_);
    if (gap > kMaxGapMs || gap < -kMaxGapMs) {
      // The motion stopped for a while, or the server's clock jumped: the frames go on from here.
      frameBase_ = snapshot.serverTime;
      frameIndex_ = 0;
    } else if (gap > 0) {
      emitFrames(snapshot.serverTime);
    }
  }
  std::memcpy(current_, snapshot.cars, sizeof current_);
  currentMs_ = snapshot.serverTime;
}

void LiveRecorder::emitFrames(uint32_t untilServerMs) {
  for (;;) {
    const uint32_t t = frameBase_ + static_cast<uint32_t>(static_cast<uint64_t>(frameIndex_) * 1000 / rpy::kFramesPerSecond);
    if (!later(untilServerMs, t)) break;
    emitFrame(t);
    ++frameIndex_;
  }
}

void LiveRecorder::emitFrame(uint32_t serverMs) {
  if (nextKind_ >= 0) {
    if (!epochKnown_[nextKind_]) {
      // No clock was known when the session began: it counts from its first frame.
      epoch_[nextKind_] = serverMs;
      epochKnown_[nextKind_] = true;
    }
    if (static_cast<int64_t>(serverMs) - epoch_[nextKind_] >= 0 || frameKind_ < 0) {
      frameKind_ = nextKind_;
      nextKind_ = -1;
    }
  }
  const int kind = frameKind_ < 0 ? 0 : frameKind_;
  if (kind == 1 && recordKind_ == 1 && session_->laps && session_->laps->sessionStartKnown()) {
    // The start seen with the motion clock stands unless the crossings the positions showed put it
    // clearly elsewhere (a server that sends its motion at another moment of the second); a race
    // whose start was not seen takes the crossings' start from the first pair on.
    const int64_t paired = session_->laps->sessionStartServerMs();
    const int64_t off = paired > epoch_[1] ? paired - epoch_[1] : epoch_[1] - paired;
    if (!raceStartSeen_ || (session_->laps->pairs() >= kPairsToDoubt && off > kDoubtMs)) raceStartSeen_ = false;
    if (!raceStartSeen_) epoch_[1] = paired;
  }
  const int64_t sinceStart = static_cast<int64_t>(serverMs) - epoch_[kind];
  const uint32_t hundredths = sinceStart > 0 ? static_cast<uint32_t>(sinceStart / 10) : 0;
  uint32_t inFile = 0;
  for (int slot = 0; slot < kSlots; ++slot)
    if (slots_[slot].chunk >= 0) inFile |= 1u << slot;
  const size_t size = rec::encodeFrame(frame_, static_cast<uint8_t>(kind), hundredths, current_, inFile);
  if (writer_.append(frame_, size)) ++frames_;
}

// ---- the end of each tick ----

void LiveRecorder::tickEnded() {
  if (!ended_) {
    syncDrivers();
    const char* track = session_->trackName();
    if (std::strncmp(track, setupTrack_, 16) != 0) {
      if (setupWritten_) {
        endFile();  // another track: another meeting
      } else {
        std::memcpy(setupTrack_, track, 16);
        uint8_t setup[rpy::kSetupSize];
        rec::writeSetup(setup, track, session_->carSet());
        writer_.patch(rec::kSetupPayloadAt, setup, sizeof setup);
        setupWritten_ = true;
        lapLength_ = lapLengthOf(session_->track.get());
      }
    }
  }
  driversSynced_ = false;
  const uint32_t now = session_->clock().tickMs();
  if (now - lastHandOver_ >= kHandOverMs) {
    writer_.handOver();
    lastHandOver_ = now;
  }
}
