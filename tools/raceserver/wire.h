#pragma once
// Frames of the live race stream as the server writes them: the six-byte magic "Kervio", the
// message type, the payload length in 4-byte words, then the payload padded with zero bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "writers/meeting.h"

namespace wire {

using Bytes = std::vector<uint8_t>;

enum MessageType : uint8_t {
  kStatus = 0,
  kMotion = 2,
  kChat = 3,
  kDrivers = 4,
  kRaceSetup = 5,
  kServerName = 6,
  kTiming = 7,
};

constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxPayload = 255 * 4;
constexpr size_t kTimingRecordSize = 10;
constexpr size_t kMaxChatText = 252;  // 63 words: the longest text a viewer queues

// One frame; a payload over 1020 bytes is cut to 1020.
Bytes frame(uint8_t type, const Bytes& payload);

// A name field as the stream carries it: the text with its NUL, or exactly 16 bytes without one
// when the text has 16 characters or more.
void putShortString(Bytes& out, const std::string& text);

Bytes statusFrame(uint8_t code);
Bytes serverNameFrame(const std::string& name);
Bytes raceSetupFrame(const std::string& track, const std::string& carSet);
// As many frames as the drivers need; every item stays whole within its frame.
std::vector<Bytes> driverFrames(const std::vector<SimDriver>& drivers);
// The text cut to 252 bytes.
Bytes chatFrame(const std::string& text);

struct TimingRecord {
  uint8_t bytes[kTimingRecordSize] = {};
};
TimingRecord timingRecord(bool race, uint32_t slot, uint32_t laps, uint32_t a, uint32_t b);
// The record that clears the viewer's race order and sets its mode.
TimingRecord timingReset(bool race);
// At most 102 records per frame; more make more frames.
std::vector<Bytes> timingFrames(const std::vector<TimingRecord>& records);

// Car motion: the distance step (position / 512) and the lateral step of one car in one
// sub-frame, or no position.
struct CarSample {
  bool seen = false;
  int32_t distanceStep = 0;  // 0..131071
  int32_t lateralStep = 0;   // -256..255
};
CarSample carSample(uint32_t trackPos, int32_t lateral, bool onTrack);

// Encodes motion messages for one connection. It remembers the last position it sent of every
// slot, because a relative code is a change from exactly that; a viewer that forgot its last
// positions (a new track) gets absolute codes after `forgetAll`.
class MotionEncoder {
 public:
  // `subFrames` holds four sub-frames of 32 slots each; `mask` has a bit per slot with a car.
  // With `absoluteFirst` the first sub-frame codes every car absolutely.
  Bytes encode(uint32_t serverTime, uint32_t mask, const CarSample (&subFrames)[4][32], bool absoluteFirst);
  void forgetAll();

  // Counters for the server's log and the tests of the encoder's choices.
  uint64_t absoluteCodes = 0, relativeCodes = 0, absentCodes = 0;

 private:
  CarSample last_[32];
};

}  // namespace wire
