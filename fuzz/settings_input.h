#pragma once
// How the settings target reads its input, shared with the seed generator.
//   byte 0            flags (below)
//   then per value:   u8 name selector, u8 type, u16 size (little-endian), then up to `size`
//                     bytes of the value; a value longer than the rest of the input repeats it.
// A name selector with bit 7 set multiplies the size by 32, so that values beyond the folder
// buffer and beyond the longest folder value the loader reads fit in a small input.
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz::settings_input {

enum Flags : uint8_t {
  kKeyExists = 1,
  kFailOpen = 2,
  kFailRead = 4,
  kFailCreate = 8,
  kFailWrite = 16,
  kChosen = 32,  // the folder dialog returns a chosen file
};

constexpr uint8_t kLargeSize = 0x80;
constexpr const char* kNames[4] = {"Path2Zem", "onTop", "OnlineDelay", "Other"};

inline void appendValue(std::vector<uint8_t>& out, uint8_t selector, uint8_t type, const std::vector<uint8_t>& bytes,
                        uint16_t sizeField) {
  out.push_back(selector);
  out.push_back(type);
  out.push_back(static_cast<uint8_t>(sizeField));
  out.push_back(static_cast<uint8_t>(sizeField >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> textBytes(const std::string& text, bool terminated) {
  std::vector<uint8_t> b(text.begin(), text.end());
  if (terminated) b.push_back(0);
  return b;
}

}  // namespace fuzz::settings_input
