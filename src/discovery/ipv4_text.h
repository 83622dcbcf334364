#pragma once
// IPv4 addresses as text: the parser the connect dialog, the list-server address and links use
// (the forms of the standard inet_addr call), the dotted printing, and the unsigned number of a
// dialog's port field. An address is held as a 32-bit value in network byte order: its bytes in
// memory are the four numbers in the order they are written.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The parser's answer for text that is not an address. 255.255.255.255 gives the same value, so
// it can never be told apart from an error.
constexpr uint32_t kInaddrNone = 0xFFFFFFFFu;

// Parses the forms a.b.c.d, a.b.c (c fills the last 16 bits), a.b (b fills the last 24 bits) and
// a (all 32 bits); each part decimal, octal with a leading 0, or hexadecimal with 0x or 0X. A part
// too large for its place, an empty part, more than four parts or characters after the last part
// give kInaddrNone; a blank after the last part ends the address and the rest is ignored. Empty
// text gives kInaddrNone; text of blanks only gives 0.
uint32_t parseInetAddr(std::string_view text);

uint32_t ipFromOctets(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// The four numbers of `ip` in written order.
void ipOctets(uint32_t ip, uint8_t (&out)[4]);

// "%d.%d.%d.%d" into `out` (at least 16 bytes).
void formatIpv4(uint32_t ip, char* out, size_t capacity);

// Reads a dialog field as an unsigned decimal number the way the dialog manager does: leading
// spaces skipped, then only decimal digits, at most 4294967295. False when that is not the text.
bool parseDialogUnsigned(const char* text, uint32_t& out);
