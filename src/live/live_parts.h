#pragma once
// What a live session needs of its car motion and of its chat lines. The session calls them only
// through these two interfaces; the car-motion buffer and the chat lines implement them.
#include <cstddef>
#include <cstdint>

#include "race/driver.h"

class Surface;

class MotionPort {
 public:
  virtual ~MotionPort() = default;
  // Receive thread: decodes one Motion payload at local time `now` into queued snapshots.
  virtual void decode(const uint8_t* payload, size_t size, uint32_t now) = 0;
  // Live tick: moves the snapshots due behind `onlineDelayMs` into the drivers; true when one was shown.
  virtual bool release(uint32_t now, uint32_t onlineDelayMs, DriverSlots& drivers) = 0;
  // Live tick, on a change of track: every car needs a new absolute position before it shows again.
  virtual void requestReset() = 0;
};

class ChatPort {
 public:
  virtual ~ChatPort() = default;
  // Live tick: splits one chat text (1..255 bytes, may hold NUL fill) into lines.
  virtual void add(const char* text, size_t length) = 0;
  // Chat window painting.
  virtual void draw(Surface& surface) const = 0;
};

// Stand-ins for a session built without motion or chat lines: they ignore everything.
class NoMotion final : public MotionPort {
 public:
  void decode(const uint8_t*, size_t, uint32_t) override {}
  bool release(uint32_t, uint32_t, DriverSlots&) override { return false; }
  void requestReset() override {}
};

class NoChat final : public ChatPort {
 public:
  void add(const char*, size_t) override {}
  void draw(Surface&) const override {}
};
