#pragma once
// A simulated race meeting (the writers' Meeting on a real track) as the live frames a race server
// sends, each with the server time at which it goes out: the server name, the race setup and the
// drivers first, then per session its reset record, a lap record at every line crossing and a
// Motion message once a second for the second that has just passed. Tests dispatch them into a
// live session's inbox as the receive thread would.
#include <cstdint>
#include <string>
#include <vector>

#include "writers/live_frames.h"
#include "writers/meeting.h"

namespace feed {

struct Timed {
  uint32_t serverMs = 0;
  live::Bytes frame;
};

struct MeetingFeed {
  std::vector<SimDriver> drivers;
  uint32_t startMs[2] = {};   // the server time at which each session starts
  uint32_t lengthMs[2] = {};  // each session's length, a whole number of seconds
  std::vector<Timed> frames;  // in the order they are sent
  // Each driver's crossings per session, as the records tell them (bit 28: an invalid lap).
  std::vector<CarCrossings> crossings;
  // The cars every 250 ms of each session: samples[kind][j] at session time j * 250.
  std::vector<std::vector<CarView>> samples[2];
};

// The meeting on `track` (Track::load'ed from a Zem folder under `trackName`), its first frame at
// server time `firstMs`; the race starts `pauseMs` after the end of the training.
MeetingFeed makeFeed(const Track& track, const std::string& trackName, const MeetingOptions& options,
                     uint32_t firstMs, uint32_t pauseMs);

// The four absolute code bytes of a car, or the one byte of a car without a position.
live::Bytes carCode(const CarView& car);

}  // namespace feed
