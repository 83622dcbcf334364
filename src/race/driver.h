#pragma once
// The drivers of a race: one Driver per occupied slot 0..31, made from a 140-byte DriverEntry
// (the same layout in replay files and in the live driver message), with its display name and
// car code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int kSlots = 32;
constexpr int kNoSlot = -1;  // no car: nobody followed, a line that lists no car
constexpr uint32_t kCarTypes = 7;  // car types 0..6: a code per car set and a marker colour each
constexpr int kCrossingTableSize = 130;
constexpr uint32_t kCrossingEnd = 0xFFFFFF;        // bits 0..23: the end mark of a crossing table
constexpr uint32_t kCrossingTimeMask = 0xFFFFFF;
constexpr uint32_t kCrossingInvalidLap = 1u << 28;  // the lap ending at this crossing has no valid time

struct DriverEntry {
  static constexpr size_t kSize = 140;
  uint8_t bytes[kSize] = {};  // the entry as given; everything below is decoded from it
  char firstName[16] = {};    // not terminated when all 16 bytes are used
  char lastName[16] = {};
  uint32_t carType = 0;
  uint32_t slot = 0;

  // Decodes 140 bytes field by field (little-endian).
  static DriverEntry decode(const uint8_t* data);
};

struct Driver {
  DriverEntry entry;
  uint32_t trackPos = 0;
  int32_t lateral = 0;
  int32_t lateralCode = 0;
  uint32_t seen = 0;
  uint32_t trainingCrossings[kCrossingTableSize] = {};
  uint32_t raceCrossings[kCrossingTableSize] = {};
  char displayName[34] = {};
  const char* carCode = "??? ";  // always one of the fixed 4-character codes
};

// The 32 slots of a race source; an empty slot holds no driver.
using DriverSlots = std::array<std::unique_ptr<Driver>, kSlots>;

std::unique_ptr<Driver> initDriver(const DriverEntry& entry);
void finishDriver(Driver& driver, const char* carSet);
const char* carCodeFor(uint32_t carType, const char* carSet);
// Copies a name field: bytes up to and including the first zero, at most 16 and at most
// `available`; returns the count copied.
size_t copyName16(char* dest, const uint8_t* src, size_t available);
