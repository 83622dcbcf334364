#include "results/lap_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/byte_reader.h"
#include "platform/file_reader.h"
#include "replay/replay_format.h"
#include "track/track.h"

using namespace lap_analysis;

namespace {

constexpr uint32_t kNoCrossing = 0xFFFFFFFF;
constexpr double kFrameMs = 1000.0 / rpy::kFramesPerSecond;
// A clock record whose time lies this close below the time counted in frames since the last one
// that was taken (its hundredths are truncated) does not move the time base.
constexpr double kClockSlackMs = 10.5;
// A speed is taken over this many steps on either side (1 % of the lap each): positions come in
// whole race-data units, which on a short track are not much less than a frame's travel.
constexpr int kSpeedSpan = 6;

// The time of crossing `index` of a table, or kNoCrossing beyond its end.
uint32_t crossingAt(const uint32_t* table, int index) {
  if (index < 0 || index >= kCrossingTableSize) return kNoCrossing;
  const uint32_t t = table[index] & kCrossingTimeMask;
  return t == kCrossingEnd ? kNoCrossing : t;
}

uint32_t roundMs(float ms) { return ms <= 0 ? 0 : static_cast<uint32_t>(std::lround(ms)); }

}  // namespace

LapAnalysis::LapAnalysis(double lapLength) { setLapLength(lapLength); }

void LapAnalysis::setLapLength(double lapLength) {
  lapLength_ = lapLength > 0 && std::isfinite(lapLength) ? lapLength : 0;
}

double LapAnalysis::sampleDistance(int k) const { return lapLength_ * kTrackUnitsPerRaceUnit * k / kTraceSteps; }

const LapTrace* LapAnalysis::find(SessionKind session, uint8_t slot, uint16_t lap) const {
  for (const LapTrace& t : traces_)
    if (t.session == session && t.slot == slot && t.lap == lap) return &t;
  return nullptr;
}

int LapAnalysis::indexOf(const LapTrace* trace) const {
  if (trace == nullptr || traces_.empty() || trace < traces_.data() || trace >= traces_.data() + traces_.size())
    return -1;
  return static_cast<int>(trace - traces_.data());
}

SectorTimes LapAnalysis::sectors(const LapTrace& trace) const {
  SectorTimes out;
  uint32_t start = 0;
  for (int j = 0; j < kSectors; ++j) {
    const int end = (j + 1) * kSectorSteps;
    if (end >= trace.known) break;
    // The last sector ends at the crossing itself, so the three add up to the lap time.
    uint32_t at = j + 1 == kSectors ? trace.timeMs() : roundMs(sampleMs(trace, end));
    at = std::clamp(at, start, trace.timeMs());
    out.ms[j] = at - start;
    start = at;
    out.known = static_cast<uint8_t>(j + 1);
  }
  return out;
}

void LapAnalysis::summarize() {
  ++revision_;
  for (int s = 0; s < kSessionKinds; ++s) {
    SessionSectors& session = sectors_[s];
    session = SessionSectors{};
    for (size_t i = 0; i < traces_.size(); ++i) {
      const LapTrace& t = traces_[i];
      if (static_cast<int>(t.session) != s || !t.complete) continue;
      CarSectors& car = session.cars[t.slot];
      const int index = static_cast<int>(i);
      if (car.lastTrace < 0 || traces_[car.lastTrace].lap < t.lap) car.lastTrace = index;
      if (!t.valid) continue;
      if (car.bestTrace < 0 || t.timeMs() < traces_[car.bestTrace].timeMs()) car.bestTrace = index;
      if (session.bestTrace < 0 || t.timeMs() < traces_[session.bestTrace].timeMs()) session.bestTrace = index;
      const SectorTimes st = sectors(t);
      for (int j = 0; j < st.known; ++j) {
        const SectorBest here{st.ms[j], t.slot, t.lap};
        if (!car.best[j].known() || st.ms[j] < car.best[j].ms) car.best[j] = here;
        if (!session.best[j].known() || st.ms[j] < session.best[j].ms) session.best[j] = here;
      }
    }
    for (CarSectors& car : session.cars) {
      uint32_t sum = 0;
      bool all = true;
      for (const SectorBest& b : car.best) {
        all = all && b.known();
        sum += b.ms;
      }
      car.idealMs = all ? sum : 0;
    }
  }
}

size_t LapAnalysis::memoryBytes() const {
  return traces_.capacity() * sizeof(LapTrace) + samples_.capacity() * sizeof(float);
}

void LapAnalysis::reserve(size_t laps) {
  traces_.reserve(laps);
  samples_.reserve(laps * kTraceSamples);
  bounded_ = true;
}

void LapAnalysis::clear() {
  traces_.clear();
  samples_.clear();
  sectors_ = {};
  ++revision_;
}

// ---------------------------------------------------------------------------------------------

LapTraceBuilder::LapTraceBuilder(LapAnalysis& out, const DriverSlots& drivers, bool growing)
    : out_(out), drivers_(drivers), growing_(growing) {}

void LapTraceBuilder::beginFrameAt(SessionKind kind, double sessionMs) {
  framePositions_ = 0;
  const int k = kind == SessionKind::Race ? 1 : 0;
  if (k != session_) startSession(static_cast<uint8_t>(k));
  anchorMs_ = sessionMs;
  framesSinceAnchor_ = 0;
  anchored_ = true;
}

void LapTraceBuilder::beginFrame() {
  framePositions_ = 0;
  if (anchored_) ++framesSinceAnchor_;
}

void LapTraceBuilder::sessionClock(uint32_t clock) {
  const int kind = rpy::sessionKind(clock) != 0 ? 1 : 0;
  const double clockMs = rpy::sessionHundredths(clock) * 10.0;
  if (kind != session_) {
    startSession(static_cast<uint8_t>(kind));
    anchored_ = false;
  }
  // Frames are 1/36 s apart; the clock's hundredths are truncated. The frame count keeps the time
  // exact as long as the clock agrees with it; a clock that does not moves the time base.
  const double counted = anchorMs_ + framesSinceAnchor_ * kFrameMs;
  if (!anchored_ || clockMs > counted + 0.5 || clockMs < counted - kClockSlackMs) {
    anchorMs_ = clockMs;
    framesSinceAnchor_ = 0;
    anchored_ = true;
  }
}

void LapTraceBuilder::carPosition(uint8_t slot, uint32_t trackPos) {
  if (slot >= kSlots) return;
  framePositions_ |= 1u << slot;
  frameTrackPos_[slot] = trackPos & rpy::kTrackPosMask;
}

void LapTraceBuilder::endFrame() {
  if (session_ < 0 || out_.lapLength_ <= 0) return;
  const double now = anchorMs_ + framesSinceAnchor_ * kFrameMs;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!drivers_[slot]) continue;
    CarState& car = cars_[slot];
    if (growing_ && car.nextMs == kNoCrossing) takeNewCrossing(slot, car);
    if (car.nextMs != kNoCrossing && car.nextMs <= now) advance(slot, now);
    if ((framePositions_ >> slot & 1u) != 0 && car.trace >= 0)
      addPoint(car, now, static_cast<double>(frameTrackPos_[slot]), false);
  }
}

void LapTraceBuilder::finish() {
  for (CarState& car : cars_) closeLap(car, false);
  session_ = -1;
  out_.summarize();
}

void LapTraceBuilder::startSession(uint8_t kind) {
  for (CarState& car : cars_) closeLap(car, false);
  session_ = kind;
  // A session that comes again starts its laps afresh, as the standings do.
  const SessionKind k = kind != 0 ? SessionKind::Race : SessionKind::Training;
  std::erase_if(out_.traces_, [k](const LapTrace& t) { return t.session == k; });
  for (int slot = 0; slot < kSlots; ++slot) {
    CarState& car = cars_[slot];
    car = CarState{};
    if (!drivers_[slot]) continue;
    const uint32_t* table = kind != 0 ? drivers_[slot]->raceCrossings : drivers_[slot]->trainingCrossings;
    car.nextMs = crossingAt(table, 0);
  }
}

// Consumes every crossing of the car up to `nowMs`: the open lap ends where the frames reached its
// crossing, and the lap that starts there opens.
void LapTraceBuilder::advance(int slot, double nowMs) {
  CarState& car = cars_[slot];
  const uint32_t* table = session_ != 0 ? drivers_[slot]->raceCrossings : drivers_[slot]->trainingCrossings;
  while (car.nextMs != kNoCrossing && car.nextMs <= nowMs) {
    closeLap(car, true);
    ++car.cursor;
    car.nextMs = crossingAt(table, car.cursor + 1);
    // A table out of order gives a lap that ends before it starts: it has no trace.
    if (car.nextMs != kNoCrossing && car.nextMs > crossingAt(table, car.cursor)) openLap(slot, car);
    // A growing table does not know the end yet: the lap opens and takes it later.
    else if (growing_ && car.nextMs == kNoCrossing && crossingAt(table, car.cursor) != kNoCrossing) openLap(slot, car);
  }
}

// A growing table may have gained the crossing the car waits for: the open lap takes it as its end
// (or, when it is not later than the start, loses its trace).
void LapTraceBuilder::takeNewCrossing(int slot, CarState& car) {
  const uint32_t* table = session_ != 0 ? drivers_[slot]->raceCrossings : drivers_[slot]->trainingCrossings;
  const uint32_t next = crossingAt(table, car.cursor + 1);
  if (next == kNoCrossing) return;
  car.nextMs = next;
  if (car.trace < 0) return;
  LapTrace& t = out_.traces_[car.trace];
  if (next > t.startMs) {
    t.endMs = next;
    t.valid = (table[car.cursor + 1] & kCrossingInvalidLap) == 0;
  } else {
    t.endMs = t.startMs;
    car.trace = -1;
  }
}

void LapTraceBuilder::openLap(int slot, CarState& car) {
  const uint32_t* table = session_ != 0 ? drivers_[slot]->raceCrossings : drivers_[slot]->trainingCrossings;
  LapTrace t;
  t.slot = static_cast<uint8_t>(slot);
  t.session = session_ != 0 ? SessionKind::Race : SessionKind::Training;
  t.lap = static_cast<uint16_t>(car.cursor + 2);
  t.startMs = crossingAt(table, car.cursor);
  t.endMs = crossingAt(table, car.cursor + 1);
  t.valid = t.endMs != kNoCrossing && (table[car.cursor + 1] & kCrossingInvalidLap) == 0;
  // Within reserved room only: the live tick does not allocate.
  if (out_.bounded_ && out_.traces_.size() >= out_.traces_.capacity()) return;
  t.first = static_cast<uint32_t>(out_.samples_.size());
  t.known = 1;
  out_.samples_.resize(out_.samples_.size() + kTraceSamples, 0.0f);
  car.trace = static_cast<int>(out_.traces_.size());
  out_.traces_.push_back(t);
  car.lastMs = t.startMs;
  car.lastPos = 0;
}

void LapTraceBuilder::closeLap(CarState& car, bool reached) {
  if (car.trace < 0) return;
  if (reached) {
    LapTrace& t = out_.traces_[car.trace];
    addPoint(car, t.endMs, out_.lapLength_, true);
  }
  car.trace = -1;
}

// Takes one point of the open lap and fills the samples up to its distance by interpolating from
// the last point. Positions that go backwards, that still belong to the lap before (near the end of
// the lap just after its start) or already to the next one are left out, so the trace only ever
// moves forward; a car that stands still keeps the time at which it got there.
void LapTraceBuilder::addPoint(CarState& car, double ms, double pos, bool end) {
  LapTrace& t = out_.traces_[car.trace];
  const double length = out_.lapLength_;
  if (end) {
    ms = std::max(ms, car.lastMs);
  } else {
    if (ms < car.lastMs) return;
    pos = std::min(pos, length);
    if (pos <= car.lastPos) return;
    // Far ahead from near the line: the end of the lap before, still shown after its crossing.
    if (pos - car.lastPos > length / 2 && car.lastPos < length / 4) return;
    ++t.positions;
  }
  float* samples = out_.samples_.data() + t.first;
  // The last sample is the crossing itself: only the end of the lap reaches it.
  const double step = length / kTraceSteps;
  while (t.known < kTraceSteps) {
    const double d = t.known * step;
    if (d > pos) break;
    const double at = pos > car.lastPos ? car.lastMs + (ms - car.lastMs) * (d - car.lastPos) / (pos - car.lastPos) : ms;
    samples[t.known++] = static_cast<float>(at - t.startMs);
  }
  if (end) {
    samples[kTraceSteps] = static_cast<float>(t.timeMs());
    t.known = kTraceSamples;
    t.complete = true;
  }
  car.lastMs = ms;
  car.lastPos = pos;
}

// ---------------------------------------------------------------------------------------------

double lapLengthOf(const Track* track) {
  if (track == nullptr) return 0;
  uint64_t total = 0;
  for (const TrackSection* s = track->first.get(); s != nullptr; s = s->next.get())
    total = std::max<uint64_t>(total, static_cast<uint64_t>(s->record.start) + s->record.length);
  return static_cast<double>(total) / kTrackUnitsPerRaceUnit;
}

namespace {

void handleRecord(LapTraceBuilder& builder, uint16_t type, const uint8_t* payload, uint32_t size,
                  uint8_t singleCarSlot) {
  if (type == rpy::kSingleCarPosition) {
    if (size >= 8) builder.carPosition(singleCarSlot, loadLe32(payload));
  } else if (type == rpy::kCarPositionList) {
    for (uint32_t at = 0; at + rpy::kCarPositionEntrySize <= size; at += rpy::kCarPositionEntrySize) {
      const uint32_t d0 = loadLe32(payload + at);
      builder.carPosition(static_cast<uint8_t>((d0 >> rpy::kPositionSlotShift) & 31), d0);
    }
  } else if (type == rpy::kSessionClock) {
    if (size >= 4) builder.sessionClock(loadLe32(payload));
  }
}

// One frame from the reader's position; false at the end of the stream.
bool readFrame(FileReader& file, LapTraceBuilder& builder, uint8_t singleCarSlot) {
  const uint8_t* header = file.peek(rpy::kFrameHeaderSize);
  if (header == nullptr) return false;
  const uint32_t length = loadLe16(header);
  file.consume(rpy::kFrameHeaderSize);
  builder.beginFrame();
  uint32_t offset = rpy::kFrameHeaderSize;
  bool more = true;
  while (offset < length) {
    const uint8_t* record = file.peek(rpy::kRecordHeaderSize);
    if (record == nullptr) {
      more = false;
      break;
    }
    const uint16_t type = loadLe16(record);
    const uint16_t recordLength = loadLe16(record + 2);
    const uint32_t size = rpy::recordPayloadSize(recordLength);
    if (recordLength < rpy::kMinRecordLength) {
      // The rest of the frame is padding, as in playback.
      file.consume(rpy::kRecordHeaderSize);
      offset += rpy::kRecordHeaderSize;
      if (offset < length && !file.skip(length - offset)) more = false;
      break;
    }
    if (size > rpy::kMaxRecordPayload) {
      file.consume(rpy::kRecordHeaderSize);
      if (!file.skip(size)) {
        more = false;
        break;
      }
    } else {
      record = file.peek(rpy::kRecordHeaderSize + size);
      if (record == nullptr) {
        more = false;
        break;
      }
      handleRecord(builder, type, record + rpy::kRecordHeaderSize, size, singleCarSlot);
      file.consume(rpy::kRecordHeaderSize + size);
    }
    offset += rpy::kRecordHeaderSize + size;
  }
  builder.endFrame();
  return more;
}

}  // namespace

bool buildReplayLapAnalysis(const char* path, uint64_t framesOffset, uint8_t singleCarSlot, const DriverSlots& drivers,
                            LapAnalysis& out, std::atomic<uint32_t>* progress, const std::atomic<bool>* cancel) {
  out.clear();
  FileReader file;
  if (path == nullptr || !file.open(path) || !file.seek(framesOffset)) return false;
  LapTraceBuilder builder(out, drivers);
  const uint64_t size = file.size() != 0 ? file.size() : 1;
  for (uint32_t frames = 0;; ++frames) {
    if ((frames & 4095) == 0) {
      if (progress != nullptr) progress->store(static_cast<uint32_t>(file.position() * 1000 / size));
      if (cancel != nullptr && cancel->load()) break;
    }
    if (!readFrame(file, builder, singleCarSlot)) break;
  }
  builder.finish();
  if (progress != nullptr) progress->store(1000);
  return true;
}

// ---------------------------------------------------------------------------------------------

double traceSpeed(const LapAnalysis& analysis, const LapTrace& trace, int k) {
  if (trace.known < 2 || k < 0 || k >= trace.known) return 0;
  const int lo = std::max(0, k - kSpeedSpan);
  const int hi = std::min(trace.known - 1, k + kSpeedSpan);
  const double dt = analysis.sampleMs(trace, hi) - analysis.sampleMs(trace, lo);
  if (hi == lo || dt <= 0) return 0;
  return (analysis.sampleDistance(hi) - analysis.sampleDistance(lo)) * 1000.0 / dt;
}

std::vector<LapCompareRow> compareLaps(const LapAnalysis& analysis, const LapTrace& a, const LapTrace& b) {
  std::vector<LapCompareRow> rows;
  const int n = std::min(a.known, b.known);
  rows.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    LapCompareRow r;
    r.distance = analysis.sampleDistance(k);
    r.sector = k == 0 ? 1 : (k - 1) / kSectorSteps + 1;
    r.msA = analysis.sampleMs(a, k);
    r.msB = analysis.sampleMs(b, k);
    r.deltaMs = r.msA - r.msB;
    r.speedA = traceSpeed(analysis, a, k);
    r.speedB = traceSpeed(analysis, b, k);
    rows.push_back(r);
  }
  return rows;
}

std::string lapCompareCsv(const std::vector<LapCompareRow>& rows) {
  std::string out = "distance,sector,time_a_ms,time_b_ms,delta_ms,speed_a,speed_b\r\n";
  char line[160];
  for (const LapCompareRow& r : rows) {
    std::snprintf(line, sizeof line, "%.1f,%d,%.1f,%.1f,%.1f,%.1f,%.1f\r\n", r.distance, r.sector, r.msA, r.msB,
                  r.deltaMs, r.speedA, r.speedB);
    out += line;
  }
  return out;
}
