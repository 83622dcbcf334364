#pragma once
// Records the followed live race into a replay file while it runs. The recorder watches the live
// tick (LiveObserver): the timing records become crossing tables, each shown motion snapshot
// becomes the frames of its time at 36 frames a second, and the drivers the server names become
// driver chunks. Everything the tick hands it is encoded into memory reserved at the start; a
// RecordWriter thread puts it into the file. Nothing here allocates after construction.
//
// Two clocks meet here. The frames follow the server's clock of the shown snapshots; the session
// time of a frame is that clock less the session's start in the server's clock (its epoch). In a
// race the epoch comes from the live lap traces, which pair the crossings the positions show with
// the records' crossing times; until they have paired one it is estimated from the moment the
// session's first record came. Training records tell lap times but no crossing times: a crossing
// after a valid lap lies one lap time after the one before; the others (a car's first crossing,
// one after an invalid lap) are where the shown positions pass the line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "live/live_session.h"
#include "record/frame_encoder.h"
#include "record/record_layout.h"
#include "record/record_writer.h"

class LiveRecorder final : public LiveObserver {
 public:
  // Starts on `file` (open for writing, empty) and attaches itself to the session. Throws
  // std::bad_alloc or std::system_error (the file is then closed) when memory or a thread is
  // missing.
  LiveRecorder(LiveSession& session, std::FILE* file);
  // Detaches and ends the file (finish) if that was not done.
  ~LiveRecorder();
  LiveRecorder(const LiveRecorder&) = delete;
  LiveRecorder& operator=(const LiveRecorder&) = delete;

  // Detaches from the session, writes what is waiting and closes the file; true when every write
  // succeeded. Later calls answer the same.
  bool finish();

  // The session went on to what the file cannot hold (a third session, another track): the file
  // is complete and the recording should be finished.
  bool ended() const { return ended_; }
  // A write failed: nothing more is written; what is in the file stays playable.
  bool failed() const { return writer_.failed(); }
  const LiveSession* session() const { return session_; }
  // The session is gone without detaching it (it was replaced): finish must not touch it.
  void forgetSession() { session_ = nullptr; }

  // For tests and benchmarks, which run races faster than real time: waits until the writer has
  // written everything recorded so far. Never called from the tick.
  void drain() { writer_.drain(); }
  // For tests and benchmarks.
  uint32_t framesWritten() const { return frames_; }
  uint64_t bytesAppended() const { return writer_.appended(); }
  int sessionOfFrames() const { return frameKind_; }
  int64_t epochOf(int kind) const { return epoch_[kind]; }

  void timingRecord(const TimingRecord& record) override;
  void shown(const MotionSnapshot& snapshot) override;
  void tickEnded() override;

 private:
  static constexpr uint32_t kHandOverMs = 500;   // the writer gets the batch at least this often
  static constexpr int32_t kMaxGapMs = 2000;     // longer gaps in the motion are not filled
  static constexpr uint32_t kMotionSpanMs = 1000; // a Motion message is sent once its second is over
  static constexpr uint32_t kNoLap = 0xFFFFFFFF;
  // Crossings paired before the race's start as seen is doubted, and by how much they must differ.
  static constexpr uint32_t kPairsToDoubt = 16;
  static constexpr int64_t kDoubtMs = 250;

  struct Slot {
    int chunk = -1;  // its driver chunk; -1: not in the file
    bool changePending = false;
    uint8_t entry[DriverEntry::kSize] = {};
    uint16_t written[rec::kBlocks] = {};
    uint32_t times[rec::kBlocks][rec::kMaxEntries] = {};
    // Training: the laps the records told and each one's lap time (kNoLap: none or invalid).
    uint16_t recorded = 0;
    uint32_t lapMs[rec::kMaxEntries] = {};
    bool lineKnown = false;  // the positions passed the line while a crossing waited for them
    uint32_t lineMs = 0;     // that crossing, in training session time
    // The car's previous shown position.
    bool seen = false;
    uint32_t trackPos = 0;
    uint32_t serverMs = 0;
  };

  void syncDrivers();
  void writeDriver(int slot);
  void applyDriverChange(int slot);
  // A session begins: the records' start, `sinceStartMs` of its time ago.
  void startSession(int kind, uint32_t sinceStartMs);
  void endFile() { ended_ = true; }
  void raceCrossing(int slot, uint32_t laps, uint32_t crossingMs, uint32_t bestMs);
  void trainingRecord(int slot, uint32_t laps, uint32_t lastLapMs);
  void resolveTraining(int slot);
  void writeEntry(int block, int slot, uint32_t timeMs, uint32_t flags);
  void truncate(int block, int slot, uint16_t count);
  void lineCrossing(int slot, uint32_t serverMs);
  void emitFrames(uint32_t untilServerMs);
  void emitFrame(uint32_t serverMs);
  bool serverNow(int64_t& out) const;
  bool hasBlockCrossings(int block) const;

  LiveSession* session_;
  RecordWriter writer_;
  Slot slots_[kSlots];
  uint32_t chunksUsed_ = 0;
  bool driversSynced_ = false;
  char setupTrack_[17] = {};
  bool setupWritten_ = false;
  double lapLength_ = 0;

  // Sessions: as the records tell them, and as the frames have reached them.
  int recordKind_ = -1;  // -1: none yet, 0 training, 1 race
  int frameKind_ = -1;
  int64_t epoch_[rec::kBlocks] = {};
  bool epochKnown_[rec::kBlocks] = {};
  int nextKind_ = -1;
  bool raceStartSeen_ = false;
  int startPendingKind_ = -1;  // a session whose start waits for the motion clock
  uint32_t startLocal_ = 0;    // the local tick count when it began
  uint32_t startBackMs_ = 0;  // the race's start came with the motion clock known  // a session the frames switch to once they reach its epoch

  // Frames: frame i of the current run is due at frameBase_ + i * 1000 / 36 of the server's clock.
  bool framesStarted_ = false;
  uint32_t frameBase_ = 0;
  uint32_t frameIndex_ = 0;
  CarMotion current_[kSlots] = {};
  uint32_t currentMs_ = 0;
  bool offsetKnown_ = false;
  int32_t offset_ = 0;  // the newest snapshot's show time less its server time and kLeadMs
  uint32_t frames_ = 0;
  uint8_t frame_[rec::kMaxFrameSize] = {};

  uint32_t lastHandOver_ = 0;
  bool ended_ = false;
  bool finished_ = false;
  bool finishOk_ = true;
};
