// Cutting the list server's answer into the table, sorting it by name, and the Track column.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "discovery/ipv4_text.h"
#include "discovery/server_table.h"
#include "writers/list_answer_writer.h"
#include "writers/zem_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using listanswer::RaceServer;

// Builds a list record for 10.0.0.last:port. The name and track go to the answer writer as given,
// so over-long and empty names can be built.
RaceServer server(const std::string& name, const std::string& track, uint8_t last = 5, uint16_t port = 32002) {
  RaceServer s;
  s.name = name;
  s.track = track;
  s.address[0] = 10;
  s.address[1] = 0;
  s.address[2] = 0;
  s.address[3] = last;
  s.port = port;
  return s;
}

// Concatenates byte pieces, so a test can build malformed answers, such as a stray length byte
// with no record after it.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Drops the last n bytes, to cut an answer inside a record.
Bytes withoutLast(Bytes bytes, size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

std::vector<std::string> names(const ServerTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.count; ++i) out.push_back(table.entries[i].name);
  return out;
}

ServerTable parsed(const Bytes& bytes) {
  ServerTable table;
  table.count = 77;  // every parse starts from an empty table
  parseServerList(bytes.data(), bytes.size(), table);
  return table;
}

TEST(ServerTable, OneRecordGivesItsNameTrackAddressAndPort) {
  RaceServer alpha = server("Alpha", "monza");
  const uint8_t extra[5] = {1, 2, 3, 4, 5};
  std::copy(extra, extra + 5, alpha.extra);
  const Bytes bytes = listanswer::answer({alpha});
  // The length byte counts the rest of the record: "Alpha" and "monza" with their terminators,
  // then 4 address bytes, 2 port bytes and 5 extra bytes. With the length byte itself and the
  // closing 0, the answer is 25 bytes.
  ASSERT_EQ(bytes[0], 23);  // 6 + 6 + 11
  ASSERT_EQ(bytes.size(), 25u);
  // Port 32002 is 0x7D02. It starts after the length byte, the two 6-byte names and the 4 address
  // bytes: 1 + 6 + 6 + 4 = 17.
  EXPECT_EQ(bytes[17], 0x02);  // the port, least significant byte first
  EXPECT_EQ(bytes[18], 0x7D);

  const ServerTable table = parsed(bytes);
  ASSERT_EQ(table.count, 1);
  const ServerListEntry& e = table.entries[0];
  EXPECT_STREQ(e.name, "Alpha");
  EXPECT_STREQ(e.track, "monza");
  EXPECT_EQ(e.ip, ipFromOctets(10, 0, 0, 5));
  EXPECT_EQ(e.port, 32002);
  EXPECT_EQ(Bytes(e.extra, e.extra + 5), Bytes(extra, extra + 5));
}

TEST(ServerTable, ValidityAndTheEndOfTheList) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> names;
  };
  const RaceServer a = server("Alpha", "monza");
  const RaceServer b = server("beta", "spa");
  // A record whose length byte disagrees with its contents ends the list, and valid records after
  // it are not read. A missing closing 0 loses nothing.
  const Case cases[] = {
      {"two records", listanswer::answer({a, b}), {"Alpha", "beta"}},
      {"16-character names take 16 bytes",
       listanswer::answer({server("ABCDEFGHIJKLMNOP", "0123456789abcdef"), b}),
       {"ABCDEFGHIJKLMNOP", "beta"}},
      {"longer names are cut at 16", listanswer::answer({server("ABCDEFGHIJKLMNOPQRS", "t")}), {"ABCDEFGHIJKLMNOP"}},
      {"empty names", listanswer::answer({server("", "")}), {""}},
      {"length one too large ends the list before it",
       join({listanswer::record(a), listanswer::record(b, +1), listanswer::record(a), {0}}), {"Alpha"}},
      {"length one too small", join({listanswer::record(a, -1), {0}}), {}},
      {"first byte 0", join({{0}, listanswer::record(a), {0}}), {}},
      {"no closing 0 byte", join({listanswer::record(a), listanswer::record(b)}), {"Alpha", "beta"}},
      {"nothing", {}, {}},
      // Only what was received counts: a record cut short is not used.
      {"cut in the extra bytes", withoutLast(listanswer::answer({a, b}), 3), {"Alpha"}},
      {"cut inside the name", join({listanswer::record(a), {20, 'b', 'e'}}), {"Alpha"}},
      {"cut after the length byte", join({listanswer::record(a), {20}}), {"Alpha"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(parsed(c.bytes)), c.names);
  }
}

TEST(ServerTable, MoreThanAHundredRecordsFillTheTableAndNoMore) {
  // 300 records of 14 bytes (two empty names): 4200 bytes, all valid.
  std::vector<RaceServer> many(300, server("", "", 1));
  const Bytes bytes = listanswer::answer(many);
  // Each record is its length byte, two one-byte empty names and 11 fixed bytes, which makes 14.
  // The extra 1 is the closing 0.
  ASSERT_EQ(bytes.size(), 300u * 14 + 1);
  const ServerTable table = parsed(bytes);
  // Parsing stops once kServerTableSize entries are filled, and the rest of the 300 records are
  // not read.
  EXPECT_EQ(table.count, kServerTableSize);
}

TEST(ServerTable, SortsByUnsignedBytesAndKeepsEqualNamesInOrder) {
  ServerTable table = parsed(listanswer::answer({server("beta", "x", 1), server("Alpha", "x", 2), server("alpha", "x", 3),
                                                 server("Alpha", "x", 4), server("\xE9t\xE9", "x", 5),
                                                 server("alph", "x", 6)}));
  // Names are compared as unsigned bytes, so 'A' (0x41) sorts before 'a' (0x61), the prefix "alph"
  // before "alpha", and a name starting with byte 0xE9 after every ASCII name. Equal names keep
  // their parsed order.
  sortServerTable(table);
  EXPECT_EQ(names(table), (std::vector<std::string>{"Alpha", "Alpha", "alph", "alpha", "beta", "\xE9t\xE9"}));
  EXPECT_EQ(table.entries[0].ip, ipFromOctets(10, 0, 0, 2));  // the first Alpha stays first
  EXPECT_EQ(table.entries[1].ip, ipFromOctets(10, 0, 0, 4));
}

TEST(ServerTable, TheThreeNamesOfTheDialog) {
  ServerTable table = parsed(listanswer::answer({server("beta", "x"), server("Alpha", "x"), server("alpha", "x")}));
  sortServerTable(table);
  EXPECT_EQ(names(table), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
}

TEST(ServerTable, ColumnsAndTrackText) {
  // 375 gives 150 and 9 gives 3, each two fifths of the input with the fraction dropped.
  EXPECT_EQ(serverColumnWidth(375), 150);
  EXPECT_EQ(serverColumnWidth(9), 3);

  const std::filesystem::path zem = std::filesystem::temp_directory_path() / "kervio_server_table_test";
  // Clears the scratch track directory first, so a leftover from an earlier run cannot change the
  // lookup.
  std::filesystem::remove_all(zem);
  zem::InstallOptions options;
  options.trackName = "monza";
  options.layout = zem::presetLayout("oval");
  options.displayName = "Autodromo Monza";
  options.shortName = "Monza";
  uint32_t length = 0;
  std::string error;
  ASSERT_TRUE(zem::installTrack(zem.string(), options, length, error)) << error;
  char text[100];
  // A track installed in the directory shows its short name; a track that is not found shows its
  // internal name after a '-'.
  serverTrackText(text, zem.string().c_str(), "monza");
  EXPECT_STREQ(text, "Monza");
  serverTrackText(text, zem.string().c_str(), "imola");
  EXPECT_STREQ(text, "-imola");
  std::filesystem::remove_all(zem);
}

}  // namespace
