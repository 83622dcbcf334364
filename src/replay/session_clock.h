#pragma once
// The session clock line of the replay overlay.
#include <cstddef>
#include <cstdint>

// Writes "Training: hh:mm:ss" or "Race: hh:mm:ss" for a session clock value (kind in bits 0..7,
// hundredths in bits 8..31). False when nothing is shown: a training clock that is still all zero
// (no clock read yet) or a session kind other than 0 and 1.
bool formatSessionClock(uint32_t clock, char* out, size_t outSize);
