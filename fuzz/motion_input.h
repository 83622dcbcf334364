#pragma once
// How the motion target reads its input, shared with the seed generator.
//   bytes 0..3        the fake clock's start tick (u32 little-endian; near 2^32 to cross the wrap)
//   byte 4            the online delay in whole seconds (taken modulo 5)
//   then per message: u16 payload size, u16 milliseconds to run the 10 ms tick before it (modulo 8192),
//                     u8 flags, then the payload (cut short by the end of the input)
#include <cstdint>
#include <vector>

namespace fuzz::motion_input {

enum Flags : uint8_t {
  kResetFirst = 1,  // a track change asks for the reset before the message
};

constexpr size_t kHeaderSize = 5;
constexpr size_t kMessageHeaderSize = 5;

inline std::vector<uint8_t> header(uint32_t startTick, uint8_t delaySeconds) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(startTick >> (8 * i)));
  b.push_back(delaySeconds);
  return b;
}

inline void appendMessage(std::vector<uint8_t>& out, uint16_t runMs, uint8_t flags, const std::vector<uint8_t>& payload) {
  const auto size = static_cast<uint16_t>(payload.size());
  out.push_back(static_cast<uint8_t>(size));
  out.push_back(static_cast<uint8_t>(size >> 8));
  out.push_back(static_cast<uint8_t>(runMs));
  out.push_back(static_cast<uint8_t>(runMs >> 8));
  out.push_back(flags);
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace fuzz::motion_input
