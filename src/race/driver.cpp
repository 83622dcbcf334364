/*
 * Decodes the 140-byte driver entry into names, car type and slot. initDriver wraps the entry in a
 * new Driver with both crossing tables empty. finishDriver then fills the display name and the
 * four-character car code, which depends on the chosen car set. copyName16 copies a bounded name
 * field from raw bytes.
 */
#include "race/driver.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace {

constexpr size_t kNameSize = 16;
// Byte offsets within the entry; fields between them stay only in the raw bytes.
constexpr size_t kFirstNameOffset = 0;
constexpr size_t kLastNameOffset = 16;
constexpr size_t kCarTypeOffset = 108;
constexpr size_t kSlotOffset = 124;

// Returned for a null or unknown car set and for any car type of 7 or more.
constexpr const char* kUnknownCar = "??? ";

constexpr const char* kCars67[kCarTypes] = {"BRA ", "BRM ", "COO ", "EAG ", "FER ", "LOT ", "HON "};
// The 1965 sets differ from cars67 only in the codes for types 0 and 3.
constexpr const char* kSixtyFive[kCarTypes] = {"BT11", "BRM ", "COO ", "BT7 ", "FER ", "LOT ", "HON "};

struct CarSetTable {
  const char* name;
  const char* const* codes;
};
// Checked in this order; "lite65" and "full65" share one column of codes.
constexpr CarSetTable kCarSets[] = {{"cars67", kCars67}, {"lite65", kSixtyFive}, {"full65", kSixtyFive}};

// Length of a 16-byte name field: up to its first zero, or all 16 bytes when it has none.
size_t nameLength(const char (&name)[kNameSize]) {
  size_t n = 0;
  while (n < kNameSize && name[n] != '\0') ++n;
  return n;
}

}  // namespace

DriverEntry DriverEntry::decode(const uint8_t* data) {
  DriverEntry e;
  std::memcpy(e.bytes, data, kSize);
  std::memcpy(e.firstName, e.bytes + kFirstNameOffset, kNameSize);
  std::memcpy(e.lastName, e.bytes + kLastNameOffset, kNameSize);
  // Read as raw 32-bit values; carCodeFor treats a type of 7 or more as unknown.
  e.carType = loadLe32(e.bytes + kCarTypeOffset);
  e.slot = loadLe32(e.bytes + kSlotOffset);
  return e;
}

std::unique_ptr<Driver> initDriver(const DriverEntry& entry) {
  auto driver = std::make_unique<Driver>();
  driver->entry = entry;
  // An end mark in entry 0 makes a table empty, so advanceTo consumes nothing from it.
  driver->trainingCrossings[0] = kCrossingEnd;
  driver->raceCrossings[0] = kCrossingEnd;
  return driver;
}

void finishDriver(Driver& driver, const char* carSet) {
  const DriverEntry& e = driver.entry;
  const size_t firstLen = nameLength(e.firstName);
  const size_t lastLen = nameLength(e.lastName);

  // At most 1 + 1 + 16 = 18 characters, well inside the 34-byte buffer.
  char* out = driver.displayName;
  size_t n = 0;
  // First "Jim" and last "Clark" give "J.Clark". An empty first name gives the last name alone,
  // and an empty last name gives the first alone.
  if (firstLen == 0) {
    std::memcpy(out, e.lastName, lastLen);
    n = lastLen;
  } else if (lastLen == 0) {
    std::memcpy(out, e.firstName, firstLen);
    n = firstLen;
  } else {
    out[0] = e.firstName[0];
    out[1] = '.';
    std::memcpy(out + 2, e.lastName, lastLen);
    n = 2 + lastLen;
  }
  // Zero-fills the rest, so the name is terminated and leaves nothing from an earlier call.
  std::memset(out + n, 0, sizeof driver.displayName - n);

  driver.carCode = carCodeFor(e.carType, carSet);
}

const char* carCodeFor(uint32_t carType, const char* carSet) {
  if (carSet == nullptr || carType >= kCarTypes) return kUnknownCar;
  for (const auto& set : kCarSets)
    if (std::strcmp(carSet, set.name) == 0) return set.codes[carType];
  return kUnknownCar;
}

size_t copyName16(char* dest, const uint8_t* src, size_t available) {
  const size_t limit = available < kNameSize ? available : kNameSize;
  size_t n = 0;
  // The terminating zero is copied and counted: "AB\0" gives 3. A 16-byte name with no zero gives
  // 16 and no terminator.
  while (n < limit) {
    dest[n] = static_cast<char>(src[n]);
    if (src[n++] == 0) break;
  }
  return n;
}
