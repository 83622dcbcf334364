// Playback of the frame stream: the 10 ms tick works out how many 1/36-second frames are due and
// reads them; the four replay commands change the speed without making the clock jump.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "race/lateral.h"
#include "replay/replay_player.h"

namespace {

constexpr uint32_t kSearchFrames = 1000;  // how far a search for the next session looks ahead

}  // namespace

uint64_t ReplayPlayer::framesDue(uint32_t now) const {
  if (speed <= 0) return playbackPosition;
  // The elapsed time wraps with the tick count (u32); the product is taken in 64 bits, where
  // 60 x 2^32 ms x 36 cannot overflow, so long sessions at any speed never wrap the target.
  const uint32_t elapsed = now - startTick;
  return static_cast<uint64_t>(speed) * elapsed * rpy::kFramesPerSecond / 1000;
}

uint32_t ReplayPlayer::startTickFor(uint32_t now, uint32_t framesPerSecond) const {
  const uint64_t offsetMs = static_cast<uint64_t>(playbackPosition) * 1000 / framesPerSecond;
  const uint32_t tick = now - static_cast<uint32_t>(offsetMs);
  // 0 stands for paused; one millisecond earlier plays the same frames.
  return tick != 0 ? tick : 0xFFFFFFFFu;
}

bool ReplayPlayer::stepPlayback() {
  if (startTick == 0 && speed != kNextSession) return false;
  const uint32_t now = clock_.tickMs();
  uint64_t target = speed == kNextSession ? static_cast<uint64_t>(playbackPosition) + kSearchFrames : framesDue(now);
  if (playbackPosition >= target) return false;
  playFrames(now, target);
  return true;
}

void ReplayPlayer::playFrames(uint32_t now, uint64_t& target) {
  // Every present driver starts unseen. From there only the frames change `seen`: a frame collects
  // the slots it mentions, and afterwards only the cars that it adds to or drops from the previous
  // frame's set change, so each frame ends with `seen` set exactly for the cars it mentions.
  for (auto& driver : drivers)
    if (driver) driver->seen = 0;
  seenSlots_ = 0;
  bool more;
  do {
    ++playbackPosition;
    frameSeen_ = 0;
    more = playFrame(now, target);  // false at the end of the file
    setSeen(frameSeen_ & ~seenSlots_, 1);
    setSeen(seenSlots_ & ~frameSeen_, 0);
    seenSlots_ = frameSeen_;
  } while (more && playbackPosition < target);
  storePendingRecords();
}

bool ReplayPlayer::playFrame(uint32_t now, uint64_t& target) {
  const uint8_t* header = frameBytes(rpy::kFrameHeaderSize);
  if (!header) return endOfFrames();  // the few bytes left are no frame
  const uint16_t length = loadLe16(header);
  uint16_t offset = rpy::kFrameHeaderSize;
  // Nearly every frame sits whole in the buffer and holds only whole records of known sizes: those
  // are read from one view of the frame. Whatever else a frame holds (a record that reaches beyond
  // the frame, a broken length, an oversized payload, the end of the file) is read record by
  // record below, from the first such record on.
  const uint8_t* frame = length > rpy::kFrameHeaderSize ? frameBytes(length) : nullptr;
  if (frame) {
    while (static_cast<uint32_t>(length - offset) >= rpy::kRecordHeaderSize) {
      const uint8_t* record = frame + offset;
      const uint16_t recordLength = loadLe16(record + 2);
      const uint32_t size = rpy::recordPayloadSize(recordLength);
      if (recordLength < rpy::kMinRecordLength || size > rpy::kMaxRecordPayload ||
          size > static_cast<uint32_t>(length - offset) - rpy::kRecordHeaderSize)
        break;
      handleRecord(loadLe16(record), record + rpy::kRecordHeaderSize, size, now, target);
      offset = static_cast<uint16_t>(offset + rpy::kRecordHeaderSize + size);
    }
  }
  file_.consume(offset);
  while (offset < length) {
    const uint8_t* record = frameBytes(rpy::kRecordHeaderSize);
    if (!record) return endOfFrames();
    const uint16_t type = loadLe16(record);
    const uint16_t recordLength = loadLe16(record + 2);
    const uint32_t size = rpy::recordPayloadSize(recordLength);
    if (recordLength < rpy::kMinRecordLength) {
      // A record without payload cannot be stepped over meaningfully: the rest of the frame is
      // taken as padding and the next frame starts where the frame length says.
      file_.consume(rpy::kRecordHeaderSize);
      const uint32_t used = static_cast<uint32_t>(offset) + rpy::kRecordHeaderSize;
      if (used >= length) return true;
      storePendingRecords();  // skipping may move the buffer
      return file_.skip(length - used);
    }
    if (size > rpy::kMaxRecordPayload) {
      // Larger than any record this program knows: stepped over without being read.
      file_.consume(rpy::kRecordHeaderSize);
      storePendingRecords();
      if (!file_.skip(size)) return false;
    } else {
      record = frameBytes(rpy::kRecordHeaderSize + size);
      // A payload that is not all there is not read at all, and what there is of it is no frame.
      if (!record) return endOfFrames();
      file_.consume(rpy::kRecordHeaderSize + size);
      handleRecord(type, record + rpy::kRecordHeaderSize, size, now, target);
    }
    offset = static_cast<uint16_t>(offset + rpy::kRecordHeaderSize + size);
  }
  return true;
}

bool ReplayPlayer::endOfFrames() {
  // Whatever follows a cut header or record is part of it; no later read may take it for a frame.
  // The bytes still pointed at by kept payloads stay in the buffer: moving to its end moves nothing.
  file_.seek(file_.size());
  return false;
}

inline const uint8_t* ReplayPlayer::frameBytes(size_t n) {
  // Refilling moves the buffered bytes, so the payloads that still point into them go first.
  if (file_.buffered() < n) storePendingRecords();
  return file_.peek(n);
}

inline void ReplayPlayer::handleRecord(uint16_t type, const uint8_t* payload, uint32_t size, uint32_t now,
                                       uint64_t& target) {
  switch (type) {
    case rpy::kSingleCarPosition:
      placeSingleCar(payload, size);
      break;
    case rpy::kCarPositionList:
      placeListedCars(payload, size);
      break;
    case rpy::kSessionClock:
      handleSessionClock(payload, now, target);
      break;
    default:
      break;
  }
  if (type < rpy::kStoredRecordTypes) {
    const uint16_t head = static_cast<uint16_t>(size < rpy::kStoredPayloadSize ? size : rpy::kStoredPayloadSize);
    if (head > keptLength_[type]) keptLength_[type] = head;
    // A later payload of the same type in this tick hides the earlier one, which then need not be
    // copied at all; only where it is shorter does the earlier one's tail stay, so that one is
    // stored first.
    PendingRecord& pending = pending_[type];
    if (size < pending.size && size < rpy::kStoredPayloadSize) storePendingRecord(pending, type);
    pending = {payload, size};
  }
}

void ReplayPlayer::storePendingRecord(PendingRecord& pending, uint16_t type) {
  const size_t keep = pending.size < rpy::kStoredPayloadSize ? pending.size : rpy::kStoredPayloadSize;
  std::memcpy(latestRecord[type], pending.bytes, keep);
  pending = {};
}

void ReplayPlayer::storePendingRecords() {
  for (uint16_t type = 0; type < rpy::kStoredRecordTypes; ++type)
    if (pending_[type].bytes) storePendingRecord(pending_[type], type);
}

void ReplayPlayer::setSeen(uint32_t slots, uint32_t seen) {
  for (; slots != 0; slots &= slots - 1)
    if (Driver* driver = drivers[std::countr_zero(slots)].get()) driver->seen = seen;
}

void ReplayPlayer::placeSingleCar(const uint8_t* payload, uint32_t size) {
  const uint8_t slot = replayHeader[rpy::kSingleCarSlotOffset];
  if (size < 8 || slot >= kSlots || !drivers[slot]) return;  // nowhere to put it
  Driver& driver = *drivers[slot];
  driver.trackPos = loadLe32(payload) & rpy::kTrackPosMask;
  const auto code = static_cast<int16_t>(loadLe32(payload + 4) >> rpy::kLateralCodeShift);
  // The code changes slowly from frame to frame; the tangent is taken only when it does.
  if (code != lastLateralCode_) {
    lastLateralCode_ = code;
    lastLateral_ = lateralFromCode(code);
  }
  driver.lateral = lastLateral_;
  frameSeen_ |= 1u << slot;
}

void ReplayPlayer::placeListedCars(const uint8_t* payload, uint32_t size) {
  // A partial last entry is not read.
  const uint8_t* const end = payload + size / rpy::kCarPositionEntrySize * rpy::kCarPositionEntrySize;
  uint32_t listed = 0;
  for (const uint8_t* entry = payload; entry != end; entry += rpy::kCarPositionEntrySize) {
    const uint32_t d0 = loadLe32(entry);
    const uint32_t slot = (d0 >> rpy::kPositionSlotShift) & 31;
    Driver* driver = drivers[slot].get();
    if (!driver) continue;
    driver->trackPos = d0 & rpy::kTrackPosMask;
    driver->lateral = static_cast<int16_t>(loadLe16(entry + 4));
    listed |= 1u << slot;
  }
  frameSeen_ |= listed;
}

void ReplayPlayer::handleSessionClock(const uint8_t* payload, uint32_t now, uint64_t& target) {
  const uint32_t clock = loadLe32(payload);
  const auto kind = static_cast<uint8_t>(rpy::sessionKind(clock));
  if (replaying_ == Replaying::No) {
    if (speed != kRealTime && session != kNoSession && session != kind) {
      // A new session begins: fast play and the search end here, real time goes on from this frame.
      speed = kRealTime;
      startTick = startTickFor(now, rpy::kFramesPerSecond);
      target = playbackPosition;
    }
    if (speed == kNextSession && session == kind && session != kNoSession)
      target = static_cast<uint64_t>(playbackPosition) + kSearchFrames;
  }
  if (session != kind) {
    if (replaying_ == Replaying::Timeline && clockRead_) timeline_.addMark(playbackPosition);
    raceOrder.resetOrder(kind != 0 ? 1 : 0);
    nextCrossingMs_ = 0;
    sessionTimeMs_ = 0;
  }
  session = kind;
  clockRead_ = true;
  const uint32_t timeMs = rpy::sessionHundredths(clock) * 10;
  if (timeMs > sessionTimeMs_) sessionTimeMs_ = timeMs;
  // advanceTo consumes nothing before the earliest pending crossing; skipping those calls keeps a
  // long session's clock records cheap.
  if (timeMs >= nextCrossingMs_) {
    raceOrder.advanceTo(timeMs, drivers);
    nextCrossingMs_ = earliestPendingCrossing();
  }
}

uint32_t ReplayPlayer::earliestPendingCrossing() const {
  uint32_t earliest = UINT32_MAX;
  for (int slot = 0; slot < kSlots; ++slot) {
    const Driver* driver = drivers[slot].get();
    const uint32_t laps = raceOrder.standings[slot].laps;
    if (!driver || laps >= static_cast<uint32_t>(kCrossingTableSize)) continue;
    const uint32_t* table = raceOrder.mode != 0 ? driver->raceCrossings : driver->trainingCrossings;
    const uint32_t t = table[laps] & kCrossingTimeMask;
    if (t != kCrossingEnd && t < earliest) earliest = t;
  }
  return earliest;
}

void ReplayPlayer::play() {
  speed = kRealTime;
  startTick = startTickFor(clock_.tickMs(), rpy::kFramesPerSecond);
}

void ReplayPlayer::pause() {
  speed = kRealTime;
  startTick = 0;
}

void ReplayPlayer::forward() {
  speed = speed == kFast ? kVeryFast : kFast;
  startTick = startTickFor(clock_.tickMs(), static_cast<uint32_t>(speed) * rpy::kFramesPerSecond);
}

void ReplayPlayer::nextSession() { speed = kNextSession; }
