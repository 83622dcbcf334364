#pragma once
// A replay file opened for playback: the drivers, their crossing tables, the race order and the
// track are read at construction; the frame stream is then played from the 10 ms timer.
#include <cstdint>
#include <memory>

#include "platform/file_reader.h"
#include "race/driver.h"
#include "race/race_order.h"
#include "replay/replay_format.h"
#include "track/track.h"

class Clock;
class Host;
class Surface;

class ReplayPlayer {
 public:
  // `speed`: real time, fast, very fast, and the search for the next session.
  static constexpr int32_t kRealTime = 1;
  static constexpr int32_t kFast = 5;
  static constexpr int32_t kVeryFast = 60;
  static constexpr int32_t kNextSession = -1;
  // `session` before the first session clock record.
  static constexpr uint8_t kNoSession = 255;

  // Reads the replay up to its first frame and looks its track up under zemFolder. Always yields an
  // object; `track` is null when the replay cannot be used (the caller then deletes it).
  ReplayPlayer(const char* path, const char* zemFolder, Host& host, Clock& clock);
  virtual ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // One timer tick: consumes the frames that are due; true when it tried to consume any.
  bool stepPlayback();
  // Track map, car markers and the session clock line.
  void drawReplayOverlay(Surface& surface) const;
  // The standings window's view of this replay.
  void drawStandings(Surface& surface) const;

  // Byte offset of the next frame to read (benchmarks report bytes played).
  uint64_t filePosition() const { return file_.position(); }

  void play();
  void pause();
  void forward();
  void nextSession();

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
  // Sets `seen` of the drivers in the slots of `slots` (bit i: slot i).
  void setSeen(uint32_t slots, uint32_t seen);
  uint64_t framesDue(uint32_t now) const;
  // The time of the next crossing that advanceTo would consume (UINT32_MAX: none).
  uint32_t earliestPendingCrossing() const;
  // The tick at which frame 0 would have played at `framesPerSecond` for the current position.
  uint32_t startTickFor(uint32_t now, uint32_t framesPerSecond) const;

  Host& host_;
  Clock& clock_;
  FileReader file_;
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
