/*
 * Simulates a race meeting deterministically from its seed. TrackProfile reduces a track to 1024
 * buckets of pace and curve side. Meeting draws the drivers and their base lap times; runSession
 * then steps every car once per frame at 36 frames a second and records each line crossing in ms,
 * with bit 28 set for an invalid lap. The training must run before the race, because the race grid
 * is ordered by the best valid training laps that stepCar records.
 */
#include "writers/meeting.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "race/driver.h"
#include "track/track.h"

namespace {

constexpr double kTrackUnitsPerRaceUnit = 9.84252;
constexpr double kCurveTurnPerUnit = 2.925836158534326e-9;  // radians per unit of a curve's K
constexpr size_t kBuckets = 1024;
constexpr int kFps = 36;
constexpr uint32_t kInvalidLapBit = 1u << 28;

}  // namespace

TrackProfile TrackProfile::fromTrack(const Track& track) {
  TrackProfile p;
  uint64_t total = 0;
  for (const TrackSection* s = track.first.get(); s; s = s->next.get())
    total = std::max<uint64_t>(total, static_cast<uint64_t>(s->record.start) + s->record.length);
  p.lengthRace = static_cast<double>(total) / kTrackUnitsPerRaceUnit;
  // A track without a positive reference uses 200; the cars stay within 60 % of it on either side.
  const double lateralReference = track.lateralReference() > 0 ? track.lateralReference() : 200;
  p.lateralLimit = 0.6 * lateralReference / kTrackUnitsPerRaceUnit;
  p.pace.assign(kBuckets, 1.0);
  p.inside.assign(kBuckets, 0);
  for (size_t b = 0; b < kBuckets; ++b) {
    const double d = (static_cast<double>(b) + 0.5) * static_cast<double>(total) / kBuckets;
    const TrackSection* s = track.first.get();
    while (s->next && d >= static_cast<double>(s->record.start) + s->record.length) s = s->next.get();
    // Only sections of type 2 with a non-zero K slow the pace. Every other bucket keeps pace 1.0
    // and inside 0.
    if (s->record.type == 2 && s->record.k != 0) {
      // Slower the tighter the curve; the inside is the side the curve turns to.
      const double angle = std::fabs(s->record.k * kCurveTurnPerUnit);
      const double radius = s->record.length / angle;
      // A radius of 600 gives 0.45 + 0.2 = 0.65; a radius of 150 or less gives 0.5, and 1410 or
      // more gives 0.92.
      p.pace[b] = std::clamp(0.45 + radius / 3000.0, 0.5, 0.92);
      p.inside[b] = s->record.k > 0 ? 1 : -1;
    }
  }
  // Braking before a curve and accelerating out of it: the pace changes by a little per bucket.
  for (int round = 0; round < 2; ++round) {
    // The backward pass lets the pace rise by at most 0.02 per bucket leading into a slower
    // bucket, and the forward pass by at most 0.012 after it. Indices wrap around, and the second
    // round carries limits across the wrap.
    for (size_t i = kBuckets; i-- > 0;) p.pace[i] = std::min(p.pace[i], p.pace[(i + 1) % kBuckets] + 0.02);
    for (size_t i = 0; i < kBuckets; ++i) p.pace[i] = std::min(p.pace[i], p.pace[(i + kBuckets - 1) % kBuckets] + 0.012);
  }
  // The time one lap takes at unit speed through these paces; stepCar scales speed by it, so a lap
  // takes exactly the car's lap time.
  for (double pace : p.pace) p.lapAtUnitSpeed += (p.lengthRace / kBuckets) / pace;
  return p;
}

size_t TrackProfile::bucketAt(double pos) const {
  if (lengthRace <= 0) return 0;
  // Half the length gives bucket 512; a position at or past the length stays in the last bucket.
  auto b = static_cast<size_t>(pos / lengthRace * kBuckets);
  return b < kBuckets ? b : kBuckets - 1;
}

std::vector<SimDriver> makeDrivers(int count, uint32_t seed) {
  static const char* const kFirst[] = {"Anton", "Bela",   "Carlo", "Dario",  "Elias",  "Filip", "Gustav", "Henrik",
                                       "Ivo",   "Jonas",  "Karel", "Lukas",  "Marek",  "Nils",  "Oskar",  "Pavel",
                                       "Rafael", "Stefan", "Tomas", "Ulrik", "Viktor", "Wim",   "Xaver",  "Yannick",
                                       "Zdenek", "Emil",   "Jiri",  "Leon",   "Milan",  "Otto",  "Aurelio"};
  static const char* const kLast[] = {"Brandt", "Castell", "Dvorak",  "Eriksen", "Falk",   "Gerlach", "Hollis",
                                      "Ilves",  "Jansky",  "Kowal",   "Lindqvist", "Moretti", "Novak", "Orsini",
                                      "Petrov", "Quist",   "Rasmussen", "Stahl", "Tanaka", "Ulmer",  "Varga",
                                      "Weber",  "Yilmaz",  "Zeller",  "Ek",      "Sauvage", "Oduya",  "Marchetti",
                                      "Halvorsen", "Kiraly", "Brenner"};
  constexpr int kNames = 31;
  std::vector<uint32_t> slots(32);
  std::iota(slots.begin(), slots.end(), 0);
  // The same seed always gives the same slots, names and car types.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 7;
  auto next = [&state]() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  // Shuffles slots 0..31 so that each driver gets a distinct slot.
  for (size_t i = slots.size() - 1; i > 0; --i) std::swap(slots[i], slots[next() % (i + 1)]);
  const uint32_t typeShift = static_cast<uint32_t>(next() % kCarTypes);
  std::vector<SimDriver> drivers;
  for (int i = 0; i < count; ++i) {
    SimDriver d;
    d.firstName = kFirst[(i + seed) % kNames];
    d.lastName = kLast[(i * 7 + seed) % kNames];
    d.carType = (static_cast<uint32_t>(i) + typeShift) % kCarTypes;
    d.slot = slots[static_cast<size_t>(i)];
    drivers.push_back(d);
  }
  // The name fields hold 16 bytes without a terminator when full; an empty first name shows the
  // last name alone.
  if (count > 0) drivers[0].lastName = "Vandersteenhoven";
  if (count > 1) drivers[1].firstName.clear();
  return drivers;
}

Meeting::Meeting(const MeetingOptions& options, const TrackProfile& profile)
    : options_(options), profile_(profile), drivers_(makeDrivers(options.drivers, options.seed)) {
  rng_ = options.seed * 0x2545F4914F6CDD1Dull + 1;
  const size_t n = drivers_.size();
  basePace_.resize(n);
  // Before scaling, each base lap lies in [lapSeconds, 1.07 lapSeconds). The scaling makes the
  // fastest exactly lapSeconds: with lapSeconds 90, draws of 92 and 95 become 90 and about 92.9.
  for (auto& p : basePace_) p = options_.lapSeconds * (1.0 + 0.07 * random01());
  const double fastest = *std::min_element(basePace_.begin(), basePace_.end());
  for (auto& p : basePace_) p *= options_.lapSeconds / fastest;
  // One slow car in a larger field, so that the leaders lap it.
  if (n >= 4) basePace_[n - 1] *= 1.45;
  crossings_.resize(n);
  bestTraining_.assign(n, 0);
  cars_.resize(n);
  frames_[0] = static_cast<uint32_t>(std::lround(options_.trainingSeconds * kFps));
  frames_[1] = static_cast<uint32_t>(std::lround(options_.raceSeconds * kFps));
}

double Meeting::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  // The top 53 bits divided by 2^53 give a value in [0, 1).
  return static_cast<double>(rng_ >> 11) / 9007199254740992.0;
}

// The % n keeps the result below n even if the product rounds up to n; n = 0 gives 0.
uint32_t Meeting::randomBelow(uint32_t n) { return n ? static_cast<uint32_t>(random01() * n) % n : 0; }

void Meeting::startSession(int kind) {
  const size_t n = cars_.size();
  const double lap = profile_.lengthRace;
  for (size_t i = 0; i < n; ++i) {
    CarState& c = cars_[i];
    c = CarState{};
    c.lapPace = 1.0 + (random01() - 0.5) * 0.02;
    // Only this session's table is cleared, so the training crossings remain after the race has
    // run.
    crossings_[i].sessions[kind].clear();
  }
  if (kind == 0) {
    // Training: the cars leave the pits, just past the line, one after another.
    const double window = std::min(60.0, options_.trainingSeconds / 4);
    for (auto& c : cars_) {
      c.joinFrame = 1 + randomBelow(static_cast<uint32_t>(window * kFps) + 1);
      c.lapsLeftInRun = 3 + static_cast<int>(randomBelow(6));
    }
    return;
  }
  // Race: a grid behind the line in the order of the best training laps.
  std::vector<size_t> grid(n);
  std::iota(grid.begin(), grid.end(), 0);
  std::stable_sort(grid.begin(), grid.end(), [this](size_t a, size_t b) {
    // A car without a valid training lap counts as slowest. The stable sort keeps such cars, and
    // any ties, in driver order.
    uint32_t ta = bestTraining_[a] ? bestTraining_[a] : UINT32_MAX, tb = bestTraining_[b] ? bestTraining_[b] : UINT32_MAX;
    return ta < tb;
  });
  for (size_t place = 0; place < n; ++place) {
    CarState& c = cars_[grid[place]];
    c.onTrack = true;
    // Place 0 starts 0.6 % of a lap before the line and each further place another 0.6 % back,
    // with sides alternating.
    c.pos = lap - (static_cast<double>(place) + 1) * 0.006 * lap;
    c.lateral = c.lateralTarget = (place % 2 ? -0.4 : 0.4) * profile_.lateralLimit;
  }
}

void Meeting::runSession(int kind, const FrameFn& frame) {
  startSession(kind);
  std::vector<CarView> views(cars_.size());
  for (uint32_t f = 0; f < frames_[kind]; ++f) {
    // Frame 0 reports the starting state without a step. Cars step in index order, so each car
    // sees lower-indexed cars already moved in this frame.
    if (f > 0)
      for (size_t i = 0; i < cars_.size(); ++i) stepCar(i, kind, f);
    if (!frame) continue;
    for (size_t i = 0; i < cars_.size(); ++i) {
      const CarState& c = cars_[i];
      CarView& v = views[i];
      v.slot = drivers_[i].slot;
      v.onTrack = c.onTrack;
      v.trackPos = static_cast<uint32_t>(std::max(0.0, c.pos));
      v.lateral = static_cast<int32_t>(std::lround(c.lateral));
    }
    frame(f, views);
  }
}

void Meeting::stepCar(size_t i, int kind, uint32_t f) {
  CarState& c = cars_[i];
  const double lap = profile_.lengthRace;
  if (!c.onTrack) {
    // A car off the track re-enters only in training, and only once its join frame has come.
    if (kind != 0 || f < c.joinFrame) return;
    c.onTrack = true;
    c.pos = 0.02 * lap;
    c.lateral = c.lateralTarget = -0.8 * profile_.lateralLimit;  // the pit exit is on one side
  }
  const size_t bucket = profile_.bucketAt(c.pos);
  const double lapTime = basePace_[i] * c.lapPace;
  double speed = profile_.pace[bucket] * profile_.lapAtUnitSpeed / lapTime;  // race-data units per second
  // At 1 s the factor is 1.5 / 4 = 0.375; from 3.5 s on it is 1.
  if (kind == 1) speed *= std::min(1.0, (f / double(kFps) + 0.5) / 4.0);  // standing start

  // Overtaking: a car closing on another moves out to the other side of it and, until it is
  // alongside, has to lift a little.
  double target = profile_.inside[bucket] * 0.5 * profile_.lateralLimit;
  for (size_t j = 0; j < cars_.size(); ++j) {
    if (j == i || !cars_[j].onTrack) continue;
    double gap = cars_[j].pos - c.pos;
    if (gap < 0) gap += lap;
    // Only the first car, in index order, within 1.2 % of a lap ahead and with a longer current
    // lap time is overtaken; the break ignores any others.
    if (gap > 0 && gap < 0.012 * lap && basePace_[i] * c.lapPace < basePace_[j] * cars_[j].lapPace) {
      target = cars_[j].lateral > 0 ? -0.7 * profile_.lateralLimit : 0.7 * profile_.lateralLimit;
      if (gap < 0.003 * lap && std::fabs(cars_[j].lateral - c.lateral) < 0.3 * profile_.lateralLimit) speed *= 0.97;
      break;
    }
  }
  c.lateralTarget = target;
  // The car moves 3 % of the way to its target each frame, plus noise of up to ±0.15, and is then
  // clamped to the lateral limit.
  c.lateral += (c.lateralTarget - c.lateral) * 0.03 + (random01() - 0.5) * 0.3;
  c.lateral = std::clamp(c.lateral, -profile_.lateralLimit, profile_.lateralLimit);

  const double step = speed / kFps;
  const double before = c.pos;
  c.pos += step;
  if (c.pos < lap) return;
  c.pos -= lap;

  // The line was crossed between the previous frame and this one.
  const double fraction = step > 0 ? std::clamp((lap - before) / step, 0.0, 1.0) : 1.0;
  const auto ms = static_cast<uint32_t>((f - 1 + fraction) * 1000.0 / kFps);
  // The first lap after leaving the pits is always invalid; otherwise 5 % of training laps and 2 %
  // of race laps are.
  const bool invalid = c.invalidNext || random01() < (kind == 0 ? 0.05 : 0.02);
  auto& table = crossings_[i].sessions[kind];
  if (table.size() < kMaxCrossings) table.push_back(ms | (invalid ? kInvalidLapBit : 0));
  // A lastCrossingMs of 0 means there is no earlier crossing to time a lap from.
  if (kind == 0 && !invalid && c.lastCrossingMs != 0) {
    const uint32_t lapMs = ms - c.lastCrossingMs;
    if (bestTraining_[i] == 0 || lapMs < bestTraining_[i]) bestTraining_[i] = lapMs;
  }
  c.lastCrossingMs = ms;
  c.invalidNext = false;
  c.lapPace = 1.0 + (random01() - 0.5) * 0.025;
  if (kind == 0 && --c.lapsLeftInRun <= 0) {
    // Into the pits at the line; back out after a while, and that lap counts for nothing.
    c.onTrack = false;
    // The car comes back out 20 to 69 s later.
    c.joinFrame = f + (20 + randomBelow(50)) * kFps;
    c.lapsLeftInRun = 3 + static_cast<int>(randomBelow(6));
    c.invalidNext = true;
  }
}
