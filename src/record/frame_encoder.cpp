/*
 * Encodes one replay frame into the caller's buffer: a frame header whose first two bytes end up
 * holding the total size, a session clock record, then a car position list that is dropped again
 * when no car qualifies.
 */
#include "record/frame_encoder.h"

#include "platform/byte_reader.h"
#include "replay/replay_format.h"

namespace rec {

// Clamps to the 16-bit range, e.g. 40000 becomes 32767 and -40000 becomes -32768.
int16_t lateralField(int32_t lateral) {
  if (lateral > INT16_MAX) return INT16_MAX;
  if (lateral < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(lateral);
}

size_t encodeFrame(uint8_t* out, uint8_t kind, uint32_t hundredths, const CarMotion (&cars)[kSlots], uint32_t slots) {
  size_t at = rpy::kFrameHeaderSize;
  // Bytes 0 and 1 are left for the size, which is only known once the list is built.
  for (size_t i = 2; i < rpy::kFrameHeaderSize; ++i) out[i] = 0;
  // Session clock: kind in bits 0..7, hundredths in bits 8..31.
  storeLe16(out + at, rpy::kSessionClock);
  storeLe16(out + at + 2, 8);
  storeLe32(out + at + 4, kind | ((hundredths & 0xFFFFFF) << 8));
  at += 8;
  // The list header's place is reserved now and filled in once its length is known.
  size_t listAt = at;
  at += rpy::kRecordHeaderSize;
  for (int slot = 0; slot < kSlots; ++slot) {
    const CarMotion& car = cars[slot];
    if (((slots >> slot) & 1u) == 0 || car.seen == 0) continue;
    storeLe32(out + at, (static_cast<uint32_t>(slot) << rpy::kPositionSlotShift) | (car.trackPos & rpy::kTrackPosMask));
    storeLe32(out + at + 4, static_cast<uint16_t>(lateralField(car.lateral)));
    storeLe32(out + at + 8, 0);
    storeLe32(out + at + 12, 0);
    at += rpy::kCarPositionEntrySize;
  }
  // Nothing was written past the header, so its reserved bytes are given back.
  if (at == listAt + rpy::kRecordHeaderSize) {
    at = listAt;  // nobody on track: no list
  } else {
    storeLe16(out + listAt, rpy::kCarPositionList);
    storeLe16(out + listAt + 2, static_cast<uint16_t>(at - listAt));
  }
  storeLe16(out, static_cast<uint16_t>(at));
  return at;
}

}  // namespace rec
