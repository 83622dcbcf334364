// The history items of the "&Kervio" menu: what start-up inserts, how promotions and server names
// change the items, and that the menu always shows the history in order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "discovery/history_items.h"
#include "discovery/ipv4_text.h"
#include "discovery/server_history.h"
#include "platform/memory_settings.h"

namespace {

// The drop-down as a list of (command, label), ending in "&Exit Kervio"; counts what was asked.
class FakeMenu final : public HistoryItems {
 public:
  FakeMenu() { items.emplace_back(kExitCommand, "&Exit Kervio"); }
  void insert(int command, const char* label) override {
    ++changes;
    for (const auto& item : items) EXPECT_NE(item.first, command) << "inserted twice";
    items.insert(items.end() - 1, {command, label});
  }
  void relabel(int command, const char* label) override {
    ++changes;
    for (auto& item : items)
      if (item.first == command) {
        item.second = label;
        return;
      }
    ADD_FAILURE() << "relabel of a missing item " << command;
  }
  void remove(int command) override {
    ++changes;
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->first == command) {
        items.erase(it);
        return;
      }
    ADD_FAILURE() << "removal of a missing item " << command;
  }
  int itemCount() const override { return int(items.size()) - 1; }
  // The history items, in menu order.
  std::vector<std::pair<int, std::string>> historyItems() const { return {items.begin(), items.end() - 1}; }

  std::vector<std::pair<int, std::string>> items;
  int changes = 0;
};

uint32_t server(int n) { return ipFromOctets(10, 0, 0, uint8_t(n)); }

std::string address(int n, uint16_t port) {
  char text[kHistoryLabelSize];
  formatServerAddress(server(n), port, text);
  return text;
}

// The items must be 32775, 32776, ... in order, labelled for the history's entries.
void expectMenuShowsHistory(MemorySettings& settings, const ServerHistory& history, const FakeMenu& menu) {
  const auto items = menu.historyItems();
  ASSERT_EQ(items.size(), size_t(history.count));
  for (int i = 0; i < history.count; ++i) {
    char label[kHistoryLabelSize];
    historyItemLabel(settings, history.entries[i], label);
    EXPECT_EQ(items[size_t(i)].first, kFirstHistoryCommand + i);
    EXPECT_EQ(items[size_t(i)].second, label) << "item " << i;
  }
}

MemorySettings storedHistory(const std::vector<ServerHistoryEntry>& entries) {
  MemorySettings settings;
  std::vector<uint8_t> bytes;
  for (const auto& e : entries) bytes.insert(bytes.end(), e.bytes, e.bytes + 6);
  settings.setRaw("ServerHistory", settings_type::Binary, bytes);
  return settings;
}

TEST(HistoryItems, StartUpInsertsOneItemPerStoredServerWithItsNameOrAddress) {
  MemorySettings settings =
      storedHistory({makeHistoryEntry(server(1), 32001), makeHistoryEntry(server(2), 80), makeHistoryEntry(server(3), 9)});
  storeServerName(settings, server(1), 32001, "Friday Night");
  storeServerName(settings, server(2), 80, std::string(30, 'n').c_str());  // too long for a label
  ServerHistory history;
  FakeMenu menu;
  insertHistoryItems(settings, history, menu);
  EXPECT_EQ(history.count, 3);
  const std::vector<std::pair<int, std::string>> expected{
      {32775, "Friday Night"}, {32776, address(2, 80)}, {32777, address(3, 9)}};
  EXPECT_EQ(menu.historyItems(), expected);
  EXPECT_EQ(menu.items.back().first, kExitCommand);
}

TEST(HistoryItems, NothingStoredInsertsNothing) {
  MemorySettings settings;
  ServerHistory history;
  FakeMenu menu;
  insertHistoryItems(settings, history, menu);
  EXPECT_EQ(menu.changes, 0);
}

// A run of connections; after each the menu shows the history exactly, and a server already on top
// touches nothing.
TEST(HistoryItems, MenuFollowsEveryPromotion) {
  MemorySettings settings;
  settings.keyExists = true;
  ServerHistory history;
  FakeMenu menu;
  insertHistoryItems(settings, history, menu);

  struct Step {
    int server;
    int count;       // entries afterwards
    bool changes;    // whether the menu is touched
  };
  const Step steps[] = {
      {1, 1, true},  {1, 1, false}, {2, 2, true},   {3, 3, true},   {4, 4, true},   {5, 5, true},
      {2, 5, true},  {2, 5, false}, {6, 6, true},   {7, 7, true},   {8, 8, true},   {9, 9, true},
      {10, 10, true}, {11, 10, true}, {12, 10, true}, {7, 10, true}, {7, 10, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.server);
    const int before = menu.changes;
    promoteHistoryItem(settings, history, menu, server(step.server), 32001);
    EXPECT_EQ(history.count, step.count);
    EXPECT_EQ(menu.changes != before, step.changes);
    EXPECT_EQ(historyEntryIp(history.entries[0]), server(step.server));
    expectMenuShowsHistory(settings, history, menu);
  }
}

// Another Kervio stored a longer history since this one started: the items it lacks are added.
TEST(HistoryItems, StoredHistoryWinsAndMissingItemsAreAdded) {
  MemorySettings settings = storedHistory({makeHistoryEntry(server(1), 32001)});
  ServerHistory history;
  FakeMenu menu;
  insertHistoryItems(settings, history, menu);
  settings.setRaw("ServerHistory", settings_type::Binary, {});
  for (int n : {4, 3, 2, 1}) {
    const ServerHistoryEntry e = makeHistoryEntry(server(n), 32001);
    auto& bytes = settings.values["ServerHistory"].bytes;
    bytes.insert(bytes.end(), e.bytes, e.bytes + 6);
  }
  promoteHistoryItem(settings, history, menu, server(9), 32001);
  EXPECT_EQ(history.count, 5);
  expectMenuShowsHistory(settings, history, menu);
}

// The registry refuses the write: the history in memory and the menu change anyway.
TEST(HistoryItems, UnwritableStoreStillUpdatesTheMenu) {
  MemorySettings settings;  // no key: promotion does not create it
  ServerHistory history;
  FakeMenu menu;
  promoteHistoryItem(settings, history, menu, server(1), 32001);
  promoteHistoryItem(settings, history, menu, server(2), 32001);
  EXPECT_EQ(settings.find("ServerHistory"), nullptr);
  EXPECT_EQ(history.count, 2);
  expectMenuShowsHistory(settings, history, menu);
}

TEST(HistoryItems, ServerNamingItselfRelabelsItsItemInFull) {
  MemorySettings settings;
  settings.keyExists = true;
  ServerHistory history;
  FakeMenu menu;
  for (int n : {3, 2, 1}) promoteHistoryItem(settings, history, menu, server(n), 32001);
  const std::string longName(35, 'L');
  renameHistoryItem(settings, history, menu, server(2), 32001, longName.c_str());
  EXPECT_EQ(menu.historyItems()[1].second, longName);
  EXPECT_EQ(menu.historyItems()[0].second, address(1, 32001));

  // After a restart the name is too long for a label: the address comes back.
  FakeMenu restarted;
  ServerHistory reloaded;
  insertHistoryItems(settings, reloaded, restarted);
  EXPECT_EQ(restarted.historyItems()[1].second, address(2, 32001));
}

TEST(HistoryItems, ServerOutsideTheHistoryKeepsItsNameForLater) {
  MemorySettings settings;
  settings.keyExists = true;
  ServerHistory history;
  FakeMenu menu;
  promoteHistoryItem(settings, history, menu, server(1), 32001);
  const int before = menu.changes;
  renameHistoryItem(settings, history, menu, server(5), 32001, "Sunday Cup");
  EXPECT_EQ(menu.changes, before);
  promoteHistoryItem(settings, history, menu, server(5), 32001);
  EXPECT_EQ(menu.historyItems()[0].second, "Sunday Cup");
  EXPECT_EQ(menu.historyItems()[1].second, address(1, 32001));
}

// Another Kervio shortened the stored history since start-up: the promotion counts the menu's
// own items, relabels every one of them, drops those beyond the history, and a later promotion
// adds an item without taking a command ID that is in use.
TEST(HistoryItems, ShortenedStoredHistoryKeepsTheMenuInStep) {
  MemorySettings settings = storedHistory(
      {makeHistoryEntry(server(1), 32001), makeHistoryEntry(server(2), 32001), makeHistoryEntry(server(3), 32001)});
  ServerHistory history;
  FakeMenu menu;
  insertHistoryItems(settings, history, menu);
  ASSERT_EQ(menu.historyItems().size(), 3u);
  const ServerHistoryEntry only = makeHistoryEntry(server(5), 32001);
  settings.setRaw("ServerHistory", settings_type::Binary, std::vector<uint8_t>(only.bytes, only.bytes + 6));

  promoteHistoryItem(settings, history, menu, server(9), 32001);
  EXPECT_EQ(history.count, 2);
  expectMenuShowsHistory(settings, history, menu);

  for (int n : {7, 6}) {
    promoteHistoryItem(settings, history, menu, server(n), 32001);
    expectMenuShowsHistory(settings, history, menu);
  }
  EXPECT_EQ(history.count, 4);
}

}  // namespace
