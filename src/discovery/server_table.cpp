#include "discovery/server_table.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "race/driver.h"
#include "track/track_lookup.h"

namespace {

// A name field: bytes up to and including the first zero, at most 16. False when the received
// bytes end before the field does.
bool readNameField(ByteReader& in, char (&out)[kServerNameSize + 1], size_t& taken) {
  std::memset(out, 0, sizeof out);
  taken = copyName16(out, in.current(), in.remaining());
  const bool complete = taken == kServerNameSize || (taken > 0 && out[taken - 1] == 0);
  return complete && in.skip(taken);
}

// One record after its length byte. False when it runs past the received bytes or when its
// length byte does not match its fields.
bool readRecord(ByteReader& in, uint8_t length, ServerListEntry& entry) {
  size_t nameBytes = 0;
  size_t trackBytes = 0;
  if (!readNameField(in, entry.name, nameBytes) || !readNameField(in, entry.track, trackBytes)) return false;
  uint8_t address[4];
  if (!in.bytes(address, 4) || !in.u16(entry.port) || !in.bytes(entry.extra, sizeof entry.extra)) return false;
  std::memcpy(&entry.ip, address, 4);
  return uint8_t(nameBytes + trackBytes + 11) == length;
}

bool nameLess(const ServerListEntry& a, const ServerListEntry& b) {
  for (size_t i = 0; i < kServerNameSize; ++i) {
    const unsigned char x = static_cast<unsigned char>(a.name[i]);
    const unsigned char y = static_cast<unsigned char>(b.name[i]);
    if (x != y) return x < y;
    if (x == 0) return false;
  }
  return false;
}

}  // namespace

void parseServerList(const uint8_t* data, size_t size, ServerTable& table) {
  table.count = 0;
  size_t position = 0;
  while (position < size && position < kAnswerReadLimit && data[position] != 0 && table.count < kServerTableSize) {
    const uint8_t length = data[position];
    ByteReader in(data + position + 1, size - position - 1);
    ServerListEntry entry;
    if (!readRecord(in, length, entry)) return;
    table.entries[table.count++] = entry;
    position += size_t(length) + 1;
  }
}

// Insertion sort: stable, no allocation, and at most 100 entries.
void sortServerTable(ServerTable& table) {
  const int count = table.count > kServerTableSize ? kServerTableSize : table.count;
  for (int i = 1; i < count; ++i) {
    const ServerListEntry moving = table.entries[i];
    int j = i;
    while (j > 0 && nameLess(moving, table.entries[j - 1])) {
      table.entries[j] = table.entries[j - 1];
      --j;
    }
    table.entries[j] = moving;
  }
}

int serverColumnWidth(int clientWidth) { return 4 * clientWidth / 10; }

void serverTrackText(char* out, const char* zemFolder, const char* track) {
  char path[kTrackPathBytes];
  const bool fits = buildTrackPath(path, zemFolder, track, TrackPath::Ini);
  readTrackDisplayName(out, track, fits ? path : nullptr, true);
}
