#include "race/lateral.h"

#include <cmath>

#include "track/track_math.h"

int32_t lateralFromCode(int32_t code) {
  // Every 16-bit code keeps the angle below a right angle; larger ones come only from a stream
  // that keeps adding relative changes, and their tangent is clamped.
  return truncClamp(std::tan(code * 4.658918e-05) * 26542.44);
}
