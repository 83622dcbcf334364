#pragma once
// Where a recording keeps each part of the replay it writes. Everything that precedes the frame
// stream has a fixed place and size from the start: room for 31 driver chunks and, in two lap
// blocks (training, race), one crossing chunk of the largest size for every slot, each prefilled
// with the end mark. The frame stream is appended after them, and whatever grows in front of it
// (drivers, crossings, the track name) is written in place, so every prefix of the file that
// reaches the frame stream is a replay the reader loads.
#include <cstddef>
#include <cstdint>

#include "race/driver.h"
#include "replay/replay_format.h"

namespace rec {

constexpr size_t kReplayHeaderAt = rpy::kFileHeaderSize;  // "DHPR" chunk header
constexpr size_t kSetupAt = kReplayHeaderAt + rpy::kChunkHeaderSize + rpy::kReplayHeaderSize;  // "FNKW"
constexpr size_t kSetupPayloadAt = kSetupAt + rpy::kChunkHeaderSize;
constexpr size_t kDriversAt = kSetupPayloadAt + rpy::kSetupSize;  // "SLRD"
constexpr uint32_t kDriverChunks = rpy::kMaxDriverChunks;
constexpr size_t kFirstDriverAt = kDriversAt + rpy::kChunkHeaderSize;  // "TNRD" chunks
constexpr size_t kFirstBlockAt = kFirstDriverAt + kDriverChunks * rpy::kDriverChunkSize;
// Each block: "BTPL", then one "ORPL" chunk of 519 bytes per slot: the slot and 128 entries.
constexpr uint32_t kCrossingPayload = rpy::kMaxCrossingChunk;
constexpr size_t kCrossingChunk = rpy::kChunkHeaderSize + kCrossingPayload;
constexpr uint32_t kMaxEntries = (kCrossingPayload - 4) / 4;  // 128
constexpr size_t kBlockSize = rpy::kChunkHeaderSize + kSlots * kCrossingChunk;
constexpr int kBlocks = 2;  // training, race
constexpr size_t kFramesAt = kFirstBlockAt + kBlocks * kBlockSize;  // "PTPR"
constexpr size_t kPrefixSize = kFramesAt + rpy::kChunkHeaderSize;

constexpr size_t driverEntryAt(uint32_t chunk) {
  return kFirstDriverAt + chunk * rpy::kDriverChunkSize + rpy::kChunkHeaderSize;
}
constexpr size_t crossingEntryAt(int block, int slot, uint32_t index) {
  return kFirstBlockAt + block * kBlockSize + rpy::kChunkHeaderSize + slot * kCrossingChunk +
         rpy::kChunkHeaderSize + 4 + 4 * index;
}
// The slot field of a driver chunk that holds nobody yet: no slot, so the reader leaves it out.
constexpr uint32_t kNoDriverSlot = 0xFFFFFFFF;

// Writes the whole prefix (kPrefixSize bytes) into `out`: file header, replay header, the setup
// with `trackName` and `carSet` (16 bytes each, may be empty), the driver chunks without drivers,
// both lap blocks with empty tables, and the "PTPR" header.
void writePrefix(uint8_t* out, const char* trackName, const char* carSet);
// The 184-byte setup with the two names.
void writeSetup(uint8_t* out, const char* trackName, const char* carSet);

}  // namespace rec
