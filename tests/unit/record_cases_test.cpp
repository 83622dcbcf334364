// The recorder's parts, case by case, on hand-made races: cars at constant lap times on the oval,
// their line crossings told by lap records and their positions by Motion messages once a second.
// Each case is recorded from a live session, loaded with the replay reader and compared with the
// live session's standings and results. Then what ends a recording, a failing disk, and files cut
// short at random offsets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/race_sources.h"
#include "app/recording.h"
#include "live/live_session.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "record/frame_encoder.h"
#include "record/live_recorder.h"
#include "record/record_layout.h"
#include "replay/replay_player.h"
#include "results/lap_analysis.h"
#include "results/results.h"
#include "writers/live_feed.h"
#include "support/heap_count.h"
#include "support/live_recording_fixture.h"
#include "support/replay_fixture.h"

namespace {

using live::Bytes;
using live::operator+;

// Passed to the fixture base with the folder name; the base alone decides how it is used.
constexpr uint32_t kLocalAheadMs = 5000;

// One hand-made car: crossing k falls at session time firstMs + k·lapMs, so every lap takes
// exactly lapMs.
struct HandCar {
  uint8_t slot = 0;
  std::string lastName;
  uint32_t firstMs = 0;  // session time of the first crossing
  uint32_t lapMs = 0;
  // 0 means every lap is valid, because the first crossing (k = 0) is never treated as an invalid
  // lap.
  uint32_t invalidLap = 0;  // this lap (1 = the lap ending at the second crossing) has no valid time
};

// A type-4 frame naming every car in list order; the third item argument cycles through 0..6 with
// the slot.
Bytes driversFrame(const std::vector<HandCar>& cars) {
  Bytes items;
  for (const HandCar& c : cars) items = items + live::driverItem("Hand", c.lastName, c.slot % 7, c.slot);
  return live::frame(4, items);
}

// One session of hand cars from server time `start`: its reset, the lap records at the crossings
// and a Motion message for every second that has passed.
std::vector<feed::Timed> handSession(bool race, uint32_t start, uint32_t lengthMs, const std::vector<HandCar>& cars,
                                     double lapLength) {
  // The reset comes first, at `start`; 0xFF marks a race and 0x7F training, with the other fields
  // fixed.
  std::vector<feed::Timed> out;
  out.push_back({start, live::frame(7, live::timingRecord(race ? 0xFF : 0x7F, 0xFF, 0, 0))});
  for (const HandCar& c : cars) {
    uint32_t best = 0;
    // Emits crossings until their time reaches lengthMs. With firstMs 800, lapMs 9000 and length
    // 50000 this gives six crossings, 800 to 45800, and stops at 54800.
    for (uint32_t k = 0;; ++k) {
      const uint32_t t = c.firstMs + k * c.lapMs;
      if (t >= lengthMs) break;
      const bool invalid = k != 0 && k == c.invalidLap;
      // Best holds the fastest valid lap so far and stays 0 at the first crossing. Since a car's
      // laps all take lapMs, it becomes lapMs at the first valid lap; with invalidLap 1 it stays 0
      // until k = 2.
      if (k != 0 && !invalid && (best == 0 || c.lapMs < best)) best = c.lapMs;
      // The last lap is 0 at the first crossing, 0xFFFFFFFF for the invalid lap, and otherwise
      // lapMs.
      const uint32_t last = k == 0 ? 0 : invalid ? 0xFFFFFFFF : c.lapMs;
      // The lap count k + 1 is held at 255 so that it fits the record's byte.
      const uint8_t laps = static_cast<uint8_t>(std::min<uint32_t>(k + 1, 255));
      // Race records carry the slot with bit 0x80 set, the crossing time and the best lap.
      // Training records carry only best and last lap times, so they hold no crossing time.
      out.push_back({start + t, live::frame(7, race ? live::timingRecord(0x80 | c.slot, laps, t, best)
                                                    : live::timingRecord(c.slot, laps, best, last))});
    }
  }
  // One bit per car slot, as the Motion message lists them.
  uint32_t mask = 0;
  for (const HandCar& c : cars) mask |= 1u << c.slot;
  // One Motion message per whole second up to lengthMs. Each holds four samples 250 ms apart,
  // covering the second before it: t−1000, t−750, t−500 and t−250.
  for (uint32_t t = 1000; t <= lengthMs; t += 1000) {
    Bytes codes;
    for (uint32_t k = 0; k < 4; ++k) {
      const int64_t at = static_cast<int64_t>(t) - 1000 + 250 * k;
      // Walking slots in ascending order puts each sample's codes in slot order, whatever order
      // the cars vector has.
      for (int slot = 0; slot < 32; ++slot)
        for (const HandCar& c : cars) {
          if (c.slot != slot) continue;
          // Keeps only the fraction of the current lap. At 500 ms, a car with firstMs 800 and
          // lapMs 9000 gives −0.033 laps; the floor turns that into 0.967, so the car is just
          // short of the line before its first crossing.
          double laps = static_cast<double>(at - static_cast<int64_t>(c.firstMs)) / c.lapMs;
          laps -= std::floor(laps);
          CarView view;
          view.onTrack = true;
          view.trackPos = static_cast<uint32_t>(laps * lapLength);
          codes = codes + feed::carCode(view);
        }
    }
    // Stamped at start + t; the message's own time is its first sample's, one second earlier.
    out.push_back({start + t, live::frame(2, live::motionPayload(start + t - 1000, mask, codes))});
  }
  // Stable sort by server time keeps the reset ahead of any crossing at the same time, and keeps
  // each car's records in order.
  std::stable_sort(out.begin(), out.end(), [](const feed::Timed& a, const feed::Timed& b) { return a.serverMs < b.serverMs; });
  return out;
}

class HandRecording : public LiveRecordingTest {
 public:
  // Server time starts at 10 s, so every session start in these cases lies well after zero.
  HandRecording() : LiveRecordingTest("record_cases", kLocalAheadMs) { serverMs = 10000; }
  // An empty string from the track installer means success. The session is then given a name frame
  // (6) and a track-and-cars frame (5), and one tick lets it load the track, whose lap length
  // turns lap fractions into positions.
  void SetUp() override {
    ASSERT_EQ(fixture::installOvalTrack(zemFolder, "ring"), "");
    startSession();
    send(live::frame(6, live::text("Hand")));
    send(live::frame(5, live::text("ring") + live::text("cars67")));
    tick();
    ASSERT_TRUE(live->track);
    lapLength = lapLengthOf(live->track.get());
  }
  // Dispatches at once, without advancing server time.
  void send(const Bytes& frame) { dispatch(frame); }
  // Every tick moves server time forward by 10 ms before stepping the session.
  void tick() {
    serverMs += 10;
    step();
  }
  // Plays the frames from the current time on (those before it were played already).
  void play(const std::vector<feed::Timed>& frames, uint32_t toMs) {
    // Frames at or before the current time are skipped. Calling play again with the same list
    // therefore resumes where the last call stopped.
    size_t next = 0;
    while (next < frames.size() && frames[next].serverMs <= serverMs) ++next;
    // Each frame is sent at the first tick at or after its time. Frames later than toMs stay
    // unplayed.
    while (serverMs < toMs) {
      for (; next < frames.size() && frames[next].serverMs <= serverMs; ++next) send(frames[next].frame);
      tick();
    }
  }
  void startHere(const std::string& name = "hand.rpy") { recordInto(name); }
  // The replay has its own host and a fake clock at 1000, apart from the live session's. EXPECT
  // rather than ASSERT is used because a value is returned, so callers check the track themselves.
  std::unique_ptr<ReplayPlayer> load() {
    auto replay = std::make_unique<ReplayPlayer>(path.c_str(), zemFolder.c_str(), playHost, playClock);
    EXPECT_TRUE(replay->track) << "the recording loads";
    return replay;
  }
  // The replay's results against the live ones, over the slots the file holds.
  static void expectSameStandings(const Results& a, const Results& b, SessionKind kind, uint32_t inFile) {
    SCOPED_TRACE(kind == SessionKind::Race ? "race" : "training");
    std::vector<int> liveOrder, fileOrder;
    const SessionResults& x = a.session(kind);
    const SessionResults& y = b.session(kind);
    for (int i = 0; i < x.rowCount; ++i)
      if ((inFile >> x.rows[i].slot) & 1u) liveOrder.push_back(x.rows[i].slot);
    for (int i = 0; i < y.rowCount; ++i) fileOrder.push_back(y.rows[i].slot);
    EXPECT_EQ(liveOrder, fileOrder);
    for (int slot : liveOrder) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      EXPECT_EQ(x.cars[slot].standing.laps, y.cars[slot].standing.laps);
      EXPECT_EQ(x.cars[slot].standing.bestLap, y.cars[slot].standing.bestLap);
      if (kind == SessionKind::Race) {
        EXPECT_EQ(x.cars[slot].standing.lastCrossing, y.cars[slot].standing.lastCrossing);
      }
    }
  }

  double lapLength = 0;
  // Replays start their clock at 1000; the cut test uses a clock of its own for each load.
  FakeClock playClock{1000};
  RecordingHost playHost;
};

// ---- the table ----

struct Case {
  // Also the parameterized test's name, and the body picks out one case by it.
  const char* name;
  // Plays the case into the session, recording from its start; returns the slots the file holds.
  std::function<uint32_t(HandRecording&)> play;
  // What else the file must hold.
  std::function<void(const ReplayPlayer&, const LiveSession&)> check;
};

// Car i sits in slot i, first crosses at 800 + 97·i and laps in lapMs + 131·i; every car with i %
// 3 == 1 has lap 2 invalid. For example, someCars(3, 8000) gives car 1 a first crossing at 897,
// laps of 8131 and an invalid lap 2. Slots go up to n − 1, so n must stay at 32 or below.
std::vector<HandCar> someCars(int n, uint32_t lapMs) {
  std::vector<HandCar> cars;
  for (int i = 0; i < n; ++i)
    cars.push_back({static_cast<uint8_t>(i), "Car" + std::to_string(i), 800u + 97u * i, lapMs + 131u * i, i % 3 == 1 ? 2u : 0u});
  return cars;
}

const Case kCases[] = {
    {"ThirtyTwoCarsKeepTheFirstThirtyOneNamed",
     [](HandRecording& t) {
       // All 32 slots are named, but the mask returned lists only slots 0–30 as held by the file.
       const auto cars = someCars(32, 9000);
       t.send(driversFrame(cars));
       t.tick();
       t.startHere();
       // A 50 s race starting 100 ms from now, played 3 s past its end so the last records arrive.
       t.play(handSession(true, t.serverMs + 100, 50000, cars, t.lapLength), t.serverMs + 53000);
       return 0x7FFFFFFFu;
     },
     [](const ReplayPlayer& r, const LiveSession&) {
       for (int slot = 0; slot < 31; ++slot) EXPECT_TRUE(r.drivers[slot]) << slot;
       EXPECT_FALSE(r.drivers[31]) << "the 32nd named slot has no chunk";
     }},
    {"ADriverLeavesAndAnotherTakesTheSlot",
     [](HandRecording& t) {
       auto cars = someCars(4, 7000);
       t.send(driversFrame(cars));
       t.tick();
       t.startHere();
       // Race crossing times count from this reset, which is why they can be compared with
       // firstMs.
       const uint32_t start = t.serverMs + 100;
       const auto race = handSession(true, start, 60000, cars, t.lapLength);
       t.play(race, start + 30000);
       // Slot 2 gets a new driver, whose laps start from nothing, 30 s into the race.
       t.send(live::frame(4, live::driverItem("New", "Comer", 5, 2)));
       t.tick();
       std::vector<feed::Timed> rest;
       // Drops frames already played, along with slot 2's lap records, picked by byte 6 being 7
       // and the low five bits of byte 8 being 2.
       for (const feed::Timed& f : race) {
         if (f.serverMs < t.serverMs) continue;
         const bool slot2Record = f.frame[6] == 7 && (f.frame[8] & 31) == 2;
         if (!slot2Record) rest.push_back(f);
       }
       // The new driver's four crossings fall at 33, 40, 47 and 54 s into the race, with lap
       // counts 1–4 and best 0, then 7000.
       for (uint32_t k = 0; k < 4; ++k)
         rest.push_back({start + 33000 + 7000 * k, live::frame(7, live::timingRecord(0x82, static_cast<uint8_t>(k + 1), 33000 + 7000 * k, k ? 7000 : 0))});
       std::stable_sort(rest.begin(), rest.end(), [](const feed::Timed& a, const feed::Timed& b) { return a.serverMs < b.serverMs; });
       t.play(rest, start + 63000);
       return 0xFu;
     },
     [](const ReplayPlayer& r, const LiveSession&) {
       ASSERT_TRUE(r.drivers[2]);
       EXPECT_STREQ(r.drivers[2]->displayName, "N.Comer");
       // Crossing tables keep the time in their low 24 bits; kCrossingEnd ends the table, here
       // after the four crossings.
       EXPECT_EQ(r.drivers[2]->raceCrossings[0] & 0xFFFFFF, 33000u) << "the new driver's laps only";
       EXPECT_EQ(r.drivers[2]->raceCrossings[4] & 0xFFFFFF, kCrossingEnd);
     }},
    {"TrainingThenRaceFillBothLapBlocks",
     [](HandRecording& t) {
       const auto cars = someCars(6, 8000);
       t.send(driversFrame(cars));
       t.tick();
       t.startHere();
       uint32_t start = t.serverMs + 100;
       t.play(handSession(false, start, 45000, cars, t.lapLength), start + 45000);
       // The race begins 5 s after training's last tick, in the same recording.
       start = t.serverMs + 5000;
       t.play(handSession(true, start, 45000, cars, t.lapLength), start + 48000);
       return 0x3Fu;
     },
     [](const ReplayPlayer& r, const LiveSession&) {
       ASSERT_TRUE(r.drivers[0]);
       // Training crossings lie one lap time apart, as the records' lap times say.
       const uint32_t* t = r.drivers[0]->trainingCrossings;
       ASSERT_NE(t[2] & 0xFFFFFF, kCrossingEnd);
       EXPECT_EQ((t[2] & 0xFFFFFF) - (t[1] & 0xFFFFFF), 8000u);
       EXPECT_NEAR(static_cast<double>(t[0] & 0xFFFFFF), 800, 130) << "where the positions passed the line";
       // The race's first crossing is exact because race records carry it, and like training it
       // counts from its session's reset.
       EXPECT_EQ(r.drivers[0]->raceCrossings[0] & 0xFFFFFF, 800u);
     }},
    {"ARaceJoinedMidwayKeepsTheCrossingsSoFar",
     [](HandRecording& t) {
       const auto cars = someCars(5, 7000);
       t.send(driversFrame(cars));
       t.tick();
       const uint32_t start = t.serverMs + 100;
       const auto race = handSession(true, start, 60000, cars, t.lapLength);
       // 25 s of the race pass before recording starts; the second play resumes from there with
       // the same frames.
       t.play(race, start + 25000);
       t.startHere();
       t.play(race, start + 62000);
       return 0x1Fu;
     },
     [](const ReplayPlayer& r, const LiveSession&) {
       ASSERT_TRUE(r.drivers[0]);
       EXPECT_EQ(r.drivers[0]->raceCrossings[0] & 0xFFFFFF, 800u) << "from before the recording began";
     }},
    {"ALapBeyondTheTablesRoomIsLeftOut",
     [](HandRecording& t) {
       // Quick crosses at 300 + 1000·k, 140 times in 140 s, more than the table holds. Slow
       // crosses 16 times, from 500 to 135500.
       std::vector<HandCar> cars = {{0, "Quick", 300, 1000, 0}, {1, "Slow", 500, 9000, 0}};
       t.send(driversFrame(cars));
       t.tick();
       t.startHere();
       const uint32_t start = t.serverMs + 100;
       t.play(handSession(true, start, 140000, cars, t.lapLength), start + 142000);
       return 0x3u;
     },
     nullptr},
};

class RecordCase : public HandRecording, public ::testing::WithParamInterface<Case> {};

TEST_P(RecordCase, RecordingHoldsWhatTheLiveSessionShowed) {
  const Case& c = GetParam();
  // Each case leaves the recording running, and the body stops it.
  const uint32_t inFile = c.play(*this);
  ASSERT_TRUE(isRecording(sources));
  stopRecording(sources);
  EXPECT_FALSE(takeRecordingFailure(sources));
  const auto replay = load();
  ASSERT_TRUE(replay->track);
  Results fromFile;
  fromFile.loadFromDrivers(replay->drivers);
  ASSERT_TRUE(live->results);
  for (int slot = 0; slot < kSlots; ++slot) {
    // A driver must be in the file exactly for the slots in the case's mask.
    EXPECT_EQ(replay->drivers[slot] != nullptr, ((inFile >> slot) & 1u) != 0) << slot;
    if (replay->drivers[slot]) {
      EXPECT_STREQ(replay->drivers[slot]->displayName, live->drivers[slot]->displayName);
    }
  }
  if (std::string(c.name) == "ALapBeyondTheTablesRoomIsLeftOut") {
    // The quick car's first 128 crossings are kept; the live standings count on.
    const uint32_t* table = replay->drivers[0]->raceCrossings;
    for (uint32_t k = 0; k < rec::kMaxEntries; ++k) EXPECT_EQ(table[k] & 0xFFFFFF, 300 + 1000 * k) << k;
    EXPECT_EQ(table[rec::kMaxEntries] & 0xFFFFFF, kCrossingEnd);
    // Counted from the file, the quick car has exactly kMaxEntries laps, while the live count goes
    // beyond; the slow car, within the table, agrees with the live count.
    EXPECT_EQ(fromFile.session(SessionKind::Race).cars[0].standing.laps, rec::kMaxEntries);
    EXPECT_GT(live->results->session(SessionKind::Race).cars[0].standing.laps, rec::kMaxEntries);
    EXPECT_EQ(fromFile.session(SessionKind::Race).cars[1].standing.laps,
              live->results->session(SessionKind::Race).cars[1].standing.laps);
    return;
  }
  expectSameStandings(*live->results, fromFile, SessionKind::Training, inFile);
  expectSameStandings(*live->results, fromFile, SessionKind::Race, inFile);
  if (c.check) c.check(*replay, *live);
}

// Each instance is named after its case, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Recorder, RecordCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- what ends a recording ----

TEST_F(HandRecording, EndsWithTheSessionAndLeavesACompleteFile) {
  const auto cars = someCars(3, 8000);
  struct End {
    const char* what;
    std::function<void(HandRecording&)> act;
  };
  const End ends[] = {
      {"a third session", [](HandRecording& t) {
         // A training reset with no cars, played 100 ms so that the reset is dispatched.
         t.play(handSession(false, t.serverMs + 10, 3000, {}, t.lapLength), t.serverMs + 100);
       }},
      {"another track", [](HandRecording& t) {
         t.send(live::frame(5, live::text("other") + live::text("cars67")));
         t.tick();
       }},
      {"another session in its place", [](HandRecording& t) {
         // Replaces the live session under the recording with a new one on another port.
         t.sources.currentLive = std::make_unique<LiveSession>(*t.env, LiveServer{0x0100007F, 32002, ""});
         t.live = t.sources.currentLive.get();
         t.tick();
       }},
      {"the sources closed", [](HandRecording& t) { closeSources(t.sources); }},
  };
  int n = 0;
  for (const End& end : ends) {
    SCOPED_TRACE(end.what);
    // Each from a session of its own.
    closeSources(sources);
    sources.currentLive = std::make_unique<LiveSession>(*env, LiveServer{0x0100007F, 32001, ""});
    live = sources.currentLive.get();
    send(live::frame(5, live::text("ring") + live::text("cars67")));
    send(driversFrame(cars));
    tick();
    startHere("end" + std::to_string(n++) + ".rpy");
    uint32_t start = serverMs + 100;
    play(handSession(false, start, 20000, cars, lapLength), start + 20000);
    start = serverMs + 100;
    // 20 s of training, then a 20 s race played 1 s past its end, both recorded before the end
    // acts.
    play(handSession(true, start, 20000, cars, lapLength), start + 21000);
    ASSERT_TRUE(isRecording(sources));
    end.act(*this);
    EXPECT_FALSE(isRecording(sources));
    // Once ended, the recording reports an empty path and no failure, and the file must still
    // load.
    EXPECT_STREQ(recordingPath(sources), "");
    EXPECT_FALSE(takeRecordingFailure(sources));
    const auto replay = load();
    ASSERT_TRUE(replay->track);
    ASSERT_TRUE(replay->drivers[0]);
    EXPECT_NE(replay->drivers[0]->raceCrossings[1] & 0xFFFFFF, kCrossingEnd) << "the race is in the file";
    // At about 36 frames a second, 36·35 frames means at least 35 of the 40 recorded seconds.
    EXPECT_GT(replay->timelineLength(), 36u * 35) << "both sessions' frames";
  }
}

TEST_F(HandRecording, StartAnswersWhyItCannotRecord) {
  // A 3-byte file that stands in the way of the refusal and replace cases.
  const std::string existing = folder.file("there.rpy");
  ASSERT_TRUE(fixture::writeFile(existing, {1, 2, 3}));
  struct Start {
    std::string path;
    bool replace;
    RecordStart expected;
  };
  const Start starts[] = {
      {existing, false, RecordStart::FileExists},
      {folder.file("no/such/folder/x.rpy"), false, RecordStart::CannotCreate},
      {"", false, RecordStart::CannotCreate},
      {existing, true, RecordStart::Started},
      {folder.file("fresh.rpy"), false, RecordStart::Started},
      {folder.file("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x98\x83.rpy"), false, RecordStart::Started},  // "Łódź ☃.rpy"
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.path);
    // Every started recording is stopped before the next entry, so each start is judged alone.
    EXPECT_EQ(startRecording(sources, s.path.c_str(), s.replace), s.expected);
    EXPECT_EQ(isRecording(sources), s.expected == RecordStart::Started);
    if (s.expected == RecordStart::Started) {
      EXPECT_EQ(std::string(recordingPath(sources)), s.path);
    }
    stopRecording(sources);
  }
  // The replacing recording was stopped before any tick, so only the prefix was written over the 3
  // bytes.
  EXPECT_EQ(std::filesystem::file_size(existing), rec::kPrefixSize) << "replaced by an empty recording";
  // No live session: nothing to record.
  closeSources(sources);
  // With the sources closed there is no session; the refusal creates no file.
  EXPECT_EQ(startRecording(sources, folder.file("none.rpy").c_str(), false), RecordStart::NoLiveRace);
  EXPECT_FALSE(std::filesystem::exists(folder.file("none.rpy")));
}

TEST_F(HandRecording, AFullDiskStopsTheRecordingOnceAndNotTheLiveView) {
  // Writes to /dev/full fail with "no space left on device", so the first write of the recording
  // fails.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const auto cars = someCars(3, 8000);
  send(driversFrame(cars));
  tick();
  // Replace is set because /dev/full already exists; without it the start would meet the existing
  // path.
  ASSERT_EQ(startRecording(sources, "/dev/full", true), RecordStart::Started);
  const uint32_t start = serverMs + 100;
  play(handSession(true, start, 10000, cars, lapLength), start + 5000);
  // The writer thread meets the full disk in its own time: the ticks go on until it has.
  for (int i = 0; i < 5000 && isRecording(sources); ++i) {
    tick();
    usleep(2000);
  }
  EXPECT_FALSE(isRecording(sources)) << "the first write failed";
  EXPECT_TRUE(takeRecordingFailure(sources));
  // The failure is handed out only once; a second take finds it cleared.
  EXPECT_FALSE(takeRecordingFailure(sources)) << "once";
  ASSERT_TRUE(sources.currentLive) << "the live view goes on";
  // The live session went on counting laps and seeing cars after the recording stopped.
  EXPECT_GT(live->results->session(SessionKind::Race).cars[0].standing.laps, 0u);
  EXPECT_TRUE(live->drivers[0]->seen);
}

TEST_F(HandRecording, TheTickDoesNotAllocateWhileRecording) {
  if (!KERVIO_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  // 31 cars, the most this file names.
  const auto cars = someCars(31, 7000);
  send(driversFrame(cars));
  tick();
  startHere();
  const uint32_t start = serverMs + 100;
  const auto training = handSession(false, start, 30000, cars, lapLength);
  const auto race = handSession(true, start + 30000, 30000, cars, lapLength);
  // The first 10 s of training play before the count starts, so only the ticks after it are
  // counted, including the change from training to race.
  play(training, start + 10000);
  const long before = heapAllocations();
  play(training, start + 30000);
  play(race, start + 61000);
  EXPECT_EQ(heapAllocations() - before, 0);
  EXPECT_TRUE(isRecording(sources));
}

TEST_F(HandRecording, RecordsBeyondWhatTheFileHoldsLeaveItLoadable) {
  const auto cars = someCars(2, 7000);
  send(driversFrame(cars));
  tick();
  startHere();
  // Slot 0 gets training records, slot 1 race records (0x81), each one dispatched and ticked in
  // turn.
  const Bytes hostile[] = {
      live::timingRecord(0, 0, 0, 0),                         // training, no laps
      live::timingRecord(0, 1, 0, 0),                         // a first crossing
      live::timingRecord(0, 2, 0xFFFFFFF0, 0xFFFFFFF0),       // a lap time at the end of the clock
      live::timingRecord(0, 200, 5000, 5000),                 // beyond the table
      live::timingRecord(0, 3, 5000, 5000),                   // fewer laps: the car starts over
      live::timingRecord(0x81, 0, 0, 0),                      // race, no laps
      live::timingRecord(0x81, 1, 0xFFFFFFFF, 0xFFFFFFFF),    // a crossing beyond the clock
      live::timingRecord(0x81, 255, 1000, 0),                 // beyond the table
      live::timingRecord(0x81, 2, 500, 900),                  // back in time
  };
  for (const Bytes& r : hostile) {
    send(live::frame(7, r));
    tick();
  }
  // The race of those records had crossings: a race starting after it ends the file.
  play(handSession(true, serverMs + 100, 5000, cars, lapLength), serverMs + 6000);
  EXPECT_FALSE(isRecording(sources));
  EXPECT_FALSE(takeRecordingFailure(sources));
  const auto replay = load();
  ASSERT_TRUE(replay->track);
  EXPECT_TRUE(replay->drivers[0]);
  ASSERT_TRUE(replay->drivers[1]);
  // The 0xFFFFFFFF crossing is held just below the end marker; the later "back in time" crossing
  // at 500 is kept after it, and the table then ends.
  EXPECT_EQ(replay->drivers[1]->raceCrossings[0] & 0xFFFFFF, kCrossingEnd - 1) << "held within the clock";
  EXPECT_EQ(replay->drivers[1]->raceCrossings[1] & 0xFFFFFF, 500u);
  EXPECT_EQ(replay->drivers[1]->raceCrossings[2] & 0xFFFFFF, kCrossingEnd);
}

// ---- the frame encoder ----

TEST(RecordFrame, HoldsTheClockAndTheCarsOnTrack) {
  struct FrameCase {
    const char* what;
    // Bit n stands for slot n, in the same form as `seen`.
    uint32_t slots;        // the slots in the file
    uint32_t seen;         // the cars with a position
    uint32_t trackPos;     // every car's
    int32_t lateral;       // every car's
    uint32_t hundredths;
    uint32_t wantTrackPos;
    int16_t wantLateral;
  };
  const FrameCase cases[] = {
      {"nobody on track", 0xFFFFFFFF, 0, 0, 0, 9000, 0, 0},
      {"all 32", 0xFFFFFFFF, 0xFFFFFFFF, 123456, -791, 9000, 123456, -791},
      {"only the cars in the file", 0x0000FFFF, 0xFFFFFFFF, 512, 158, 1, 512, 158},
      {"only the cars seen", 0xFFFFFFFF, 0x80000001, 67107328, 0, 0, 67107328, 0},
      {"a lateral beyond 16 bits is held at its end", 0x3, 0x3, 1024, 40000, 5, 1024, 32767},
      {"and the other end", 0x3, 0x3, 1024, -40000, 5, 1024, -32768},
      {"a position beyond 26 bits keeps its low bits", 0x1, 0x1, 0x4000200, 0, 5, 0x200, 0},
      {"a clock beyond 24 bits keeps its low bits", 0x1, 0x1, 0, 0, 0x1000005, 0, 0},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    CarMotion cars[kSlots];
    for (int slot = 0; slot < kSlots; ++slot) {
      cars[slot].seen = (c.seen >> slot) & 1u;
      cars[slot].trackPos = c.trackPos;
      cars[slot].lateral = c.lateral;
    }
    // Eight spare bytes filled with 0xEE show any write past the frame's reported size.
    uint8_t frame[rec::kMaxFrameSize + 8];
    std::memset(frame, 0xEE, sizeof frame);
    // The frame is built from kind 1, the clock in hundredths, every car's motion and the slot
    // mask.
    const size_t size = rec::encodeFrame(frame, 1, c.hundredths, cars, c.slots);
    ASSERT_LE(size, rec::kMaxFrameSize);
    EXPECT_EQ(frame[size], 0xEE) << "nothing written beyond the frame";
    // The frame's first two bytes give its whole length, little-endian.
    EXPECT_EQ(loadLe16(frame), size);
    // The clock record first: race, and the time in hundredths.
    EXPECT_EQ(loadLe16(frame + 8), rpy::kSessionClock);
    EXPECT_EQ(loadLe16(frame + 10), 8);
    // The record's value is the kind in the low byte with the clock's low 24 bits above it. For a
    // clock of 0x1000005 it is 0x501.
    EXPECT_EQ(loadLe32(frame + 12), 1u | ((c.hundredths & 0xFFFFFF) << 8));
    // A car is listed only if it is both in the file and seen.
    const uint32_t listed = c.slots & c.seen;
    if (listed == 0) {
      // Eight bytes of frame header plus the 8-byte clock record.
      EXPECT_EQ(size, 16u) << "no position list";
      continue;
    }
    EXPECT_EQ(loadLe16(frame + 16), rpy::kCarPositionList);
    // The list's record length is 4 plus 16 per car, and the frame is 20 plus 16 per car. The 16
    // cars of 0x0000FFFF give 276 bytes.
    EXPECT_EQ(loadLe16(frame + 18), 4 + 16 * std::popcount(listed));
    EXPECT_EQ(size, 20u + 16 * std::popcount(listed));
    int slot = 0;
    // Entries follow ascending slot order; the inner loop skips slots that are not listed.
    for (size_t at = 20; at < size; at += 16, ++slot) {
      while (((listed >> slot) & 1u) == 0) ++slot;
      const uint32_t d0 = loadLe32(frame + at);
      // The first word holds the slot in its top 6 bits and the position in its low 26. A position
      // of 0x4000200 comes out as 0x200.
      EXPECT_EQ(d0 >> 26, static_cast<uint32_t>(slot));
      EXPECT_EQ(d0 & 0x3FFFFFF, c.wantTrackPos);
      EXPECT_EQ(static_cast<int16_t>(loadLe16(frame + at + 4)), c.wantLateral);
    }
  }
}

// ---- a file cut short ----

TEST_F(HandRecording, AFileCutAnywherePlaysWithoutAFault) {
  const auto cars = someCars(5, 6000);
  send(driversFrame(cars));
  tick();
  startHere();
  uint32_t start = serverMs + 100;
  play(handSession(false, start, 20000, cars, lapLength), start + 20000);
  start = serverMs + 100;
  play(handSession(true, start, 30000, cars, lapLength), start + 31000);
  stopRecording(sources);
  // The whole recording is read, so cut copies can be written from it.
  const auto size = std::filesystem::file_size(path);
  std::vector<uint8_t> bytes(size);
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, size, f), size);
    std::fclose(f);
  }
  // A fixed seed makes the 45 random cuts the same on every run.
  std::mt19937 random(22);
  // Edge cuts: an empty file, one byte short of the prefix, exactly at it, one byte into the
  // frames, and one byte short of the end.
  std::vector<size_t> cuts = {0, rec::kPrefixSize - 1, rec::kPrefixSize, rec::kPrefixSize + 1, size - 1};
  while (cuts.size() < 50) cuts.push_back(std::uniform_int_distribution<size_t>(0, size - 1)(random));
  // Where each frame ends, from the frame lengths in the file.
  std::vector<size_t> frameEnds;
  // Frames follow the prefix, each starting with its 16-bit little-endian length, which counts the
  // frame itself. The walk goes on while an 8-byte header fits.
  for (size_t at = rec::kPrefixSize; at + 8 <= size;) {
    const size_t length = bytes[at] | (bytes[at + 1] << 8);
    // A length under 8 would also leave the walk stuck at the same offset.
    ASSERT_GE(length, 8u);
    at += length;
    frameEnds.push_back(at);
  }
  // The frames must fill the file exactly, so every cut falls inside or at the end of a frame.
  ASSERT_EQ(frameEnds.back(), size);
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string cutPath = folder.file("cut.rpy");
    ASSERT_TRUE(fixture::writeFile(cutPath, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
    FakeClock c{1000};
    ReplayPlayer replay(cutPath.c_str(), zemFolder.c_str(), playHost, c);
    EXPECT_EQ(replay.track != nullptr, cut >= rec::kPrefixSize) << "loads once the frames begin";
    if (!replay.track) continue;
    // Every whole frame before the cut plays; the cut one is not read.
    const auto whole = static_cast<uint32_t>(std::upper_bound(frameEnds.begin(), frameEnds.end(), cut) - frameEnds.begin());
    // A frame cut short after its header is one more step that shows nobody.
    const size_t lastEnd = whole == 0 ? rec::kPrefixSize : frameEnds[whole - 1];
    // If the cut leaves at least 8 bytes of the next frame, there is one more step. With the last
    // whole frame ending at E, a cut at E + 10 adds one step and a cut at E + 7 adds none.
    EXPECT_EQ(replay.timelineLength(), whole + (cut - lastEnd >= 8 ? 1 : 0));
    // Ten thousand seconds on, the replay plays as far as the cut file goes.
    c.advance(10000000);
    replay.stepPlayback();
    EXPECT_GE(replay.playbackPosition, whole);
    Results r;
    r.loadFromDrivers(replay.drivers);
    // Any cut that loads, even one right at the prefix with no frames, still gives a race table of
    // all five cars.
    EXPECT_EQ(r.session(SessionKind::Race).rowCount, 5);
  }
}

}  // namespace
