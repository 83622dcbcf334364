#pragma once
// Lap analysis: for every car and every lap (between two of its line crossings) the time at which
// the car reached each point of the lap, sampled at fixed steps of track distance and interpolated
// between frames; from these, the three sector times of each lap, each car's best sectors and
// ideal lap, the session's best sectors, and the comparison of any two laps along the track.
//
// The traces are built in one pass over the frame stream: `LapTraceBuilder` takes the frames'
// session clocks and car positions and turns them into samples as they come, keeping no frames.
// `buildReplayLapAnalysis` feeds it from a replay file.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "race/driver.h"
#include "results/results.h"

class Track;

namespace lap_analysis {

// Steps of track distance per lap: a trace holds kTraceSteps + 1 samples, from the line (0) to the
// line again (kTraceSteps). Divisible by the sectors, so the sector ends are samples.
constexpr int kTraceSteps = 600;
constexpr int kTraceSamples = kTraceSteps + 1;
constexpr int kSectors = 3;
constexpr int kSectorSteps = kTraceSteps / kSectors;
// A replay position (race-data unit) is this many track units.
constexpr double kTrackUnitsPerRaceUnit = 9.84252;

}  // namespace lap_analysis

// One lap of one car: from the crossing that starts it to the crossing that ends it.
struct LapTrace {
  uint8_t slot = 0;
  SessionKind session = SessionKind::Training;
  // The number of the crossing that ends the lap, as the results count laps (the first timed lap is
  // lap 2, since the first crossing counts a lap without a time).
  uint16_t lap = 0;
  uint32_t startMs = 0;  // session time of the crossings
  uint32_t endMs = 0;
  bool valid = false;     // the crossing table gives the lap a valid time
  bool complete = false;  // every sample is known: the frames reached the ending crossing
  uint16_t known = 0;     // samples known from the line on (kTraceSamples when complete)
  uint32_t positions = 0; // positions of the car that the frames gave within the lap
  uint32_t first = 0;     // index of sample 0 in LapAnalysis::samples()
  uint32_t timeMs() const { return endMs - startMs; }
};

// A lap's three sector times in milliseconds; `known` sectors from the first are known (a lap cut
// by the end of the file knows fewer than three). They add up to the lap time when all are known.
struct SectorTimes {
  std::array<uint32_t, lap_analysis::kSectors> ms{};
  uint8_t known = 0;
};

struct SectorBest {
  uint32_t ms = 0;
  uint8_t slot = 0;
  uint16_t lap = 0;  // 0: none (timed laps start at lap 2); a best of 0 ms is still a best
  bool known() const { return lap != 0; }
};

struct CarSectors {
  int lastTrace = -1;  // the car's last complete lap (index into traces()), -1 none
  int bestTrace = -1;  // its fastest complete valid lap (the earlier of equal ones), -1 none
  std::array<SectorBest, lap_analysis::kSectors> best{};  // from complete valid laps
  uint32_t idealMs = 0;  // sum of the best sectors; 0 until all three are known (or all are 0 ms)
};

struct SessionSectors {
  std::array<CarSectors, kSlots> cars{};
  std::array<SectorBest, lap_analysis::kSectors> best{};  // the session's best sector overall
  int bestTrace = -1;  // the session's fastest complete valid lap, -1 none
};

class LapAnalysis {
 public:
  // `lapLength`: the lap's length in race-data units (the positions of the frames); the track's
  // length in track units / kTrackUnitsPerRaceUnit. Not positive: no lap can be traced.
  explicit LapAnalysis(double lapLength = 0);

  double lapLength() const { return lapLength_; }
  // A new lap length; the traces already made are cleared with clear() by the caller.
  void setLapLength(double lapLength);
  // The distance of sample k in track units.
  double sampleDistance(int k) const;
  const std::vector<LapTrace>& traces() const { return traces_; }
  // Sample k of a trace: milliseconds since the lap's start at which the car reached it.
  float sampleMs(const LapTrace& trace, int k) const { return samples_[trace.first + static_cast<uint32_t>(k)]; }
  // The trace of lap `lap` of the car in `slot` (null when there is none).
  const LapTrace* find(SessionKind session, uint8_t slot, uint16_t lap) const;
  int indexOf(const LapTrace* trace) const;

  SectorTimes sectors(const LapTrace& trace) const;
  const SessionSectors& sessionSectors(SessionKind kind) const { return sectors_[static_cast<int>(kind)]; }
  // Works the best sectors, ideal laps and last and best laps out from the traces.
  void summarize();

  // Heap bytes held (benchmarks print them).
  size_t memoryBytes() const;
  // Room for `laps` traces without allocating (the live tick adds laps as they complete); from
  // then on a lap that finds no room is not traced.
  void reserve(size_t laps);
  void clear();
  // Counts every summary and clear, so that a window can tell that a growing analysis moved on.
  uint32_t revision() const { return revision_; }

 private:
  friend class LapTraceBuilder;
  double lapLength_ = 0;
  std::vector<LapTrace> traces_;
  std::vector<float> samples_;
  std::array<SessionSectors, kSessionKinds> sectors_{};
  bool bounded_ = false;  // reserve() fixed the room
  uint32_t revision_ = 0;
};

// Turns frames into traces. Per frame: beginFrame, any number of sessionClock and carPosition calls
// in the frame's order, endFrame; finish after the last frame. The crossing tables come from the
// drivers (training or race table by the session clock's kind, as the standings take them).
//
// A growing builder (a live race) takes tables that gain crossings while the frames come: a lap
// opens at its starting crossing while its ending one is still unknown, and takes its end and its
// validity once the table tells them.
class LapTraceBuilder {
 public:
  LapTraceBuilder(LapAnalysis& out, const DriverSlots& drivers, bool growing = false);

  void beginFrame();
  // A frame whose time is known exactly: its session and the milliseconds since the session's
  // start (in place of beginFrame and a session clock).
  void beginFrameAt(SessionKind kind, double sessionMs);
  // A session clock record's word (kind in bits 0..7, hundredths in bits 8..31).
  void sessionClock(uint32_t clock);
  void carPosition(uint8_t slot, uint32_t trackPos);
  void endFrame();
  // Ends the laps still open: they stay incomplete. Then summarizes.
  void finish();

 private:
  struct CarState {
    int cursor = -1;   // index of the crossing that started the current lap; -1 before the first
    int trace = -1;    // the open lap's trace, -1 none
    uint32_t nextMs = 0;  // the time of the crossing that ends the current lap (kNoCrossing: none)
    double lastMs = 0;    // the last point taken into the open lap: time since the session start
    double lastPos = 0;   // and distance in race-data units
  };
  void startSession(uint8_t kind);
  void advance(int slot, double nowMs);
  void openLap(int slot, CarState& car);
  void closeLap(CarState& car, bool reached);
  void addPoint(CarState& car, double ms, double pos, bool end);
  void takeNewCrossing(int slot, CarState& car);

  LapAnalysis& out_;
  const DriverSlots& drivers_;
  const bool growing_;
  std::array<CarState, kSlots> cars_{};
  int session_ = -1;  // 0 training, 1 race, -1 before the first clock
  // Frame time: the last clock that moved the time base, and the frames since then.
  double anchorMs_ = 0;
  uint32_t framesSinceAnchor_ = 0;
  bool anchored_ = false;
  uint32_t framePositions_ = 0;  // bit i: the frame gave slot i a position
  std::array<uint32_t, kSlots> frameTrackPos_{};
};

// The lap length in race-data units of a loaded track (the end of its furthest section); 0 without
// one.
double lapLengthOf(const Track* track);

// Reads a replay's frame stream from `framesOffset` (the first frame) to the end and builds the
// traces. `progress`, when given, receives the fraction of the file read in thousandths; `cancel`,
// when given and set, stops the pass early (the laps read so far stay). False when the file cannot
// be read.
bool buildReplayLapAnalysis(const char* path, uint64_t framesOffset, uint8_t singleCarSlot, const DriverSlots& drivers,
                            LapAnalysis& out, std::atomic<uint32_t>* progress = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

// One row of a lap comparison at sample k: distance in track units, the time each lap took to reach
// it, the delta (a − b: above zero where lap a is behind) and each lap's speed there in track units
// per second.
struct LapCompareRow {
  double distance = 0;
  int sector = 1;
  double msA = 0, msB = 0, deltaMs = 0;
  double speedA = 0, speedB = 0;
};
// The samples both laps know, from the line on.
std::vector<LapCompareRow> compareLaps(const LapAnalysis& analysis, const LapTrace& a, const LapTrace& b);
// Speed in track units per second at sample k of a trace, over 1 % of the lap on either side of it.
double traceSpeed(const LapAnalysis& analysis, const LapTrace& trace, int k);
// The comparison as CSV (CR LF line ends, a header line first).
std::string lapCompareCsv(const std::vector<LapCompareRow>& rows);
