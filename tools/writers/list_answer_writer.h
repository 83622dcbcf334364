#pragma once
// Writes list-server answers: one record per race server (length byte, name and track folder name
// each with a terminator when shorter than 16, address, port, five extra bytes) and the closing 0
// byte. Shared by the demo list server and the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace listanswer {

struct RaceServer {
  std::string name;
  std::string track;
  uint8_t address[4] = {127, 0, 0, 1};
  uint16_t port = 32001;
  uint8_t extra[5] = {0, 0, 0, 0, 0};
};

// A name field: the text cut to 16 bytes, with a terminator when shorter.
std::vector<uint8_t> nameField(const std::string& text);
// One record; `lengthDelta` is added to the length byte (to write damaged records).
std::vector<uint8_t> record(const RaceServer& server, int lengthDelta = 0);
// Every record, then the 0 byte.
std::vector<uint8_t> answer(const std::vector<RaceServer>& servers);

// Reads "NAME,TRACK,IP,PORT" (IP dotted decimal); false when it is not that.
bool parseServerOption(const std::string& text, RaceServer& out);

}  // namespace listanswer
