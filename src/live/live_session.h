#pragma once
// A live race: one connection to a race server, its receive thread, and the race it shows (drivers,
// race order, track, chat lines). The window thread drives it with the live tick every 10 ms and
// paints it with the map overlay and the standings.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "live/live_link.h"
#include "live/chat_lines.h"
#include "live/live_laps.h"
#include "race/driver.h"
#include "race/race_order.h"
#include "results/results.h"
#include "track/track.h"

class Clock;
class Host;
class Net;
class Surface;

// Sees what the live tick takes, in the tick and in its order: every timing record as it is
// applied, every motion snapshot as it is shown, and the end of each tick (a recording).
class LiveObserver : public MotionWatcher {
 public:
  virtual void timingRecord(const TimingRecord& record) = 0;
  virtual void tickEnded() = 0;

 protected:
  ~LiveObserver() = default;
};

// What a session uses of the program around it; every referenced object outlives the session.
struct LiveEnvironment {
  Net& net;
  Clock& clock;
  Host& host;
  const char* zemFolder;                      // read when a track is loaded
  const std::atomic<int32_t>& onlineDelayMs;  // read on every tick
  uint32_t teardownWaitMs = 20000;            // the longest teardown waits for the receive thread
  uint32_t connectWaitMs = 6000;              // the longest construction waits for the connection
};

// The server to join.
struct LiveServer {
  uint32_t ip = 0;  // network byte order
  uint16_t port = 0;
  const char* password = "";  // at most 49 characters are sent
};

class LiveSession {
 public:
  static constexpr uint32_t kConnectWaitMs = 6000;

  // Connects: returns once connected, refused, or after at most 6000 ms.
  LiveSession(const LiveEnvironment& env, const LiveServer& server);
  virtual ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // One 10 ms tick on the window thread; always true (the map is repainted every tick).
  bool liveTick();
  // The track, the cars and the title line; without the track when `withTrack` is false (the layer
  // drawn over a kept picture of it).
  void drawLiveOverlay(Surface& surface, bool withTrack = true) const;
  void drawStandings(Surface& surface) const;
  void drawChatLines(Surface& surface) const;

  // Ends the connection and waits for the receive thread, at most the environment's teardown wait:
  // true when the thread has ended (or there never was one), false when it had to be let go.
  // Teardown does this; called earlier, the next tick reports the end as for any ended connection.
  bool endReceiveThread();
  // True once the receive thread has ended (false when there never was one).
  bool receiveThreadEnded();
  bool hasReceiveThread() const { return threadStarted_; }
  SessionStatus status() const { return link_->inbox.currentStatus(); }
  const char* serverName() const { return serverName_; }
  const char* trackName() const { return trackName_; }
  const char* carSet() const { return carSet_; }
  Clock& clock() const { return env_.clock; }
  // What the receive thread fills: frames can be dispatched into it directly.
  LiveInbox& inbox() { return link_->inbox; }
  const LiveMotion& motion() const { return link_->motion; }
  // The slots (bit 1 << slot) that got a new driver in the last tick, and those the server has
  // named since the session began.
  uint32_t newDriverSlots() const { return newDriverSlots_; }
  uint32_t namedSlots() const { return namedSlots_; }
  // The observer of the following ticks, or none (nullptr); it must outlive its attachment.
  void setObserver(LiveObserver* observer) { watchers_.observer = observer; }
  LiveObserver* observer() const { return watchers_.observer; }

  RaceOrder raceOrder;
  DriverSlots drivers;
  std::unique_ptr<Track> track;
  ChatLines chatLines;
  // The results of the session's training and race, grown by the tick from the timing records;
  // made with the session (room for every lap reserved then), null when there was no memory.
  std::unique_ptr<Results> results;
  // The race's lap traces, grown by the tick from the shown positions and the race records; made
  // with the session with room for every lap, null when there was no memory.
  std::unique_ptr<LiveLapTracer> laps;

 private:
  void takeChat();
  bool takeDriverEntries();
  void takeRaceSetup();
  void loadTrack();
  void takeServerName();

  // Hands each shown snapshot to the lap traces and then to the observer.
  struct ShownWatchers final : MotionWatcher {
    void shown(const MotionSnapshot& snapshot) override {
      if (laps) laps->shown(snapshot);
      if (observer) observer->shown(snapshot);
    }
    MotionWatcher* laps = nullptr;
    LiveObserver* observer = nullptr;
  };

  const LiveEnvironment env_;
  const uint32_t ip_;
  const uint16_t port_;
  std::shared_ptr<LiveLink> link_;
  std::thread thread_;
  bool libraryStarted_ = false;
  bool threadStarted_ = false;
  bool threadLetGo_ = false;  // teardown stopped waiting for the thread
  bool trackFailed_ = false;  // a track could not be loaded and the connection was ended
  uint32_t newDriverSlots_ = 0;
  uint32_t namedSlots_ = 0;
  ShownWatchers watchers_;

  char serverName_[100] = {};

  char trackName_[17] = {};
  char carSet_[17] = {};
  uint8_t chatText_[ChatQueue::kMaxText] = {};
  char message_[100] = {};
};

// Makes a live session, or null when memory for it runs out: a constructor's members can fail to
// allocate however the session is allocated, and then no half-made session is left.
std::unique_ptr<LiveSession> makeLiveSession(const LiveEnvironment& env, const LiveServer& server);
