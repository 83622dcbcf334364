/*
 * Checks how a 140-byte driver entry is decoded, and how initDriver and finishDriver turn it into
 * a driver with empty crossing tables, a display name and a car code. It also checks how
 * copyName16 bounds a name copy. Entries are built with the two 16-byte names at offsets 0 and 16,
 * the car type at 108 and the slot at 124, all other bytes filled. finishDriver may be called
 * again on the same driver when the car set changes, and each call replaces the car code.
 */
#include "race/driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_reader.h"

namespace {

// A 140-byte entry with the given names (copied without terminator when 16 long), car type and slot;
// every uninterpreted byte is filled so that a decoder reading the wrong offset shows.
std::vector<uint8_t> entryBytes(const std::string& first, const std::string& last, uint32_t carType,
                                uint32_t slot) {
  // 0xA5 fills every byte except the two 16-byte name fields, which are zeroed so that shorter
  // names end in a terminator.
  std::vector<uint8_t> b(DriverEntry::kSize, 0xA5);
  std::memset(b.data(), 0, 32);
  std::memcpy(b.data(), first.data(), std::min<size_t>(first.size(), 16));
  std::memcpy(b.data() + 16, last.data(), std::min<size_t>(last.size(), 16));
  // storeLe32 writes the low byte first, which the decode test checks with 0x04030201.
  storeLe32(b.data() + 108, carType);
  storeLe32(b.data() + 124, slot);
  return b;
}

TEST(DriverEntry, DecodesCarTypeAndSlotLittleEndianAtTheirOffsets) {
  auto b = entryBytes("Xavo", "Murl", 0x04030201, 0x1F);
  DriverEntry e = DriverEntry::decode(b.data());
  EXPECT_EQ(e.carType, 0x04030201u);
  EXPECT_EQ(e.slot, 0x1Fu);
  // The decoded entry keeps all 140 raw bytes, filler included.
  EXPECT_EQ(0, std::memcmp(e.bytes, b.data(), DriverEntry::kSize));
  EXPECT_EQ(std::string(e.firstName, 4), "Xavo");
  // A name shorter than 16 is followed by a zero from the cleared field.
  EXPECT_EQ(e.firstName[4], '\0');
  EXPECT_EQ(std::string(e.lastName, 4), "Murl");
}

TEST(DriverEntry, KeepsFullSixteenByteNamesWithoutTerminator) {
  auto b = entryBytes("ABCDEFGHIJKLMNOP", "abcdefghijklmnop", 2, 7);
  DriverEntry e = DriverEntry::decode(b.data());
  EXPECT_EQ(std::string(e.firstName, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::string(e.lastName, 16), "abcdefghijklmnop");
  EXPECT_EQ(e.carType, 2u);
  EXPECT_EQ(e.slot, 7u);
}

TEST(Driver, InitEmptiesBothCrossingTablesAndClearsThePosition) {
  auto b = entryBytes("Xavo", "Murl", 1, 3);
  auto d = initDriver(DriverEntry::decode(b.data()));
  ASSERT_NE(d, nullptr);
  // Each crossing table starts with kCrossingEnd, marking it empty.
  EXPECT_EQ(d->trainingCrossings[0], kCrossingEnd);
  EXPECT_EQ(d->raceCrossings[0], kCrossingEnd);
  EXPECT_EQ(d->trackPos, 0u);
  EXPECT_EQ(d->lateral, 0);
  EXPECT_EQ(d->lateralCode, 0);
  EXPECT_EQ(d->seen, 0u);
  EXPECT_EQ(d->entry.slot, 3u);
  EXPECT_EQ(0, std::memcmp(d->entry.bytes, b.data(), DriverEntry::kSize));
}

struct NameCase {
  const char* first;
  const char* last;
  const char* expected;
};

class DisplayName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayName, FollowsTheNameRules) {
  const NameCase& c = GetParam();
  auto b = entryBytes(c.first, c.last, 0, 0);
  auto d = initDriver(DriverEntry::decode(b.data()));
  std::memset(d->displayName, 'Z', sizeof d->displayName);  // a stale name must not show through
  finishDriver(*d, "cars67");
  EXPECT_STREQ(d->displayName, c.expected);
  // Byte 33 must be zero even though the longest expected name is 18 characters, "X." plus 16.
  EXPECT_EQ(d->displayName[33], '\0');
}

// The cases follow these rules: with both names, the first initial, a dot and the last name; with
// one name, that name alone; with neither, an empty string.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayName,
    ::testing::Values(NameCase{"Xavo", "Murl", "X.Murl"}, NameCase{"Xavo", "", "Xavo"},
                      NameCase{"", "Murl", "Murl"}, NameCase{"", "", ""},
                      // 16-character fields have no terminator: the name stops at the 16th character.
                      NameCase{"Xavo", "abcdefghijklmnop", "X.abcdefghijklmnop"},
                      NameCase{"ABCDEFGHIJKLMNOP", "", "ABCDEFGHIJKLMNOP"},
                      NameCase{"", "abcdefghijklmnop", "abcdefghijklmnop"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "case" + std::to_string(info.index); });

TEST(Driver, FinishSetsTheCarCodeOfTheCarSet) {
  auto b = entryBytes("Xavo", "Murl", 3, 0);
  auto d = initDriver(DriverEntry::decode(b.data()));
  finishDriver(*d, "cars67");
  EXPECT_STREQ(d->carCode, "EAG ");
  finishDriver(*d, "lite65");  // called again when the car set changes
  EXPECT_STREQ(d->carCode, "BT7 ");
  finishDriver(*d, "");
  EXPECT_STREQ(d->carCode, "??? ");
}

TEST(CarCode, EveryTypeOfEverySet) {
  // Codes are four characters, with shorter ones padded with a space. lite65 and full65 share one
  // table, which differs from cars67 only in types 0 and 3.
  const char* cars67[] = {"BRA ", "BRM ", "COO ", "EAG ", "FER ", "LOT ", "HON "};
  const char* sixtyFive[] = {"BT11", "BRM ", "COO ", "BT7 ", "FER ", "LOT ", "HON "};
  for (uint32_t t = 0; t < 7; ++t) {
    SCOPED_TRACE(t);
    EXPECT_STREQ(carCodeFor(t, "cars67"), cars67[t]);
    EXPECT_STREQ(carCodeFor(t, "lite65"), sixtyFive[t]);
    EXPECT_STREQ(carCodeFor(t, "full65"), sixtyFive[t]);
  }
}

TEST(CarCode, UnknownSetsAndTypesGiveQuestionMarks) {
  struct {
    uint32_t carType;
    const char* carSet;
  } cases[] = {{0, ""},       {3, ""},       {0, "cars67x"}, {0, "cars6"},      {0, "CARS67"},
               {7, "cars67"}, {7, "lite65"}, {8, "full65"},  {0xFFFFFFFF, "cars67"}, {1, nullptr}};
  // Set names must match exactly: a longer name, a shorter one and another case all fail. So do a
  // null set and any type from 7 up, including 0xFFFFFFFF.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.carType) + " " + (c.carSet ? c.carSet : "<null>"));
    EXPECT_STREQ(carCodeFor(c.carType, c.carSet), "??? ");
  }
}

struct CopyCase {
  std::vector<uint8_t> source;
  size_t available;
  size_t expectedCount;
};

TEST(CopyName16, CopiesUpToTheZeroAndNeverMoreThanSixteenOrAvailable) {
  auto bytes = [](const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); };
  // The count returned includes the terminator when one is met within the limit. With no zero in
  // the first min(16, available) bytes, the copy stops there and adds no terminator.
  const CopyCase cases[] = {
      {bytes("Murl\0xyz", 8), 8, 5},                              // short: up to and including the zero
      {bytes("\0abc", 4), 4, 1},                                   // empty name
      {bytes("abcdefghijklmno\0", 16), 16, 16},                   // 15 characters and the zero
      {bytes("abcdefghijklmnop\0", 17), 17, 16},                  // exactly 16: cut, no zero
      {bytes("abcdefghijklmnopqrstuvwxyz", 26), 26, 16},          // longer
      {bytes("abcdefghij", 10), 10, 10},                           // fewer bytes left than a name
      {bytes("abcdefghijklmnop", 16), 3, 3},                       // available below 16
      {bytes("abcdefghijklmnop", 16), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source.begin(), c.source.end()) + " available " + std::to_string(c.available));
    // Copy from a buffer exactly `available` long so that ASan catches a read past it.
    std::vector<uint8_t> src(c.source.begin(), c.source.begin() + std::min(c.available, c.source.size()));
    char dest[20];
    // Filling dest with '#' makes any byte written beyond the returned count show.
    std::memset(dest, '#', sizeof dest);
    size_t n = copyName16(dest, src.data(), src.size());
    EXPECT_EQ(n, c.expectedCount);
    EXPECT_EQ(std::string(dest, n), std::string(src.begin(), src.begin() + n));
    EXPECT_EQ(dest[n], '#');  // nothing written past the count
  }
}

}  // namespace
