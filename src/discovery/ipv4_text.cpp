/*
 * Turns dotted IPv4 text into an address and back, and reads a dialog's unsigned number.
 * parseInetAddr splits the text into up to four C-notation parts with readPart and checks each
 * part against the room its position leaves. It then hands the assembled number to ipFromOctets,
 * which lays the four numbers out in memory in written order.
 */
#include "discovery/ipv4_text.h"

#include <cstdio>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base, so any other character ends a part.
  return 99;
}

// One part in C notation starting at text[pos]; false when it is not a number or does not fit in
// 32 bits. "0x" without digits reads as 0, as a lone "0" does.
bool readPart(std::string_view text, size_t& pos, uint32_t& value) {
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  unsigned base = 10;
  if (text[pos] == '0') {
    base = 8;
    ++pos;
    if (pos < text.size() && (text[pos] == 'x' || text[pos] == 'X')) {
      base = 16;
      ++pos;
    }
  }
  uint64_t v = 0;
  while (pos < text.size()) {
    const int d = digitValue(text[pos]);
    if (d >= int(base)) {
      // An 8 or 9 in an octal part is no number at all.
      if (base == 8 && d < 10) return false;
      break;
    }
    v = v * base + unsigned(d);
    // The 64-bit value is checked after each digit, before it could wrap.
    if (v > 0xFFFFFFFFu) return false;
    ++pos;
  }
  value = uint32_t(v);
  return true;
}

}  // namespace

uint32_t ipFromOctets(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t ip;
  std::memcpy(&ip, bytes, 4);
  return ip;
}

void ipOctets(uint32_t ip, uint8_t (&out)[4]) { std::memcpy(out, &ip, 4); }

uint32_t parseInetAddr(std::string_view text) {
  if (text.empty()) return kInaddrNone;
  size_t pos = 0;
  if (isBlank(text[0])) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    // A text that starts with a blank is either all blanks (giving 0) or rejected, so no address
    // may follow leading blanks.
    return pos == text.size() ? 0 : kInaddrNone;
  }
  uint32_t parts[4];
  int count = 0;
  for (;;) {
    if (count == 4) return kInaddrNone;
    if (!readPart(text, pos, parts[count])) return kInaddrNone;
    ++count;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      continue;
    }
    break;
  }
  if (pos < text.size() && !isBlank(text[pos])) return kInaddrNone;

  uint32_t host = 0;  // the address as a number, first part in the high bits
  switch (count) {
    case 1:
      host = parts[0];
      break;
    case 2:
      if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return kInaddrNone;
      host = parts[0] << 24 | parts[1];
      break;
    case 3:
      if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return kInaddrNone;
      host = parts[0] << 24 | parts[1] << 16 | parts[2];
      break;
    default:
      for (int i = 0; i < 4; ++i)
        if (parts[i] > 0xFF) return kInaddrNone;
      host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
      break;
  }
  return ipFromOctets(uint8_t(host >> 24), uint8_t(host >> 16), uint8_t(host >> 8), uint8_t(host));
}

void formatIpv4(uint32_t ip, char* out, size_t capacity) {
  uint8_t o[4];
  ipOctets(ip, o);
  std::snprintf(out, capacity, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
}

bool parseDialogUnsigned(const char* text, uint32_t& out) {
  size_t i = 0;
  while (text[i] == ' ') ++i;
  if (text[i] < '0' || text[i] > '9') return false;
  uint64_t v = 0;
  for (; text[i] != 0; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + unsigned(text[i] - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  out = uint32_t(v);
  return true;
}
