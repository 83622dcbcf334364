/*
 * Appends the bytes of a replay file to one growing vector through chained calls, each writing one
 * piece (the file header, a tagged chunk header, a chunk body or a frame) and returning the
 * builder. A chunk header is a 4-character tag, a zero word and a size word. A frame is a 16-bit
 * length, six zero bytes and its records back to back. No call compares a size with the data that
 * follows it or checks the order of the pieces, so the caller decides both. standard() chains the
 * four leading pieces most replays start with.
 */
#include "writers/replay_bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"

namespace writers {

namespace {

void put16(Bytes& b, uint16_t v) {
  uint8_t raw[2];
  storeLe16(raw, v);
  b.insert(b.end(), raw, raw + 2);
}

void put32(Bytes& b, uint32_t v) {
  uint8_t raw[4];
  storeLe32(raw, v);
  b.insert(b.end(), raw, raw + 4);
}

// Copies at most `size` bytes and writes no terminator, so the field must already be zero-filled,
// as every caller's buffer is; a text of exactly 16 characters fills its field with no zero after
// it.
void putText(uint8_t* field, const std::string& text, size_t size) {
  std::memcpy(field, text.data(), std::min(text.size(), size));
}

}  // namespace

// The entry is laid out at fixed offsets: first name at 0, last name at 16, car type at 108, slot
// at 124, every other byte zero.
Bytes driverEntry(const DriverPlan& driver) {
  Bytes e(140, 0);
  putText(e.data(), driver.firstName, 16);
  putText(e.data() + 16, driver.lastName, 16);
  storeLe32(e.data() + 108, driver.carType);
  storeLe32(e.data() + 124, driver.slot);
  return e;
}

// Each car takes four words (16 bytes). The first packs the slot into the top 6 bits and the
// position into the low 26, e.g. slot 2 at position 1000 gives 0x08000000 | 1000, and a slot above
// 63 loses its high bits in the shift. The lateral goes through uint16, so -1 is stored as
// 0x0000FFFF.
Record positionList(std::initializer_list<CarPosition> cars) {
  Record r{3, {}, 0};
  for (const auto& car : cars) {
    put32(r.payload, (car.slot << 26) | (car.trackPos & 0x3FFFFFF));
    put32(r.payload, static_cast<uint16_t>(car.lateral));
    put32(r.payload, 0);
    put32(r.payload, 0);
  }
  return r;
}

Record singleCar(uint32_t trackPos, int16_t lateralCode) {
  Record r{1, {}, 0};
  put32(r.payload, trackPos & 0x3FFFFFF);
  // The lateral code goes through uint16 before the shift, so -1 becomes 0x000FFFF0 rather than a
  // sign-extended word.
  put32(r.payload, static_cast<uint32_t>(static_cast<uint16_t>(lateralCode)) << 4);
  return r;
}

Record sessionClock(uint8_t kind, uint32_t hundredths) {
  Record r{13, {}, 0};
  // Hundredths fill the upper 24 bits and the kind the low byte; for kind 1 at 500 hundredths the
  // word is 0x0001F401, and more than 2^24 - 1 hundredths lose their top bits.
  put32(r.payload, (hundredths << 8) | kind);
  return r;
}

ReplayBytes ReplayBytes::standard(const std::vector<DriverPlan>& drivers, const std::string& trackName,
                                  const std::string& carSet, uint8_t singleCarSlot) {
  ReplayBytes r;
  r.fileHeader().replayHeader(singleCarSlot).setup(trackName, carSet).drivers(drivers);
  return r;
}

// A fixed 12-byte block written as is, with no chunk header of its own.
ReplayBytes& ReplayBytes::fileHeader() { return raw(Bytes{'Z', 'E', 'M', 'R', 'P', 'Y', 0, 0, 1, 0, 0, 0}); }

ReplayBytes& ReplayBytes::chunkHeader(const char* tag, uint32_t size) {
  bytes.insert(bytes.end(), tag, tag + 4);
  put32(bytes, 0);
  put32(bytes, size);
  return *this;
}

ReplayBytes& ReplayBytes::raw(const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}

ReplayBytes& ReplayBytes::replayHeader(uint8_t singleCarSlot) {
  Bytes h(76, 0);
  h[28] = singleCarSlot;
  return chunkHeader("DHPR", 76).raw(h);
}

ReplayBytes& ReplayBytes::setup(const std::string& trackName, const std::string& carSet) {
  Bytes s(184, 0);
  putText(s.data(), trackName, 16);
  putText(s.data() + 16, carSet, 16);
  return chunkHeader("FNKW", 184).raw(s);
}

ReplayBytes& ReplayBytes::drivers(const std::vector<DriverPlan>& list) {
  // The list's size counts 152 bytes per driver, the 12-byte header of each nested driver chunk
  // plus its 140-byte entry, so it covers the chunks written right after it.
  chunkHeader("SLRD", static_cast<uint32_t>(list.size() * 152));
  for (const auto& d : list) chunkHeader("TNRD", 140).raw(driverEntry(d));
  return *this;
}

// Written with size 0; the crossing chunks that follow are not counted in it.
ReplayBytes& ReplayBytes::lapBlock() { return chunkHeader("BTPL", 0); }

ReplayBytes& ReplayBytes::crossings(uint32_t slot, const std::vector<uint32_t>& entries) {
  // The size counts the slot word plus 4 bytes per entry.
  chunkHeader("ORPL", static_cast<uint32_t>(4 + 4 * entries.size()));
  put32(bytes, slot);
  for (uint32_t e : entries) put32(bytes, e);
  return *this;
}

ReplayBytes& ReplayBytes::crossingsSized(uint32_t size, uint32_t slot, size_t payloadBytes) {
  chunkHeader("ORPL", size);
  if (payloadBytes >= 4) {
    put32(bytes, slot);
    // Bytes after the slot word are 0x10 + i, so each filler byte is non-zero and differs from its
    // neighbours; under 4 bytes only zeros are written and no slot.
    for (size_t i = 4; i < payloadBytes; ++i) bytes.push_back(static_cast<uint8_t>(0x10 + i));
  } else {
    bytes.insert(bytes.end(), payloadBytes, 0);
  }
  return *this;
}

// Also written with size 0; the frames that follow it are not counted.
ReplayBytes& ReplayBytes::frameStream() { return chunkHeader("PTPR", 0); }

ReplayBytes& ReplayBytes::frame(const std::vector<Record>& records) {
  Bytes body;
  for (const auto& r : records) {
    put16(body, r.type);
    // A record length counts its own 4-byte header, so a type-13 record with one word has length
    // 8.
    put16(body, r.length ? r.length : static_cast<uint16_t>(4 + r.payload.size()));
    body.insert(body.end(), r.payload.begin(), r.payload.end());
  }
  // The frame length counts the 8-byte frame header; it is cut to 16 bits, so a body over 65527
  // bytes wraps the field.
  return rawFrame(static_cast<uint16_t>(8 + body.size()), body);
}

ReplayBytes& ReplayBytes::rawFrame(uint16_t length, const Bytes& body) {
  put16(bytes, length);
  bytes.insert(bytes.end(), 6, 0);
  return raw(body);
}

}  // namespace writers
