#pragma once
// A simulated race meeting on a real track: a training session and a race, with cars that drive
// the track at their own varying pace, overtake, lap one another and visit the pits in training.
// The simulation is deterministic for a given seed, so it can be run once to collect the line
// crossings (which precede the frames in a replay) and again to write the frames.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Track;

// The track as the simulation sees it: its length and, in buckets along the lap, how fast a car
// can go there (1 on a straight) and which side is the inside of a curve.
struct TrackProfile {
  double lengthRace = 0;  // lap length in race-data units
  double lateralLimit = 0;  // how far from the reference line a car may drift, race-data units
  std::vector<double> pace;   // per bucket, 0..1
  std::vector<int> inside;    // per bucket: +1 left curve, -1 right curve, 0 straight
  double lapAtUnitSpeed = 0;  // lap time in seconds at speed factor 1 per race-data unit/s

  static TrackProfile fromTrack(const Track& track);
  size_t bucketAt(double pos) const;
};

struct MeetingOptions {
  int drivers = 12;
  double trainingSeconds = 120;
  double raceSeconds = 180;
  double lapSeconds = 45;  // lap time of the fastest car
  uint32_t seed = 1;
};

struct SimDriver {
  std::string firstName, lastName;
  uint32_t carType = 0;
  uint32_t slot = 0;
};

// One car as a frame shows it.
struct CarView {
  uint32_t slot = 0;
  uint32_t trackPos = 0;  // race-data units, 0 .. lap length
  int32_t lateral = 0;    // race-data units
  bool onTrack = false;
};

// Crossings per session, in milliseconds since the session start, with bit 28 for a lap without
// a valid time.
struct CarCrossings {
  std::vector<uint32_t> sessions[2];
};

class Meeting {
 public:
  Meeting(const MeetingOptions& options, const TrackProfile& profile);

  const std::vector<SimDriver>& drivers() const { return drivers_; }
  uint32_t sessionFrames(int kind) const { return frames_[kind]; }

  // Runs session `kind` (0 training, 1 race) from its start; `frame` gets every frame's cars.
  using FrameFn = std::function<void(uint32_t frameIndex, const std::vector<CarView>& cars)>;
  void runSession(int kind, const FrameFn& frame);
  // After runSession: the crossings of each driver (same order as drivers()).
  const std::vector<CarCrossings>& crossings() const { return crossings_; }

  static constexpr size_t kMaxCrossings = 128;  // what a crossing table holds

 private:
  struct Car;
  void startSession(int kind);
  void stepCar(size_t i, int kind, uint32_t frame);

  MeetingOptions options_;
  const TrackProfile& profile_;
  std::vector<SimDriver> drivers_;
  std::vector<double> basePace_;  // seconds per lap, per driver
  std::vector<CarCrossings> crossings_;
  std::vector<uint32_t> bestTraining_;
  uint32_t frames_[2] = {};
  uint64_t rng_ = 0;
  struct CarState {
    double pos = 0;
    double lateral = 0;
    double lateralTarget = 0;
    double lapPace = 1;  // this lap's factor on the base pace
    bool onTrack = false;
    uint32_t joinFrame = 0;  // training: when the car leaves the pits
    int lapsLeftInRun = 0;
    bool invalidNext = false;
    uint32_t lastCrossingMs = 0;
  };
  std::vector<CarState> cars_;

  double random01();
  uint32_t randomBelow(uint32_t n);
};

// Made-up driver names: includes a 16-character last name and an empty first name.
std::vector<SimDriver> makeDrivers(int count, uint32_t seed);
