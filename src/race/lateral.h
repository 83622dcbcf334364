#pragma once
// The offset across the track of a transmitted lateral code, shared by the replay's single-car
// records and the live motion messages.
#include <cstdint>

// tan(code * 4.658918e-5) * 26542.44 in double precision, truncated toward zero, in race-data
// units. Codes so large that the angle passes a right angle (only a hostile stream sends them)
// saturate to the int32 range instead of overflowing.
int32_t lateralFromCode(int32_t code);
