#pragma once
// A replay file opened for playback: the drivers, their crossing tables, the race order and the
// track are read at construction; the frame stream is then played from the 10 ms timer.
#include <cstdint>
#include <memory>

#include "platform/file_reader.h"
#include "platform/host.h"
#include "race/driver.h"
#include "race/race_order.h"
#include "replay/replay_format.h"
#include "replay/replay_timeline.h"
#include "track/track.h"

class Clock;
class Surface;

class ReplayPlayer {
  // Passes the race order's repaint requests on to the shell, except while the timeline is built at
  // load. Declared first: the race order is made with it.
  class StandingsGate final : public Host {
   public:
    explicit StandingsGate(Host& host) : host_(host) {}
    void enableCommand(int commandId, bool enabled) override { host_.enableCommand(commandId, enabled); }
    void invalidateStandings() override {
      if (open) host_.invalidateStandings();
    }
    void invalidateChat() override { host_.invalidateChat(); }
    void showMessage(const char* text) override { host_.showMessage(text); }
    void setWindowTitles(const char* name) override { host_.setWindowTitles(name); }
    void setWaitCursor(bool waiting) override { host_.setWaitCursor(waiting); }
    void invalidateMapArea(bool erase) override { host_.invalidateMapArea(erase); }
    MapAreaSize mapAreaSize() override { return host_.mapAreaSize(); }
    void renameHistoryServer(uint32_t ip, uint16_t port, const char* name) override {
      host_.renameHistoryServer(ip, port, name);
    }
    bool open = true;

   private:
    Host& host_;
  };
  StandingsGate standingsGate_;

 public:
  // `speed`: real time, fast, very fast, and the search for the next session.
  static constexpr int32_t kRealTime = 1;
  static constexpr int32_t kFast = 5;
  static constexpr int32_t kVeryFast = 60;
  static constexpr int32_t kNextSession = -1;
  // `session` before the first session clock record.
  static constexpr uint8_t kNoSession = 255;

  // Reads the replay up to its first frame and looks its track up under zemFolder (null: not
  // looked up at all). Always yields an object; `track` is null when the replay cannot be used
  // (the caller then deletes it).
  ReplayPlayer(const char* path, const char* zemFolder, Host& host, Clock& clock);
  virtual ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // One timer tick: consumes the frames that are due; true when it tried to consume any.
  bool stepPlayback();
  // Track map, car markers and the session clock line; without the track map when `withTrack` is
  // false (the layer drawn over a kept picture of it).
  void drawReplayOverlay(Surface& surface, bool withTrack = true) const;
  // The standings window's view of this replay.
  void drawStandings(Surface& surface) const;

  // Byte offset of the next frame to read (benchmarks report bytes played).
  uint64_t filePosition() const { return file_.position(); }

  void play();
  void pause();
  void forward();
  void nextSession();

  // The timeline: positions are frames consumed, 0 (as loaded) to timelineLength() (the last
  // frame), over all sessions. A jump shows exactly what playing from the start to its position
  // would show, and keeps the playback state: paused stays paused, the speed stays. Jumps beyond
  // either end stop there. Each answers false only where there is no frame stream.
  static constexpr int32_t kShortMoveSeconds = 10;  // Left and Right
  static constexpr int32_t kLongMoveSeconds = 60;   // Page Up and Page Down
  uint32_t timelineLength() const { return timeline_.frames(); }
  uint32_t timelinePosition() const;
  // The session time (ms) up to which the race order has consumed the crossings.
  uint32_t sessionTimeMs() const { return sessionTimeMs_; }
  // Positions at which a new session begins (its first frame).
  const std::vector<uint32_t>& sessionMarks() const { return timeline_.marks(); }
  bool seekTo(uint32_t position);
  bool seekBySeconds(int32_t seconds);
  bool seekToStart() { return seekTo(0); }
  bool seekToEnd() { return seekTo(timelineLength()); }
  // Heap bytes of the timeline (benchmarks report them).
  size_t timelineMemory() const { return timeline_.memoryBytes(); }

  RaceOrder raceOrder;
  std::unique_ptr<Track> track;
  DriverSlots drivers;
  uint8_t replayHeader[rpy::kReplayHeaderSize] = {};
  uint8_t replaySetup[rpy::kSetupSize] = {};
  uint8_t session = kNoSession;
  uint32_t playbackPosition = 0;
  uint32_t startTick = 0;
  int32_t speed = kRealTime;
  uint8_t latestRecord[rpy::kStoredRecordTypes][rpy::kStoredPayloadSize] = {};

 private:
  // A kept payload not yet copied into latestRecord (no bytes: nothing waiting).
  struct PendingRecord {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
  };

  // Construction steps up to the frame stream; false where the file is not a usable replay.
  bool readUpToFrames(const char* path);
  bool readDrivers(const char* carSet);
  bool readLapBlocks(uint8_t (&tagInHand)[4]);
  bool readCrossings(uint32_t size, bool firstBlock);
  // Playback: one frame, then one record of it, parsed straight from the reader's buffer.
  // `target` may be moved by a session clock record.
  bool playFrame(uint32_t now, uint64_t& target);
  // Plays frames from the current one until `target` or the end of the file, leaving `seen` set
  // for the cars of the last frame played.
  void playFrames(uint32_t now, uint64_t& target);
  void handleRecord(uint16_t type, const uint8_t* payload, uint32_t size, uint32_t now, uint64_t& target);
  void placeSingleCar(const uint8_t* payload, uint32_t size);
  void placeListedCars(const uint8_t* payload, uint32_t size);
  void handleSessionClock(const uint8_t* payload, uint32_t now, uint64_t& target);
  // Moves to the end of the file when the stream ends inside a frame; answers false.
  bool endOfFrames();
  // The next n bytes of the frame stream in the reader's buffer (null at the end of the file).
  const uint8_t* frameBytes(size_t n);
  // Copies the payloads waiting in the reader's buffer into latestRecord.
  void storePendingRecords();
  void storePendingRecord(PendingRecord& pending, uint16_t type);
  // The timeline (playback_timeline.cpp): the pass at load, its points, and their restoring.
  void buildTimeline();
  bool timelinePointDue() const;
  void addTimelinePoint();
  size_t keptPositionBytes() const;
  void restorePoint(size_t index);
  void restoreKeptPayloads(size_t index);
  // Sets `seen` of the drivers in the slots of `slots` (bit i: slot i).
  void setSeen(uint32_t slots, uint32_t seen);
  uint64_t framesDue(uint32_t now) const;
  // The time of the next crossing that advanceTo would consume (UINT32_MAX: none).
  uint32_t earliestPendingCrossing() const;
  // The tick at which frame 0 would have played at `framesPerSecond` for the current position.
  uint32_t startTickFor(uint32_t now, uint32_t framesPerSecond) const;

  // Playing as the user sees it, or replaying frames to rebuild the state at a position (a jump or
  // the timeline pass): then a session clock record changes neither the speed nor the frames due.
  enum class Replaying : uint8_t { No, Jump, Timeline };

  Host& host_;
  Clock& clock_;
  FileReader file_;
  ReplayTimeline timeline_;
  Replaying replaying_ = Replaying::No;
  // Highest session time (ms) read since the race order was last reset: the time up to which its
  // crossings are consumed.
  uint32_t sessionTimeMs_ = 0;
  bool clockRead_ = false;  // a session clock record has been read
  // Per kept type, the longest payload head (at most kStoredPayloadSize) read since the last
  // timeline point.
  uint16_t keptLength_[rpy::kStoredRecordTypes] = {};
  // Session time (ms) from which advanceTo has something to consume; 0 after a reset. The player
  // is the only one that advances or resets its race order.
  uint32_t nextCrossingMs_ = 0;
  // The single car's last lateral code and its offset (code 0 is offset 0).
  int16_t lastLateralCode_ = 0;
  int32_t lastLateral_ = 0;
  // The latest payload of each kept type within one tick, still in the reader's buffer. A later
  // payload that covers it replaces it uncopied; what is waiting is copied into latestRecord before
  // the buffer moves and when the tick ends.
  PendingRecord pending_[rpy::kStoredRecordTypes] = {};
  // The slots the previous frame and the current one mention (bit i: slot i); `seen` follows them
  // at the end of each frame.
  uint32_t seenSlots_ = 0;
  uint32_t frameSeen_ = 0;
};

// Makes a replay player, or null when memory for it (its buffers, timeline or track) runs out.
std::unique_ptr<ReplayPlayer> makeReplayPlayer(const char* path, const char* zemFolder, Host& host, Clock& clock);
