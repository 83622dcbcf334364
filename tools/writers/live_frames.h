#pragma once
// Builders of live server frames for tests, benchmarks and fuzz seeds: the magic, the type, the
// word count and the payload padded with zero bytes to whole words.
#include <cstdint>
#include <string>
#include <vector>

namespace live {

using Bytes = std::vector<uint8_t>;

inline Bytes frame(uint8_t type, const Bytes& payload) {
  Bytes out = {'K', 'e', 'r', 'v', 'i', 'o', type, static_cast<uint8_t>((payload.size() + 3) / 4)};
  out.insert(out.end(), payload.begin(), payload.end());
  out.resize(8 + 4 * out[7], 0);
  return out;
}

inline Bytes text(const std::string& s, bool withNul = true) {
  Bytes out(s.begin(), s.end());
  if (withNul) out.push_back(0);
  return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One driver item: first name, last name (with a NUL when shorter than 16), car type, slot, extra.
inline Bytes driverItem(const std::string& first, const std::string& last, uint8_t carType, uint8_t slot,
                        uint8_t extra = 0) {
  return text(first, first.size() < 16) + text(last, last.size() < 16) + Bytes{carType, slot, extra};
}

inline Bytes timingRecord(uint8_t flags, uint8_t laps, uint32_t a, uint32_t b) {
  Bytes out = {flags, laps};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(a >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(b >> (8 * i)));
  return out;
}

// A Motion payload: server time, car mask, then the four sub-frames' car codes as given.
inline Bytes motionPayload(uint32_t serverTime, uint32_t mask, const Bytes& codes) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(serverTime >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(mask >> (8 * i)));
  return out + codes;
}

}  // namespace live
