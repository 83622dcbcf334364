/*
 * Builds the fixed part of a recording in memory. Every part is placed at the offsets from the
 * layout header. The driver chunks start without a driver. Each slot's crossing tables in both lap
 * blocks start filled with the end mark. The frames chunk header comes last, so that the recording
 * can append frames behind it and patch the earlier parts in place.
 */
#include "record/record_layout.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace rec {

namespace {

// Every chunk header is four tag bytes, four zero bytes and the payload size at the size offset.
size_t chunkHeader(uint8_t* out, const char (&tag)[4], uint32_t size) {
  std::memcpy(out, tag, 4);
  storeLe32(out + 4, 0);
  storeLe32(out + rpy::kChunkSizeOffset, size);
  return rpy::kChunkHeaderSize;
}

// A null name leaves the field all zeros. A name filling the whole field has no terminator, and a
// shorter one is zero-padded.
void copyName(uint8_t* out, const char* name) {
  std::memset(out, 0, rpy::kNameFieldSize);
  if (name == nullptr) return;
  for (size_t i = 0; i < rpy::kNameFieldSize && name[i] != 0; ++i) out[i] = static_cast<uint8_t>(name[i]);
}

}  // namespace

void writeSetup(uint8_t* out, const char* trackName, const char* carSet) {
  std::memset(out, 0, rpy::kSetupSize);
  copyName(out + rpy::kTrackNameOffset, trackName);
  copyName(out + rpy::kCarSetOffset, carSet);
}

void writePrefix(uint8_t* out, const char* trackName, const char* carSet) {
  std::memset(out, 0, kPrefixSize);
  std::memcpy(out, "KERVIO-REC\0", rpy::kFileHeaderSize);
  chunkHeader(out + kReplayHeaderAt, rpy::kTagReplayHeader, rpy::kReplayHeaderSize);
  // No car travels in single-car records: the slot names none.
  out[kReplayHeaderAt + rpy::kChunkHeaderSize + rpy::kSingleCarSlotOffset] = 0xFF;
  chunkHeader(out + kSetupAt, rpy::kTagSetup, rpy::kSetupSize);
  writeSetup(out + kSetupPayloadAt, trackName, carSet);
  // The drivers chunk's size covers all of its driver chunks.
  chunkHeader(out + kDriversAt, rpy::kTagDrivers, kDriverChunks * rpy::kDriverChunkSize);
  for (uint32_t i = 0; i < kDriverChunks; ++i) {
    uint8_t* chunk = out + kFirstDriverAt + i * rpy::kDriverChunkSize;
    chunkHeader(chunk, rpy::kTagDriver, DriverEntry::kSize);
    // Byte 124 is the entry's slot field. The no-slot mark stays until the recorder's writeDriver
    // patches in a real slot.
    storeLe32(chunk + rpy::kChunkHeaderSize + 124, kNoDriverSlot);
  }
  for (int block = 0; block < kBlocks; ++block) {
    uint8_t* b = out + kFirstBlockAt + block * kBlockSize;
    // A block's size counts its crossing chunks but not its own header.
    chunkHeader(b, rpy::kTagLapBlock, static_cast<uint32_t>(kBlockSize - rpy::kChunkHeaderSize));
    for (int slot = 0; slot < kSlots; ++slot) {
      uint8_t* chunk = b + rpy::kChunkHeaderSize + slot * kCrossingChunk;
      chunkHeader(chunk, rpy::kTagCrossings, kCrossingPayload);
      // Each crossing payload is the slot number followed by kMaxEntries end marks, so an
      // unwritten table reads as empty.
      storeLe32(chunk + rpy::kChunkHeaderSize, static_cast<uint32_t>(slot));
      for (uint32_t e = 0; e < kMaxEntries; ++e) storeLe32(chunk + rpy::kChunkHeaderSize + 4 + 4 * e, kCrossingEnd);
    }
  }
  // The frames chunk starts with size 0, and its frames are appended after it.
  chunkHeader(out + kFramesAt, rpy::kTagFrames, 0);
}

}  // namespace rec
