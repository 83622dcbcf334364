#pragma once
// What the race server serves and how it misbehaves when asked to (the fault options).
#include <atomic>
#include <cstdint>
#include <string>

#include "writers/meeting.h"

struct ServerConfig {
  std::string bind = "127.0.0.1";
  int port = 32001;
  std::string portFile;
  std::string password;
  std::string zem, track, secondTrack;
  std::string name = "Kervio Demo";
  std::string carSet = "cars67";
  int maxClients = 8;
  double durationSeconds = 0;  // 0: until stopped
  MeetingOptions meeting;      // cars, session lengths, lap time, seed
  // Appends a line "<wall clock in microseconds> <server time in ms>" for every motion message
  // once it is written (the latency benchmark reads it); empty: no log.
  std::string motionLog;

  // Faults.
  int status = -1;  // 0..255: answer every login with this Status and close
  bool missingTrack = false;
  double changeTrackAfter = -1;  // seconds into a connection; below 0: never
  int chunk = 0;                 // above 0: write frames in pieces of this many bytes
  int pauseMs = 1;               // between two pieces of a chunked frame
  bool garbage = false;
  bool silent = false;
  double closeAfter = -1;  // seconds into a logged-in connection; below 0: never
  double resetMidFrame = -1;  // seconds into a logged-in connection: half a frame, then a reset
  int flood = 0;              // frames written at once after the greeting
  bool overlong = false;      // after the greeting, a frame that claims more than is sent; then quiet
  uint64_t junkBytes = 0;     // bytes without a frame in them, right after the login
  bool stalled = false;       // listens, never accepts, and keeps its accept queue full
};

// The tracks as the simulation drives them, loaded once at start-up and shared read-only.
struct ServedTracks {
  TrackProfile first, second;
  bool hasSecond = false;
};

// Raised by a signal or the end of --duration; every connection ends soon after.
extern std::atomic<bool> gStop;
