// The server history as stored and as the menu shows it: the 6-byte entries, promotion and the
// dropping of the oldest, the per-server name values, labels, and hostile stored values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_settings.h"
#include "discovery/ipv4_text.h"
#include "discovery/server_history.h"

namespace {

// Converts dotted text with parseInetAddr, so every test can name its servers as text.
uint32_t ip(const char* text) { return parseInetAddr(text); }

// Returns the raw bytes of the ServerHistory value, or an empty vector when nothing was stored, so
// a missing value and an empty one compare the same.
std::vector<uint8_t> storedHistory(const MemorySettings& settings) {
  const MemorySettings::Value* v = settings.find("ServerHistory");
  return v ? v->bytes : std::vector<uint8_t>{};
}

// Returns the menu label historyItemLabel writes for one entry. The label depends on the
// per-server name value held in the same settings, so the settings are passed in.
std::string label(MemorySettings& settings, const ServerHistoryEntry& entry) {
  char out[kHistoryLabelSize];
  historyItemLabel(settings, entry, out);
  return out;
}

// A store whose key exists, as it does once the program has run.
MemorySettings existingKey() {
  // Without keyExists, promotion changes only memory and writes nothing (see
  // NoKeyMeansNothingIsStoredButMemoryChanges).
  MemorySettings s;
  s.keyExists = true;
  return s;
}

TEST(ServerHistory, FirstServerIsStoredAsSixBytesAndAddedToTheMenu) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  const HistoryMenuUpdate update = promoteServer(settings, history, ip("10.0.0.1"), 32001);
  EXPECT_TRUE(update.changed);
  EXPECT_EQ(update.relabelCount, 0);
  EXPECT_EQ(update.count, 1);
  // Six bytes per entry: the four address octets in dotted order, then port 32001 (0x7D01) low
  // byte first, as 0x01, 0x7D.
  EXPECT_EQ(storedHistory(settings), (std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x01, 0x01, 0x7D}));
  EXPECT_EQ(settings.find("ServerHistory")->type, settings_type::Binary);
  EXPECT_EQ(label(settings, history.entries[0]), "10.0.0.1:32001");
}

TEST(ServerHistory, ServerAtTheTopChangesNothing) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  promoteServer(settings, history, ip("10.0.0.1"), 32001);
  // The write count is taken after the first promotion, so the test can show that the repeat
  // writes nothing.
  const int writes = settings.writes;
  const HistoryMenuUpdate update = promoteServer(settings, history, ip("10.0.0.1"), 32001);
  EXPECT_FALSE(update.changed);
  EXPECT_EQ(settings.writes, writes);
  // The same address on another port is another server.
  EXPECT_TRUE(promoteServer(settings, history, ip("10.0.0.1"), 32002).changed);
  EXPECT_EQ(history.count, 2);
}

TEST(ServerHistory, PromotingEntryThreeMovesTheFirstThreeDown) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  for (int i = 4; i >= 0; --i) promoteServer(settings, history, ipFromOctets(10, 0, 0, uint8_t(i)), 1000);
  ASSERT_EQ(history.count, 5);  // 10.0.0.0 on top, 10.0.0.4 last
  const HistoryMenuUpdate update = promoteServer(settings, history, ipFromOctets(10, 0, 0, 3), 1000);
  EXPECT_TRUE(update.changed);
  EXPECT_EQ(update.relabelCount, 5);
  EXPECT_EQ(update.count, 5);
  // Trace: 3 is taken from fourth place and put first, 0, 1 and 2 each move down one, and 4 stays
  // last.
  const int expected[5] = {3, 0, 1, 2, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(historyEntryIp(history.entries[i]), ipFromOctets(10, 0, 0, uint8_t(expected[i])));
}

TEST(ServerHistory, EleventhServerDropsTheOldest) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  for (int i = 1; i <= 10; ++i) promoteServer(settings, history, ipFromOctets(10, 0, 0, uint8_t(i)), 32001);
  ASSERT_EQ(history.count, 10);
  const HistoryMenuUpdate update = promoteServer(settings, history, ipFromOctets(10, 0, 0, 11), 32001);
  // With ten already held, the new server goes first and the last one drops, so all ten items are
  // relabelled, the count stays 10 and the store stays at 60 bytes.
  EXPECT_EQ(update.relabelCount, 10);
  EXPECT_EQ(update.count, 10);  // no item is added
  EXPECT_EQ(storedHistory(settings).size(), 60u);
  EXPECT_EQ(historyEntryIp(history.entries[0]), ipFromOctets(10, 0, 0, 11));
  EXPECT_EQ(historyEntryIp(history.entries[9]), ipFromOctets(10, 0, 0, 2));  // 10.0.0.1 is gone
}

TEST(ServerHistory, TheStoredHistoryWinsOverMemory) {
  MemorySettings settings = existingKey();
  settings.setRaw("ServerHistory", settings_type::Binary, {10, 0, 0, 9, 0x50, 0x00});
  ServerHistory history;
  history.count = 3;  // the menu holds three items
  const HistoryMenuUpdate update = promoteServer(settings, history, ip("10.0.0.1"), 32001);
  EXPECT_EQ(update.relabelCount, 3);
  // Promotion starts from the one stored entry, not the three in memory. The new server goes on
  // top of it, giving 2 items, while all 3 old menu items are relabelled. entries[1] is the stored
  // server with its port 80.
  EXPECT_EQ(update.count, 2);
  EXPECT_EQ(historyEntryPort(history.entries[1]), 80);
}

TEST(ServerHistory, NoKeyMeansNothingIsStoredButMemoryChanges) {
  MemorySettings settings;  // openForWriting does not create the key
  ServerHistory history;
  EXPECT_TRUE(promoteServer(settings, history, ip("10.0.0.1"), 32001).changed);
  EXPECT_EQ(history.count, 1);
  // Without the key, the ServerHistory value is never created, yet the list in memory still gains
  // the server.
  EXPECT_EQ(settings.find("ServerHistory"), nullptr);
}

TEST(ServerHistory, ValueNamesPrintTheAddressAsASignedLittleEndianNumber) {
  struct Case {
    const char* address;
    uint16_t port;
    const char* name;
  };
  const Case cases[] = {
      {"192.168.0.1", 32001, "16820416x7d01"},
      {"192.168.0.200", 80, "-939480896x50"},
      {"0.0.0.0", 0, "0x0"},
      {"255.255.255.254", 65535, "-16777217xffff"},
  };
  for (const Case& c : cases) {
    char name[kServerValueNameSize];
    serverValueName(ip(c.address), c.port, name);
    EXPECT_STREQ(name, c.name) << c.address;
  }
}

TEST(ServerHistory, StoredNamesLabelTheItemsWhenTheyFit) {
  MemorySettings settings = existingKey();
  const uint32_t server = ip("192.168.0.200");
  // storeServerName writes a String value under the name serverValueName gives the server.
  storeServerName(settings, server, 80, "Night Race");
  ASSERT_NE(settings.find("-939480896x50"), nullptr);
  EXPECT_EQ(settings.find("-939480896x50")->type, settings_type::String);
  EXPECT_EQ(label(settings, makeHistoryEntry(server, 80)), "Night Race");

  // 29 characters plus the terminator fit the 30 bytes a name may take. 30 characters do not, so
  // the label falls back to address:port.
  storeServerName(settings, server, 80, std::string(29, 'n').c_str());
  EXPECT_EQ(label(settings, makeHistoryEntry(server, 80)), std::string(29, 'n'));
  storeServerName(settings, server, 80, std::string(30, 'n').c_str());  // too long: the address
  EXPECT_EQ(label(settings, makeHistoryEntry(server, 80)), "192.168.0.200:80");

  // Another type, or a text without its terminator in 30 bytes, is no name.
  settings.setRaw("-939480896x50", settings_type::Binary, {'a', 0});
  EXPECT_EQ(label(settings, makeHistoryEntry(server, 80)), "192.168.0.200:80");
  settings.setRaw("-939480896x50", settings_type::String, std::vector<uint8_t>(30, 'z'));
  EXPECT_EQ(label(settings, makeHistoryEntry(server, 80)), "192.168.0.200:80");
}

TEST(ServerHistory, RenameStoresTheNameAndFindsTheItem) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  promoteServer(settings, history, ip("10.0.0.2"), 32001);
  promoteServer(settings, history, ip("10.0.0.1"), 32001);
  const std::string longName(40, 'L');
  EXPECT_EQ(renameHistoryServer(settings, history, ip("10.0.0.2"), 32001, longName.c_str()), 1);
  EXPECT_EQ(renameHistoryServer(settings, history, ip("10.0.0.3"), 32001, "elsewhere"), -1);
  // Both names were stored, whether in the history or not; the long one labels the item only in
  // full while the program runs, and after a restart the address shows.
  char name[kServerValueNameSize];
  serverValueName(ip("10.0.0.3"), 32001, name);
  EXPECT_NE(settings.find(name), nullptr);
  EXPECT_EQ(label(settings, history.entries[1]), "10.0.0.2:32001");
}

TEST(ServerHistory, MenuCommandsMapToExistingEntriesOnly) {
  MemorySettings settings = existingKey();
  ServerHistory history;
  promoteServer(settings, history, ip("10.0.0.2"), 32001);
  promoteServer(settings, history, ip("10.0.0.1"), 32001);
  ServerHistoryEntry entry;
  // With two entries, 32776 picks the second item, 10.0.0.2. 32777 lies past the last item, and
  // 32774 and 105 lie below the first.
  ASSERT_TRUE(historyEntryForCommand(history, 32776, entry));
  EXPECT_EQ(historyEntryIp(entry), ip("10.0.0.2"));
  EXPECT_FALSE(historyEntryForCommand(history, 32777, entry));
  EXPECT_FALSE(historyEntryForCommand(history, 32774, entry));
  EXPECT_FALSE(historyEntryForCommand(history, 105, entry));
}

TEST(ServerHistory, HostileStoredValuesAreSafe) {
  struct Case {
    const char* what;
    uint32_t type;
    size_t size;
    int count;  // -1: the history stays as it was
  };
  // Stored sizes are cut down to whole 6-byte entries (17 bytes give 2, 5 bytes give 0). More than
  // ten entries, or a value that is not Binary, is refused and leaves the history untouched.
  const Case cases[] = {
      {"ten entries", settings_type::Binary, 60, 10},
      {"not a multiple of 6", settings_type::Binary, 17, 2},
      {"shorter than one entry", settings_type::Binary, 5, 0},
      {"empty", settings_type::Binary, 0, 0},
      {"eleven entries", settings_type::Binary, 66, -1},
      {"huge", settings_type::Binary, 100000, -1},
      {"a string", settings_type::String, 12, -1},
      {"a number", settings_type::Dword, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySettings settings = existingKey();
    std::vector<uint8_t> bytes(c.size);
    // i * 7 + 1 gives neighbouring bytes different values, so an entry copied from a wrong offset
    // shows in the byte comparison below.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
    settings.setRaw("ServerHistory", c.type, bytes);
    ServerHistory history;
    history.entries[0] = makeHistoryEntry(ip("10.9.9.9"), 99);
    history.count = 1;
    loadServerHistory(settings, history);
    if (c.count < 0) {
      EXPECT_EQ(history.count, 1);
      EXPECT_EQ(historyEntryIp(history.entries[0]), ip("10.9.9.9"));  // nothing was overwritten
      continue;
    }
    EXPECT_EQ(history.count, c.count);
    // Byte i of the value must land in entry i / 6 at position i % 6, so entries are copied
    // unchanged and in stored order.
    for (int i = 0; i < c.count * 6; ++i) EXPECT_EQ(history.entries[i / 6].bytes[i % 6], bytes[size_t(i)]);
    // Promoting on top of it keeps at most 10 and labels every item.
    const HistoryMenuUpdate update = promoteServer(settings, history, ip("10.0.0.1"), 1);
    EXPECT_LE(update.count, kMaxHistory);
    for (int i = 0; i < update.count; ++i) EXPECT_FALSE(label(settings, history.entries[i]).empty());
  }
}

}  // namespace
