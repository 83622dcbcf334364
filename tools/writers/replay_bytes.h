#pragma once
// Replay files built byte by byte in memory: the chunks and frames one at a time, so that a caller
// can also write what a good file never holds (wrong tags, bad sizes, hostile slots, short files).
// The unit tests and the fuzz seed corpus build their replays with it.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace writers {

using Bytes = std::vector<uint8_t>;

struct DriverPlan {
  std::string firstName;
  std::string lastName;
  uint32_t carType = 0;
  uint32_t slot = 0;
};
Bytes driverEntry(const DriverPlan& driver);  // the 140-byte entry

struct CarPosition {
  uint32_t slot = 0;
  uint32_t trackPos = 0;
  int16_t lateral = 0;
};

struct Record {
  uint16_t type = 0;
  Bytes payload;
  uint16_t length = 0;  // as written in the record header; 0: 4 + payload size
};
Record positionList(std::initializer_list<CarPosition> cars);
Record singleCar(uint32_t trackPos, int16_t lateralCode);
Record sessionClock(uint8_t kind, uint32_t hundredths);

class ReplayBytes {
 public:
  // The usual start: file header, replay header, setup and the drivers.
  static ReplayBytes standard(const std::vector<DriverPlan>& drivers, const std::string& trackName = "ring",
                              const std::string& carSet = "cars67", uint8_t singleCarSlot = 0);

  ReplayBytes& fileHeader();
  ReplayBytes& chunkHeader(const char* tag, uint32_t size);
  ReplayBytes& raw(const Bytes& bytes);
  ReplayBytes& replayHeader(uint8_t singleCarSlot);
  // Track name and car set written into their 16-byte fields (longer texts are cut at 16).
  ReplayBytes& setup(const std::string& trackName, const std::string& carSet);
  ReplayBytes& drivers(const std::vector<DriverPlan>& drivers);
  ReplayBytes& lapBlock();
  ReplayBytes& crossings(uint32_t slot, const std::vector<uint32_t>& entries);
  // A crossing chunk whose size field says `size`, followed by `payloadBytes` bytes of data.
  ReplayBytes& crossingsSized(uint32_t size, uint32_t slot, size_t payloadBytes);
  ReplayBytes& frameStream();
  ReplayBytes& frame(const std::vector<Record>& records);
  // A frame written as given: its length field and then its bytes.
  ReplayBytes& rawFrame(uint16_t length, const Bytes& body);

  size_t size() const { return bytes.size(); }
  Bytes bytes;
};

}  // namespace writers
