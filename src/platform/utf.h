#pragma once
// Text conversions for paths: paths are carried inside the program as UTF-8 and handed to the
// system as UTF-16 (the wide Win32 calls) at its edge. Names from replays and servers are
// Windows-1252 bytes; where such a name becomes part of a path it is converted to UTF-8 first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to UTF-16. False (out empty) on a malformed sequence: a stray continuation byte, a cut
// sequence, an overlong form, a surrogate code point or one above U+10FFFF.
bool utf8ToUtf16(std::string_view text, std::u16string& out);

// UTF-16 to UTF-8. False (out empty) on a surrogate that is not half of a pair in the right order.
bool utf16ToUtf8(std::u16string_view text, std::string& out);

// The number of UTF-16 units the text takes: what a path limit counted in characters measures.
// Each byte of a malformed sequence counts as one unit.
size_t utf16Length(std::string_view text);

// The longest prefix of `text`, in bytes, that takes at most `units` UTF-16 units and ends on a
// character boundary: where a UTF-8 text is cut without splitting a character.
size_t utf8PrefixWithin(std::string_view text, size_t units);

// The code point of a Windows-1252 byte; the five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same number, as Windows converts them.
uint32_t windows1252CodePoint(uint8_t byte);

// Writes the UTF-8 form of a code point (at most U+10FFFF) into `out`; returns its length (1..4).
size_t encodeUtf8(uint32_t codePoint, char (&out)[4]);
