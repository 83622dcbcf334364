// Construction and destruction of a ReplayPlayer: everything before the frame stream is read in
// one go through the buffered reader; the file is then left at the first frame.
#include <cstring>
#include <new>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "replay/replay_player.h"

namespace {

static_assert(rpy::kDriverChunkSize == rpy::kChunkHeaderSize + DriverEntry::kSize);

constexpr int kReplayCommands[] = {cmd::Play, cmd::Pause, cmd::Forward, cmd::NextSession};

struct ChunkHeader {
  uint8_t tag[4] = {};
  uint32_t size = 0;
};

// A short read means the file ended inside the chunk sequence: the caller fails the load rather
// than look at the previous header again.
bool readChunkHeader(FileReader& file, ChunkHeader& header) {
  uint8_t bytes[rpy::kChunkHeaderSize];
  if (!file.readExact(bytes, sizeof bytes)) return false;
  std::memcpy(header.tag, bytes, 4);
  header.size = loadLe32(bytes + rpy::kChunkSizeOffset);
  return true;
}

bool isTag(const uint8_t (&tag)[4], const char (&wanted)[4]) { return std::memcmp(tag, wanted, 4) == 0; }

bool readTaggedBlock(FileReader& file, const char (&wanted)[4], uint8_t* out, size_t size) {
  ChunkHeader header;
  return readChunkHeader(file, header) && isTag(header.tag, wanted) && file.readExact(out, size);
}

// A 16-byte text field as a terminated string; a field without a zero keeps all 16 characters.
void copyField16(char (&out)[rpy::kNameFieldSize + 1], const uint8_t* field) {
  std::memcpy(out, field, rpy::kNameFieldSize);
  out[rpy::kNameFieldSize] = '\0';
}

}  // namespace

ReplayPlayer::ReplayPlayer(const char* path, const char* zemFolder, Host& host, Clock& clock)
    : standingsGate_(host), raceOrder(&standingsGate_), host_(host), clock_(clock) {
  if (!readUpToFrames(path)) return;

  char trackName[rpy::kNameFieldSize + 1];
  copyField16(trackName, replaySetup + rpy::kTrackNameOffset);
  if (zemFolder) track = Track::load(zemFolder, trackName);  // no folder given: nothing is looked up
  if (track && !track->available()) track.reset();
  buildTimeline();  // leaves everything as it was at the first frame

  playbackPosition = 0;
  startTick = startTickFor(clock_.tickMs(), rpy::kFramesPerSecond);
  speed = kRealTime;
  session = kNoSession;
  std::memset(latestRecord, 0, sizeof latestRecord);

  // Enabled even without a track: the caller deletes the object then, which greys them again.
  for (int command : kReplayCommands) host_.enableCommand(command, true);
}

std::unique_ptr<ReplayPlayer> makeReplayPlayer(const char* path, const char* zemFolder, Host& host, Clock& clock) {
  try {
    return std::make_unique<ReplayPlayer>(path, zemFolder, host, clock);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ReplayPlayer::~ReplayPlayer() {
  for (int command : kReplayCommands) host_.enableCommand(command, false);
  file_.close();
}

bool ReplayPlayer::readUpToFrames(const char* path) {
  if (!path || !file_.open(path)) return false;

  uint8_t fileHeader[rpy::kFileHeaderSize];
  if (!file_.readExact(fileHeader, sizeof fileHeader)) return false;
  if (!readTaggedBlock(file_, rpy::kTagReplayHeader, replayHeader, sizeof replayHeader)) return false;
  if (!readTaggedBlock(file_, rpy::kTagSetup, replaySetup, sizeof replaySetup)) return false;

  // Car set names are matched in small letters, so a set written in capitals still matches.
  for (size_t i = 0; i < rpy::kNameFieldSize; ++i) {
    uint8_t& c = replaySetup[rpy::kCarSetOffset + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  }
  char carSet[rpy::kNameFieldSize + 1];
  copyField16(carSet, replaySetup + rpy::kCarSetOffset);
  if (!readDrivers(carSet)) return false;

  uint8_t tagInHand[4] = {};
  if (!readLapBlocks(tagInHand)) return false;
  return isTag(tagInHand, rpy::kTagFrames);
}

bool ReplayPlayer::readDrivers(const char* carSet) {
  ChunkHeader header;
  if (!readChunkHeader(file_, header) || !isTag(header.tag, rpy::kTagDrivers)) return false;
  const uint32_t count = header.size / rpy::kDriverChunkSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (i >= rpy::kMaxDriverChunks) return false;
    uint8_t bytes[DriverEntry::kSize];
    if (!readTaggedBlock(file_, rpy::kTagDriver, bytes, sizeof bytes)) return false;
    const DriverEntry entry = DriverEntry::decode(bytes);
    if (entry.slot >= static_cast<uint32_t>(kSlots)) continue;  // no such slot: the driver is left out
    auto driver = initDriver(entry);
    finishDriver(*driver, carSet);
    drivers[entry.slot] = std::move(driver);
  }
  return true;
}

bool ReplayPlayer::readLapBlocks(uint8_t (&tagInHand)[4]) {
  ChunkHeader header;
  if (!readChunkHeader(file_, header)) return false;
  uint64_t blocks = 0;
  while (isTag(header.tag, rpy::kTagLapBlock)) {
    ++blocks;
    // Each block after the first is a new race session: only the last one stays in the race table.
    if (blocks >= 2)
      for (auto& driver : drivers)
        if (driver) driver->raceCrossings[0] = kCrossingEnd;
    if (!readChunkHeader(file_, header)) return false;
    while (isTag(header.tag, rpy::kTagCrossings)) {
      if (!readCrossings(header.size, blocks == 1)) return false;
      if (!readChunkHeader(file_, header)) return false;
    }
  }
  // With a single block the race is ordered by the same crossings as the training.
  if (blocks == 1)
    for (auto& driver : drivers)
      if (driver) std::memcpy(driver->raceCrossings, driver->trainingCrossings, sizeof driver->raceCrossings);
  std::memcpy(tagInHand, header.tag, sizeof tagInHand);
  return true;
}

bool ReplayPlayer::readCrossings(uint32_t size, bool firstBlock) {
  if (size < rpy::kMinCrossingChunk || size > rpy::kMaxCrossingChunk) return file_.skip(size);
  uint8_t slotBytes[4];
  uint8_t bytes[rpy::kMaxCrossingChunk - 4];
  const uint32_t count = size - 4;
  if (!file_.readExact(slotBytes, sizeof slotBytes) || !file_.readExact(bytes, count)) return false;
  const uint32_t slot = loadLe32(slotBytes);
  // A slot outside the race or without a driver has nowhere to put its crossings.
  if (slot >= static_cast<uint32_t>(kSlots) || !drivers[slot]) return true;
  uint32_t* table = firstBlock ? drivers[slot]->trainingCrossings : drivers[slot]->raceCrossings;
  const uint32_t entries = count / 4;  // a partly given last entry is dropped for the end mark
  for (uint32_t i = 0; i < entries; ++i) table[i] = loadLe32(bytes + 4 * i);
  table[entries] = kCrossingEnd;
  return true;
}
