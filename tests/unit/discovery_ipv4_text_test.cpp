// The address parser in every form a user or a link may write, the dotted printing, and the
// dialog's unsigned number reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/ipv4_text.h"

namespace {

// One row per address text. The octets are compared only for rows that are valid.
struct AddressCase {
  const char* text;
  bool valid;
  uint8_t octets[4];
};

// In a short form the last part fills all remaining bytes: in "10.1.258", 258 = 1*256 + 2 gives 1
// and 2. "08" fails because 8 is not an octal digit, "0x" alone reads as zero, and a leading blank
// fails while a trailing one ends the address.
const AddressCase kAddresses[] = {
    {"10.0.0.1", true, {10, 0, 0, 1}},
    {"192.168.0.200", true, {192, 168, 0, 200}},
    {"0.0.0.0", true, {0, 0, 0, 0}},
    {"255.255.255.254", true, {255, 255, 255, 254}},
    // Shorter forms: the last part fills the remaining bytes.
    {"10.1.258", true, {10, 1, 1, 2}},
    {"10.65535", true, {10, 0, 255, 255}},
    {"10.16777215", true, {10, 255, 255, 255}},
    {"167772161", true, {10, 0, 0, 1}},
    {"0x0A000001", true, {10, 0, 0, 1}},
    // Octal and hexadecimal parts.
    {"012.0.0.01", true, {10, 0, 0, 1}},
    {"0x7f.0X0.0.0x1", true, {127, 0, 0, 1}},
    {"0377.0xff.00.0", true, {255, 255, 0, 0}},
    {"0x.0.0.1", true, {0, 0, 0, 1}},
    // A blank ends the address; what follows is ignored.
    {"10.0.0.1 trailing", true, {10, 0, 0, 1}},
    {"10.0.0.1\t", true, {10, 0, 0, 1}},
    {" ", true, {0, 0, 0, 0}},
    // Parts too large for their place.
    {"256.0.0.1", false, {}},
    {"10.0.0.256", false, {}},
    {"10.0.65536", false, {}},
    {"10.16777216", false, {}},
    {"4294967296", false, {}},
    {"99999999999999999999", false, {}},
    // Not an address at all.
    {"", false, {}},
    {"1.2.3.4.5", false, {}},
    {"10.0.0.1x", false, {}},
    {"10..0.1", false, {}},
    {"10.0.0.", false, {}},
    {".10.0.0.1", false, {}},
    {"08.0.0.1", false, {}},
    {"0x1g.0.0.1", false, {}},
    {"-1.0.0.1", false, {}},
    {"+1.0.0.1", false, {}},
    {" 10.0.0.1", false, {}},
    {"localhost", false, {}},
    // The all-ones address is the failure value itself.
    {"255.255.255.255", false, {}},
    {"0xffffffff", false, {}},
    {"4294967295", false, {}},
};

// Every failure must return exactly kInaddrNone, which is why the all-ones address cannot be told
// apart from a failure.
TEST(Ipv4Text, ParsesTheFormsOfTheStandardParser) {
  for (const AddressCase& c : kAddresses) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const uint32_t ip = parseInetAddr(c.text);
    if (!c.valid) {
      EXPECT_EQ(ip, kInaddrNone);
      continue;
    }
    ASSERT_NE(ip, kInaddrNone);
    uint8_t o[4];
    // Splits the parsed value back into octets in written order.
    ipOctets(ip, o);
    EXPECT_EQ(std::vector<int>(o, o + 4), std::vector<int>(c.octets, c.octets + 4));
  }
}

// The value is in network order, so on any host the first octet written is the first byte in
// memory.
TEST(Ipv4Text, NetworkOrderKeepsTheWrittenOrderInMemory) {
  const uint32_t ip = parseInetAddr("10.0.0.5");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ip);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[3], 5);
  EXPECT_EQ(ip, ipFromOctets(10, 0, 0, 5));
}

TEST(Ipv4Text, ParsesOnlyTheGivenLength) {
  const std::string text = "10.0.0.1:32001";
  EXPECT_EQ(parseInetAddr(std::string_view(text).substr(0, 8)), ipFromOctets(10, 0, 0, 1));
}

TEST(Ipv4Text, PrintsOctetByOctet) {
  char out[16];
  formatIpv4(ipFromOctets(192, 168, 0, 200), out, sizeof out);
  EXPECT_STREQ(out, "192.168.0.200");
  formatIpv4(parseInetAddr("10.258"), out, sizeof out);
  EXPECT_STREQ(out, "10.0.1.2");
}

// The dialog reader accepts only plain decimal that fits 32 bits, with leading spaces but no tab,
// sign, hex prefix or trailing character.
TEST(Ipv4Text, ReadsADialogFieldAsAnUnsignedNumber) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"32001", true, 32001},   {"0", true, 0},           {"  80", true, 80},         {"65636", true, 65636},
      {"4294967295", true, 4294967295u}, {"4294967296", false, 0}, {"", false, 0},    {"   ", false, 0},
      {"-1", false, 0},         {"+5", false, 0},         {"80 ", false, 0},          {"8o", false, 0},
      {"0x10", false, 0},       {"\t80", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // The 7 acts as a marker: a failed read must leave the output untouched.
    uint32_t value = 7;
    EXPECT_EQ(parseDialogUnsigned(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 7u);
  }
}

}  // namespace
