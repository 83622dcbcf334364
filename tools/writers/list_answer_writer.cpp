/*
 * Turns race-server descriptions into list-server answer bytes and reads a server from its
 * command-line form; answer concatenates one record per server.
 */
#include "list_answer_writer.h"

#include <cstdio>
#include <cstdlib>

namespace listanswer {

std::vector<uint8_t> nameField(const std::string& text) {
  std::vector<uint8_t> out(text.begin(), text.begin() + (text.size() < 16 ? text.size() : 16));
  if (out.size() < 16) out.push_back(0);
  return out;
}

std::vector<uint8_t> record(const RaceServer& server, int lengthDelta) {
  std::vector<uint8_t> fields = nameField(server.name);
  const std::vector<uint8_t> track = nameField(server.track);
  fields.insert(fields.end(), track.begin(), track.end());
  fields.insert(fields.end(), server.address, server.address + 4);
  // The port goes out low byte first.
  fields.push_back(uint8_t(server.port));
  fields.push_back(uint8_t(server.port >> 8));
  fields.insert(fields.end(), server.extra, server.extra + 5);
  // The length byte counts the bytes after it. Name "A" and track "B" (2 bytes each) plus address,
  // port and extra give 15. The sum plus lengthDelta wraps modulo 256.
  fields.insert(fields.begin(), uint8_t(int(fields.size()) + lengthDelta));
  return fields;
}

std::vector<uint8_t> answer(const std::vector<RaceServer>& servers) {
  std::vector<uint8_t> out;
  for (const RaceServer& s : servers) {
    const std::vector<uint8_t> r = record(s);
    out.insert(out.end(), r.begin(), r.end());
  }
  out.push_back(0);
  return out;
}

bool parseServerOption(const std::string& text, RaceServer& out) {
  const size_t a = text.find(',');
  const size_t b = a == std::string::npos ? a : text.find(',', a + 1);
  const size_t c = b == std::string::npos ? b : text.find(',', b + 1);
  if (c == std::string::npos) return false;
  out.name = text.substr(0, a);
  out.track = text.substr(a + 1, b - a - 1);
  unsigned o[4];
  char tail = 0;
  // A fifth conversion means characters follow the last number, so exactly 4 conversions are
  // required.
  if (std::sscanf(text.substr(b + 1, c - b - 1).c_str(), "%u.%u.%u.%u%c", &o[0], &o[1], &o[2], &o[3], &tail) != 4)
    return false;
  for (int i = 0; i < 4; ++i) {
    if (o[i] > 255) return false;
    out.address[i] = uint8_t(o[i]);
  }
  const std::string portText = text.substr(c + 1);
  char* end = nullptr;
  const long port = std::strtol(portText.c_str(), &end, 10);
  // end must reach the end of the string, so trailing text, a further comma included, is rejected.
  if (portText.empty() || *end != 0 || port < 0 || port > 65535) return false;
  out.port = uint16_t(port);
  return true;
}

}  // namespace listanswer
