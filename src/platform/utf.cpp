/*
 * Converts between UTF-8 and UTF-16 through one decoder, decodeUtf8, which yields a code point and
 * its byte length, or length 0 for anything malformed. utf8ToUtf16 and utf16ToUtf8 fail outright
 * on a bad sequence and leave `out` empty. utf16Length and utf8PrefixWithin instead treat each bad
 * byte as one unit, so any byte string can still be measured and cut. utf16ToUtf8 writes each code
 * point through encodeUtf8.
 */
#include "platform/utf.h"

namespace {

// Decodes one UTF-8 character at `pos`: its code point and length, or length 0 when malformed.
struct Decoded {
  uint32_t codePoint;
  size_t length;
};

Decoded decodeUtf8(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  uint32_t cp;
  uint32_t minimum;
  // The lead byte's top bits give the length, and the rest are the first payload bits; `minimum`
  // is the smallest code point that length may carry, so an overlong form such as C0 80, which
  // decodes to 0, is rejected.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (10xxxxxx) or a byte of 0xF8 and above cannot start a character.
    return {0, 0};
  }
  // Written as a subtraction because pos < size holds here, so it cannot wrap, unlike pos +
  // length.
  if (length > text.size() - pos) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    const uint8_t c = byte(pos + i);
    if ((c & 0xC0) != 0x80) return {0, 0};
    // Each continuation byte adds six payload bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    cp = cp << 6 | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  // Each UTF-8 byte yields at most one UTF-16 unit (four bytes yield two), so the text's byte
  // count is enough.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = decodeUtf8(text, pos);
    if (d.length == 0) {
      out.clear();
      return false;
    }
    // Above the basic plane a code point becomes a pair: U+1F600 gives v = 0xF600, high 0xD800 +
    // 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
    if (d.codePoint >= 0x10000) {
      const uint32_t v = d.codePoint - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(d.codePoint));
    }
    pos += d.length;
  }
  return true;
}

bool utf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  // A single unit needs at most three bytes, and a pair of two units needs four, so three bytes
  // per unit covers every case.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (isHighSurrogate(text[i])) {
      if (i + 1 == text.size() || !isLowSurrogate(text[i + 1])) {
        out.clear();
        return false;
      }
      // Reverses the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low unit
      // is consumed by the extra increment.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isLowSurrogate(text[i])) {
      // A low surrogate without a high one before it fails the whole conversion.
      out.clear();
      return false;
    }
    char bytes[4];
    out.append(bytes, encodeUtf8(cp, bytes));
  }
  return true;
}

size_t utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = decodeUtf8(text, pos);
    if (d.length == 0) {
      // A malformed byte counts as one unit and advances one byte, so the loop always moves
      // forward.
      ++units;
      ++pos;
      continue;
    }
    units += d.codePoint >= 0x10000 ? 2 : 1;
    pos += d.length;
  }
  return units;
}

size_t utf8PrefixWithin(std::string_view text, size_t units) {
  size_t pos = 0;
  size_t used = 0;
  while (pos < text.size()) {
    const Decoded d = decodeUtf8(text, pos);
    // Malformed bytes take one byte and one unit, as in utf16Length, so a prefix cut here agrees
    // with that count.
    const size_t length = d.length ? d.length : 1;
    const size_t need = d.length && d.codePoint >= 0x10000 ? 2 : 1;
    // Stops before a character that would pass the limit, so a pair is never split: with units = 1
    // and a text starting with a four-byte character the result is 0.
    if (used + need > units) break;
    used += need;
    pos += length;
  }
  return pos;
}

uint32_t windows1252CodePoint(uint8_t byte) {
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

size_t encodeUtf8(uint32_t cp, char (&out)[4]) {
  // The length follows the range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
  // otherwise four.
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | cp >> 6);
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | cp >> 12);
    out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | cp >> 18);
  out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}
