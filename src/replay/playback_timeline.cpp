// Jumps to any moment of a replay: the timeline pass at load, which plays the whole frame stream
// once and keeps a point every 10 s or more, and the jump, which restores the last point before
// its target and plays the frames from there with the very code that plays them in real time.
#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "replay/replay_player.h"

static_assert(sizeof(TimelinePoint::order) == sizeof(RaceOrder::order));

namespace {

constexpr size_t kKeptPositionSize = 8;  // trackPos, then lateral, of each present driver
constexpr size_t kKeptLengthSize = 2;    // before each kept payload head

}  // namespace

void ReplayPlayer::buildTimeline() {
  timeline_.clear();
  standingsGate_.open = false;
  replaying_ = Replaying::Timeline;
  std::fill(std::begin(keptLength_), std::end(keptLength_), uint16_t{0});
  addTimelinePoint();  // position 0: as loaded

  uint64_t target = UINT64_MAX;  // the pass ends at the end of the file
  uint32_t frames = 0;
  while (playbackPosition < UINT32_MAX && file_.size() - file_.position() >= rpy::kFrameHeaderSize) {
    // A frame header is there: this frame counts, even if the file ends inside it.
    ++playbackPosition;
    frames = playbackPosition;
    frameSeen_ = 0;
    if (!playFrame(0, target)) break;
    if (timelinePointDue()) {
      storePendingRecords();
      addTimelinePoint();
    }
  }
  storePendingRecords();
  timeline_.finish(frames);

  restorePoint(0);
  replaying_ = Replaying::No;
  standingsGate_.open = true;
}

size_t ReplayPlayer::keptPositionBytes() const {
  size_t present = 0;
  for (const auto& driver : drivers) present += driver != nullptr;
  return present * kKeptPositionSize;
}

bool ReplayPlayer::timelinePointDue() const {
  const TimelinePoint& last = timeline_.lastPoint();
  if (playbackPosition - last.position < ReplayTimeline::kPointFrames) return false;
  uint64_t keeps = sizeof(TimelinePoint) + keptPositionBytes();
  for (uint16_t length : keptLength_)
    if (length != 0) keeps += kKeptLengthSize + length;
  return file_.position() - last.fileOffset >= keeps * ReplayTimeline::kFileBytesPerKeptByte;
}

void ReplayPlayer::addTimelinePoint() {
  TimelinePoint point;
  point.fileOffset = file_.position();
  point.position = playbackPosition;
  point.sessionTimeMs = sessionTimeMs_;
  point.session = session;
  point.mode = raceOrder.mode;
  point.clockRead = clockRead_;
  std::memcpy(point.order, raceOrder.order, sizeof point.order);
  size_t size = keptPositionBytes();
  for (uint16_t type = 0; type < rpy::kStoredRecordTypes; ++type) {
    if (keptLength_[type] == 0) continue;
    point.keptTypes = static_cast<uint16_t>(point.keptTypes | (1u << type));
    size += kKeptLengthSize + keptLength_[type];
  }

  uint8_t* out = timeline_.addPoint(point, size);
  for (const auto& driver : drivers) {
    if (!driver) continue;
    storeLe32(out, driver->trackPos);
    storeLe32(out + 4, static_cast<uint32_t>(driver->lateral));
    out += kKeptPositionSize;
  }
  // The head of each payload that frames since the last point wrote; the rest of latestRecord is
  // as an earlier point keeps it.
  for (uint16_t type = 0; type < rpy::kStoredRecordTypes; ++type) {
    const uint16_t length = keptLength_[type];
    if (length == 0) continue;
    storeLe16(out, length);
    std::memcpy(out + kKeptLengthSize, latestRecord[type], length);
    out += kKeptLengthSize + length;
    keptLength_[type] = 0;
  }
}

void ReplayPlayer::restorePoint(size_t index) {
  const TimelinePoint& point = timeline_.point(index);
  file_.seek(point.fileOffset);
  playbackPosition = point.position;
  session = point.session;

  // The standings follow from the crossing tables and the session time alone; the order also
  // depends on how earlier sorts left tied cars, so it is taken as kept. (A session kind of 255
  // reads like "no session yet", so whether a clock was read is kept on its own.)
  raceOrder.resetOrder(point.mode);
  if (point.clockRead) raceOrder.advanceTo(point.sessionTimeMs, drivers);
  std::memcpy(raceOrder.order, point.order, sizeof raceOrder.order);
  sessionTimeMs_ = point.sessionTimeMs;
  clockRead_ = point.clockRead;
  nextCrossingMs_ = 0;

  ByteReader kept(timeline_.kept(index), timeline_.keptSize(index));
  for (auto& driver : drivers) {
    if (!driver) continue;
    uint32_t trackPos = 0, lateral = 0;
    kept.u32(trackPos);
    kept.u32(lateral);
    driver->trackPos = trackPos;
    driver->lateral = static_cast<int32_t>(lateral);
    driver->seen = 0;
  }
  restoreKeptPayloads(index);

  // Nothing of the frames played before may linger: no payload waits in the read buffer, and the
  // single car's lateral cache starts again from code 0 (offset 0).
  for (auto& pending : pending_) pending = {};
  seenSlots_ = frameSeen_ = 0;
  lastLateralCode_ = 0;
  lastLateral_ = 0;
}

void ReplayPlayer::restoreKeptPayloads(size_t index) {
  // Byte i of a kept payload comes from the latest payload of its type longer than i. Walking back
  // from the point, each earlier point adds the bytes beyond what the later ones cover.
  std::memset(latestRecord, 0, sizeof latestRecord);
  uint16_t covered[rpy::kStoredRecordTypes] = {};
  const size_t positions = keptPositionBytes();
  for (size_t i = index + 1; i-- > 0;) {
    const TimelinePoint& point = timeline_.point(i);
    if (point.keptTypes == 0) continue;
    ByteReader kept(timeline_.kept(i), timeline_.keptSize(i));
    if (!kept.skip(positions)) continue;
    for (uint16_t type = 0; type < rpy::kStoredRecordTypes; ++type) {
      if ((point.keptTypes & (1u << type)) == 0) continue;
      uint16_t length = 0;
      if (!kept.u16(length) || length > rpy::kStoredPayloadSize || kept.remaining() < length) break;
      if (length > covered[type]) {
        std::memcpy(latestRecord[type] + covered[type], kept.current() + covered[type], length - covered[type]);
        covered[type] = length;
      }
      kept.skip(length);
    }
  }
}

uint32_t ReplayPlayer::timelinePosition() const { return std::min(playbackPosition, timeline_.frames()); }

bool ReplayPlayer::seekTo(uint32_t position) {
  if (timeline_.empty()) return false;
  position = std::min(position, timeline_.frames());
  replaying_ = Replaying::Jump;
  restorePoint(timeline_.pointBefore(position));
  const uint32_t now = clock_.tickMs();
  uint64_t target = position;
  if (playbackPosition < target) playFrames(now, target);
  replaying_ = Replaying::No;
  // A jump ends a search for the next session as the next session itself would: real-time play
  // from where the jump landed, which would otherwise be searched on from at the next step.
  if (speed == kNextSession) {
    speed = kRealTime;
    startTick = startTickFor(now, rpy::kFramesPerSecond);
    return true;
  }
  // The clock goes on from the new position at the present speed; a pause stays one.
  if (startTick != 0 && speed > 0) startTick = startTickFor(now, static_cast<uint32_t>(speed) * rpy::kFramesPerSecond);
  return true;
}

bool ReplayPlayer::seekBySeconds(int32_t seconds) {
  const int64_t target = static_cast<int64_t>(timelinePosition()) + static_cast<int64_t>(seconds) * rpy::kFramesPerSecond;
  return seekTo(static_cast<uint32_t>(std::clamp<int64_t>(target, 0, timeline_.frames())));
}
