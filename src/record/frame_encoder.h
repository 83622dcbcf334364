#pragma once
// One frame of a recording: the session clock (kind and time) and the positions of the cars on
// track, in the replay's frame layout. Pure encoding into a caller's buffer: nothing allocates.
#include <cstddef>
#include <cstdint>

#include "live/motion.h"

namespace rec {

// The largest frame: header, session clock record, and a position list of 32 cars.
constexpr size_t kMaxFrameSize = 8 + 8 + 4 + kSlots * 16;

// Writes the frame into `out` (at least kMaxFrameSize bytes) and returns its size. Every slot
// whose bit is set in `slots` and whose car has `seen` set gets a position entry; a frame without
// such cars holds the clock record only. `hundredths` is cut to the clock's 24 bits.
size_t encodeFrame(uint8_t* out, uint8_t kind, uint32_t hundredths, const CarMotion (&cars)[kSlots], uint32_t slots);

// The replay's lateral offset for a live one: the same value, held within its 16 bits.
int16_t lateralField(int32_t lateral);

}  // namespace rec
