// Recording a live race: a live session fed with the frames of a simulated meeting (training, a
// pause, then the race), ticked every 10 ms on a fake clock, records into a real file; the replay
// reader then loads the file and plays it. The recording must show the cars where the live view
// showed them at the same session time, hold the crossings the records told, and give the same
// results and standings as the live session.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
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
#include "replay/replay_player.h"
#include "results/results.h"
#include "writers/live_feed.h"
#include "support/live_recording_fixture.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {

constexpr uint32_t kLocalAheadMs = 7000;  // the local tick count against the server's clock

// What the live tick showed, snapshot by snapshot, on its way to the recorder.
class ShownLog final : public LiveObserver {
 public:
  explicit ShownLog(LiveObserver& next) : next_(next) {}
  void timingRecord(const TimingRecord& record) override { next_.timingRecord(record); }
  void shown(const MotionSnapshot& snapshot) override {
    snapshots.push_back(snapshot);
    next_.shown(snapshot);
  }
  void tickEnded() override { next_.tickEnded(); }
  std::vector<MotionSnapshot> snapshots;

 private:
  LiveObserver& next_;
};

class RecordLive : public LiveRecordingTest {
 protected:
  RecordLive() : LiveRecordingTest("record_live", kLocalAheadMs) {}
  void SetUp() override {
    zem::InstallOptions o;
    o.trackName = "demo";
    o.layout = zem::presetLayout("demo");
    o.lateralReference = zem::kPresetLateralReference;
    uint32_t length = 0;
    std::string error;
    ASSERT_TRUE(zem::installTrack(zemFolder, o, length, error)) << error;
    track = Track::load(zemFolder.c_str(), "demo");
    ASSERT_TRUE(track && track->available());
    startSession();
  }

  // Ticks the session every 10 ms of server time up to `toMs`, dispatching the frames due.
  void run(uint32_t toMs) {
    for (; serverMs < toMs; serverMs += 10) {
      clock.set(serverMs + kLocalAheadMs);
      for (; next < meeting.frames.size() && meeting.frames[next].serverMs <= serverMs; ++next)
        dispatch(meeting.frames[next].frame);
      step();
    }
  }

  void recordTheMeeting(bool fromTheStart);

  // Starts recording with the shown snapshots logged on the way.
  void record(const std::string& name) {
    recordInto(name);
    log = std::make_unique<ShownLog>(*sources.recorder);
    live->setObserver(log.get());
  }

  // The live snapshot shown at server time t: the last one whose time is not later.
  const MotionSnapshot* shownAt(uint32_t t) const {
    const MotionSnapshot* found = nullptr;
    for (const MotionSnapshot& s : log->snapshots) {
      if (static_cast<int32_t>(s.serverTime - t) > 0) break;
      found = &s;
    }
    return found;
  }

  std::unique_ptr<Track> track;
  feed::MeetingFeed meeting;
  size_t next = 0;
  std::unique_ptr<ShownLog> log;
};

void expectSameResults(const Results& live, const Results& replay, SessionKind kind) {
  const SessionResults& a = live.session(kind);
  const SessionResults& b = replay.session(kind);
  SCOPED_TRACE(kind == SessionKind::Race ? "race" : "training");
  ASSERT_EQ(a.rowCount, b.rowCount);
  for (int i = 0; i < a.rowCount; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(a.rows[i].slot, b.rows[i].slot);
    EXPECT_EQ(a.rows[i].position, b.rows[i].position);
    EXPECT_EQ(a.rows[i].gap, b.rows[i].gap);
    EXPECT_EQ(a.rows[i].gapMs, b.rows[i].gapMs);
    const CarStanding& x = a.cars[a.rows[i].slot].standing;
    const CarStanding& y = b.cars[b.rows[i].slot].standing;
    EXPECT_EQ(x.laps, y.laps);
    EXPECT_EQ(x.bestLap, y.bestLap);
    if (kind == SessionKind::Race) {
      EXPECT_EQ(x.lastCrossing, y.lastCrossing);
    }
  }
}

// Records the meeting, from before the server named anything or from once the track and drivers
// are known, and checks the file against what the live session showed.
void RecordLive::recordTheMeeting(bool fromTheStart) {
  MeetingOptions options;
  options.drivers = 12;
  options.trainingSeconds = 150;
  options.raceSeconds = 210;
  options.lapSeconds = 40;
  options.seed = 7;
  meeting = feed::makeFeed(*track, "demo", options, 20000, 3000);
  serverMs = 20000;
  if (fromTheStart) record("meeting.rpy");
  run(20020);  // the server's name, the track and the drivers
  ASSERT_TRUE(live->track);
  if (!fromTheStart) record("meeting.rpy");
  EXPECT_TRUE(isRecording(sources));
  EXPECT_EQ(std::string(recordingPath(sources)), path);
  const uint32_t end = meeting.startMs[1] + meeting.lengthMs[1] + 3000;
  run(end);
  ASSERT_TRUE(isRecording(sources)) << "nothing ended the session";
  const int64_t trainingEpoch = sources.recorder->epochOf(0);
  const int64_t raceEpoch = sources.recorder->epochOf(1);
  // Both sessions' starts as the server's clock has them.
  EXPECT_NEAR(static_cast<double>(raceEpoch), meeting.startMs[1], 10);
  EXPECT_NEAR(static_cast<double>(trainingEpoch), meeting.startMs[0], 10);
  live->setObserver(sources.recorder.get());
  stopRecording(sources);
  EXPECT_FALSE(isRecording(sources));
  EXPECT_FALSE(takeRecordingFailure(sources));

  FakeClock playClock{1000};
  RecordingHost playHost;
  ReplayPlayer replay(path.c_str(), zemFolder.c_str(), playHost, playClock);
  ASSERT_TRUE(replay.track) << "the recording loads";
  EXPECT_STREQ(replay.track->displayName, live->track->displayName);

  // The drivers, by slot, with the names and cars the live session showed.
  for (const SimDriver& d : meeting.drivers) {
    ASSERT_TRUE(replay.drivers[d.slot]) << "slot " << d.slot;
    EXPECT_STREQ(replay.drivers[d.slot]->displayName, live->drivers[d.slot]->displayName);
    EXPECT_STREQ(replay.drivers[d.slot]->carCode, live->drivers[d.slot]->carCode);
  }
  int present = 0;
  for (const auto& d : replay.drivers) present += d != nullptr;
  EXPECT_EQ(present, options.drivers);

  // The race tables hold the crossings the records told, in session time.
  for (size_t i = 0; i < meeting.drivers.size(); ++i) {
    const uint32_t* table = replay.drivers[meeting.drivers[i].slot]->raceCrossings;
    size_t n = 0;
    for (uint32_t e : meeting.crossings[i].sessions[1]) {
      if ((e & 0xFFFFFF) >= meeting.lengthMs[1]) break;
      EXPECT_EQ(table[n] & 0xFFFFFF, e & 0xFFFFFF) << "driver " << i << " crossing " << n;
      ++n;
    }
    EXPECT_EQ(table[n] & 0xFFFFFF, kCrossingEnd) << "driver " << i;
  }

  // The results of both sessions equal the live ones.
  Results fromFile;
  fromFile.loadFromDrivers(replay.drivers);
  ASSERT_NE(live->results, nullptr);
  expectSameResults(*live->results, fromFile, SessionKind::Training);
  expectSameResults(*live->results, fromFile, SessionKind::Race);
  EXPECT_GT(fromFile.session(SessionKind::Training).rowCount, 0);

  // Played frame by frame: each frame shows the cars where the live view showed them at its time.
  uint32_t frames = 0, compared = 0, sessions = 0, lastKind = 255;
  std::string failures;
  for (uint32_t p = 1; p <= replay.timelineLength(); ++p) {
    playClock.set(replay.startTick + static_cast<uint32_t>((static_cast<uint64_t>(p) * 1000 + 35) / 36));
    replay.stepPlayback();
    if (replay.playbackPosition != p) break;
    const uint32_t clockWord = loadLe32(replay.latestRecord[rpy::kSessionClock]);
    const uint32_t kind = clockWord & 0xFF;
    if (kind != lastKind) ++sessions, lastKind = kind;
    if (p > 200000) break;
    // Past the last frame the reader shows nobody.
    bool anySeen = false;
    for (const auto& d : replay.drivers) anySeen |= d && d->seen;
    if (!anySeen && clockWord == 0) continue;
    ++frames;
    const int64_t epoch = kind == 0 ? trainingEpoch : raceEpoch;
    const auto t = static_cast<uint32_t>(epoch + (clockWord >> 8) * 10);
    const MotionSnapshot* a = shownAt(t);
    const MotionSnapshot* b = shownAt(t + 10);  // the clock is cut to hundredths
    if (!a) continue;
    ++compared;
    for (const SimDriver& d : meeting.drivers) {
      const Driver& car = *replay.drivers[d.slot];
      const auto same = [&](const MotionSnapshot* s) {
        const CarMotion& m = s->cars[d.slot];
        if (m.seen == 0) return car.seen == 0;
        return car.seen != 0 && car.trackPos == (m.trackPos & rpy::kTrackPosMask) &&
               car.lateral == rec::lateralField(m.lateral);
      };
      if (!same(a) && !(b && same(b)) && failures.size() < 2000)
        failures += "frame " + std::to_string(p) + " slot " + std::to_string(d.slot) + " kind " + std::to_string(kind) +
                    " t " + std::to_string(t) + " snap " + std::to_string(a->serverTime) + " seen " +
                    std::to_string(car.seen) + "/" + std::to_string(a->cars[d.slot].seen) + " pos " +
                    std::to_string(car.trackPos) + "/" + std::to_string(a->cars[d.slot].trackPos) + "; ";
    }
  }
  EXPECT_EQ(failures, "");
  EXPECT_EQ(sessions, 2u) << "training, then race";
  // 36 frames a second over both sessions' motion.
  const double seconds = (meeting.lengthMs[0] + meeting.lengthMs[1]) / 1000.0;
  EXPECT_NEAR(frames, seconds * 36, 36 * 4);
  EXPECT_GT(compared, frames * 9 / 10);
}

TEST_F(RecordLive, TrainingAndRaceOfTheDemoMeetingPlayBackAsTheyWereShown) { recordTheMeeting(false); }

TEST_F(RecordLive, ARecordingBegunBeforeTheServerNamedAnythingIsAsComplete) { recordTheMeeting(true); }

}  // namespace
