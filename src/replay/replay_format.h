#pragma once
// Layout of a Zem replay file (*.rpy): the chunk sequence that precedes the frame stream and the
// records inside the frames. Shared by the reader and by the project's own replay writer.
#include <cstddef>
#include <cstdint>

namespace rpy {

constexpr size_t kFileHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 12;  // tag, 4 bytes not read, u32 payload size
constexpr size_t kChunkSizeOffset = 8;

// Tags in the order the chunks follow one another.
constexpr char kTagReplayHeader[4] = {'D', 'H', 'P', 'R'};
constexpr char kTagSetup[4] = {'F', 'N', 'K', 'W'};
constexpr char kTagDrivers[4] = {'S', 'L', 'R', 'D'};
constexpr char kTagDriver[4] = {'T', 'N', 'R', 'D'};
constexpr char kTagLapBlock[4] = {'B', 'T', 'P', 'L'};
constexpr char kTagCrossings[4] = {'O', 'R', 'P', 'L'};
constexpr char kTagFrames[4] = {'P', 'T', 'P', 'R'};

constexpr size_t kReplayHeaderSize = 76;
constexpr size_t kSingleCarSlotOffset = 28;  // in the replay header
constexpr size_t kSetupSize = 184;
constexpr size_t kTrackNameOffset = 0;  // in the setup, 16 bytes
constexpr size_t kCarSetOffset = 16;    // in the setup, 16 bytes
constexpr size_t kNameFieldSize = 16;
constexpr size_t kDriverChunkSize = 152;  // chunk header and a 140-byte DriverEntry
constexpr uint32_t kMaxDriverChunks = 31;

// A crossing chunk holds a u32 slot and then crossing entries; sizes outside this range are skipped.
constexpr uint32_t kMinCrossingChunk = 4;
constexpr uint32_t kMaxCrossingChunk = 519;  // 128 entries and 3 bytes

// Frames.
constexpr size_t kFrameHeaderSize = 8;  // u16 length counting the header, 6 bytes not read
constexpr size_t kRecordHeaderSize = 4;  // u16 type, u16 length counting the header
constexpr uint16_t kMinRecordLength = 5;
constexpr uint32_t kMaxRecordPayload = 10000;
constexpr int kFramesPerSecond = 36;

// The payload that follows a record header of length L: L rounded up to a multiple of 4, less 4.
constexpr uint32_t recordPayloadSize(uint16_t length) {
  return length == 0 ? 0 : ((static_cast<uint32_t>(length) - 1) / 4) * 4;
}

enum RecordType : uint16_t {
  kSingleCarPosition = 1,
  kCarPositionList = 3,
  kSessionClock = 13,
};
constexpr uint16_t kStoredRecordTypes = 16;  // types 0..15 keep their latest payload
constexpr size_t kStoredPayloadSize = 1000;
constexpr size_t kCarPositionEntrySize = 16;

constexpr uint32_t kTrackPosMask = 0x3FFFFFF;  // bits 0..25
constexpr int kPositionSlotShift = 26;          // type 3: slot in bits 26..30
constexpr int kLateralCodeShift = 4;             // type 1: lateral code in bits 4..19 of d1

// Session clock: kind in bits 0..7, time in hundredths of a second in bits 8..31.
constexpr uint32_t sessionKind(uint32_t clock) { return clock & 0xFF; }
constexpr uint32_t sessionHundredths(uint32_t clock) { return clock >> 8; }

}  // namespace rpy
