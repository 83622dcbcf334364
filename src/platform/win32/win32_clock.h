#pragma once
// The Clock seam on the system tick count.
#include "platform/clock.h"

class Win32Clock final : public Clock {
 public:
  uint32_t tickMs() override;
  void sleepMs(uint32_t ms) override;
};
