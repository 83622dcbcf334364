/*
 * Builds the byte frames of the live race stream. Each builder fills a payload and hands it to
 * frame, which adds the header and pads the payload to whole words. Drivers and timing records are
 * split over as many frames as needed, so no payload exceeds kMaxPayload. MotionEncoder keeps the
 * last sample it wrote for each slot. Successive encode calls on one encoder must therefore follow
 * the frames one connection receives, and forgetAll makes the next codes absolute.
 */
#include "wire.h"

#include <algorithm>
#include <cmath>

namespace wire {
namespace {

constexpr char kMagic[6] = {'K', 'e', 'r', 'v', 'i', 'o'};
constexpr size_t kNameField = 16;
constexpr double kLateralAngleUnit = 4.658918e-05;
constexpr double kLateralRadius = 26542.44;
constexpr int32_t kMaxDistanceStep = 0x1FFFF;

// Little-endian: 0x01020304 is pushed as 04 03 02 01.
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes frame(uint8_t type, const Bytes& payload) {
  const size_t size = std::min(payload.size(), kMaxPayload);
  // Rounds up to whole words. A 5-byte payload takes 2 words, so the frame is 8 + 8 bytes.
  // kMaxPayload is 255 words, so the count always fits its byte.
  const size_t words = (size + 3) / 4;
  Bytes out(kMagic, kMagic + sizeof kMagic);
  out.push_back(type);
  out.push_back(static_cast<uint8_t>(words));
  out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size));
  out.resize(kHeaderSize + 4 * words, 0);
  return out;
}

void putShortString(Bytes& out, const std::string& text) {
  const size_t n = std::min(text.size(), kNameField);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  if (n < kNameField) out.push_back(0);
}

Bytes statusFrame(uint8_t code) { return frame(kStatus, {code}); }

Bytes serverNameFrame(const std::string& name) {
  Bytes payload;
  putShortString(payload, name);
  return frame(kServerName, payload);
}

Bytes raceSetupFrame(const std::string& track, const std::string& carSet) {
  Bytes payload;
  putShortString(payload, track);
  putShortString(payload, carSet);
  return frame(kRaceSetup, payload);
}

std::vector<Bytes> driverFrames(const std::vector<SimDriver>& drivers) {
  std::vector<Bytes> frames;
  Bytes payload;
  for (const SimDriver& d : drivers) {
    Bytes item;
    putShortString(item, d.firstName);
    putShortString(item, d.lastName);
    item.push_back(static_cast<uint8_t>(d.carType));
    item.push_back(static_cast<uint8_t>(d.slot));
    item.push_back(0);  // the extra byte, which viewers keep but never read
    // The frame is flushed before an item would overflow it, so no item is split; an item is at
    // most 16 + 16 + 3 bytes. With no drivers, no frame is made.
    if (payload.size() + item.size() > kMaxPayload) {
      frames.push_back(frame(kDrivers, payload));
      payload.clear();
    }
    payload.insert(payload.end(), item.begin(), item.end());
  }
  if (!payload.empty()) frames.push_back(frame(kDrivers, payload));
  return frames;
}

Bytes chatFrame(const std::string& text) {
  const size_t n = std::min(text.size(), kMaxChatText);
  return frame(kChat, Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)));
}

TimingRecord timingRecord(bool race, uint32_t slot, uint32_t laps, uint32_t a, uint32_t b) {
  TimingRecord r;
  // Only the low five bits carry the slot; bit 0x80 marks a race record.
  r.bytes[0] = static_cast<uint8_t>((slot & 31) | (race ? 0x80 : 0));
  r.bytes[1] = static_cast<uint8_t>(std::min<uint32_t>(laps, 254));  // 255 belongs to the reset
  for (int i = 0; i < 4; ++i) {
    r.bytes[2 + i] = static_cast<uint8_t>(a >> (8 * i));
    r.bytes[6 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  return r;
}

TimingRecord timingReset(bool race) {
  TimingRecord r;
  r.bytes[0] = race ? 0xFF : 0x7F;
  // A laps byte of 0xFF marks the reset, a value timingRecord never writes.
  r.bytes[1] = 0xFF;
  return r;
}

std::vector<Bytes> timingFrames(const std::vector<TimingRecord>& records) {
  // 1020 / 10 = 102 records per frame. For example, 205 records make frames of 102, 102 and 1, and
  // no records make no frame.
  constexpr size_t kPerFrame = kMaxPayload / kTimingRecordSize;
  std::vector<Bytes> frames;
  for (size_t first = 0; first < records.size(); first += kPerFrame) {
    Bytes payload;
    for (size_t i = first; i < std::min(records.size(), first + kPerFrame); ++i)
      payload.insert(payload.end(), records[i].bytes, records[i].bytes + kTimingRecordSize);
    frames.push_back(frame(kTiming, payload));
  }
  return frames;
}

CarSample carSample(uint32_t trackPos, int32_t lateral, bool onTrack) {
  CarSample s;
  if (!onTrack) return s;
  s.seen = true;
  // A trackPos of 51200 gives step 100; every position from 0x1FFFF * 512 up gives the top step.
  s.distanceStep = static_cast<int32_t>(std::min<long>(std::lround(trackPos / 512.0), kMaxDistanceStep));
  // The viewer turns a lateral code c into 26542.44 * tan(c * 4.658918e-05); this is its inverse,
  // in steps of 128 codes.
  const double code = std::atan(lateral / kLateralRadius) / kLateralAngleUnit;
  // The clamp keeps the step within the 9 bits an absolute code has for it.
  s.lateralStep = static_cast<int32_t>(std::clamp<long>(std::lround(code / 128.0), -256, 255));
  return s;
}

Bytes MotionEncoder::encode(uint32_t serverTime, uint32_t mask, const CarSample (&subFrames)[4][32],
                            bool absoluteFirst) {
  Bytes payload;
  put32(payload, serverTime);
  put32(payload, mask);
  for (int k = 0; k < 4; ++k) {
    for (int slot = 0; slot < 32; ++slot) {
      CarSample& last = last_[slot];
      if (!(mask >> slot & 1)) {
        last = CarSample{};  // a slot outside the mask has no position for the viewer either
        continue;
      }
      const CarSample& now = subFrames[k][slot];
      // An absent car is the single byte 255. Because last then becomes this unseen sample, the
      // car's next position is coded absolutely.
      if (!now.seen) {
        payload.push_back(255);
        ++absentCodes;
      } else {
        const int32_t d = now.distanceStep - last.distanceStep;
        const int32_t s = now.lateralStep - last.lateralStep;
        // A relative code is used only from a position the viewer already has, and only when both
        // changes fit the two-byte code: 7 bits of lateral change and 8 bits of distance change.
        const bool relative = last.seen && !(absoluteFirst && k == 0) && d >= -128 && d <= 127 && s >= -64 && s <= 63;
        if (relative) {
          // For example, distance 1000 to 1003 and lateral 10 to 8 give 0x7E then 0x03. This first
          // byte is below 0x80, which tells it apart from an absolute code, whose first byte is
          // 0x80 to 0x83, and from the absent byte 255.
          payload.push_back(static_cast<uint8_t>(s & 0x7F));
          payload.push_back(static_cast<uint8_t>(d & 0xFF));
          ++relativeCodes;
        } else {
          // Big-endian word: bit 31 set, lateral step in bits 17..25, distance step in bits 0..16.
          const uint32_t w = 0x80000000u | (static_cast<uint32_t>(now.lateralStep) & 0x1FF) << 17 |
                             (static_cast<uint32_t>(now.distanceStep) & 0x1FFFF);
          for (int i = 3; i >= 0; --i) payload.push_back(static_cast<uint8_t>(w >> (8 * i)));
          ++absoluteCodes;
        }
      }
      last = now;
    }
  }
  return frame(kMotion, payload);
}

void MotionEncoder::forgetAll() {
  // Every slot then counts as unseen, so the next encode codes each car absolutely.
  for (CarSample& s : last_) s = CarSample{};
}

}  // namespace wire
