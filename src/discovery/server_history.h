#pragma once
// The server history: the last 10 servers connected through the connect dialog, most recent
// first, kept as "ServerHistory" (REG_BINARY, 6 bytes per server) and shown as the menu items
// 32775 and up; and the display names that servers give themselves, one REG_SZ value per server.
// The Win32 shell inserts and relabels the menu items with the labels made here.
#include <cstddef>
#include <cstdint>

#include "platform/settings_store.h"

// 6 bytes: the IPv4 address in network byte order, then the port least significant byte first.
struct ServerHistoryEntry {
  uint8_t bytes[6] = {};
};
static_assert(sizeof(ServerHistoryEntry) == 6);

ServerHistoryEntry makeHistoryEntry(uint32_t ip, uint16_t port);
uint32_t historyEntryIp(const ServerHistoryEntry& entry);
uint16_t historyEntryPort(const ServerHistoryEntry& entry);

constexpr int kMaxHistory = 10;
constexpr int kFirstHistoryCommand = 32775;  // item i has command 32775 + i
constexpr int kExitCommand = 105;            // the history items stand just before it
constexpr size_t kHistoryLabelSize = 30;     // a stored name is shown when it has at most 29 characters
constexpr size_t kServerValueNameSize = 24;  // "%dx%x": at most 11 + 1 + 4 characters

struct ServerHistory {
  ServerHistoryEntry entries[kMaxHistory];
  uint8_t count = 0;  // 0 to 10
};

// Reads "ServerHistory": a REG_BINARY value of at most 60 bytes gives count = bytes / 6 entries.
// A missing key or value, another type or a longer value leaves the history as it was.
void loadServerHistory(Settings& settings, ServerHistory& history);

// The menu changes after a promotion: relabel the items 0 to relabelCount - 1, then insert items
// relabelCount to count - 1 before "&Exit Kervio". Nothing at all when `changed` is false.
struct HistoryMenuUpdate {
  bool changed = false;
  int relabelCount = 0;
  int count = 0;
};

// Reloads the history (the stored one wins), moves the server to the top (a new one enters and
// drops the oldest of 10) and stores it in the existing key. A server already at the top changes
// nothing.
HistoryMenuUpdate promoteServer(Settings& settings, ServerHistory& history, uint32_t ip, uint16_t port);

// The name of a server's display-name value: the address bytes read as a little-endian signed
// 32-bit number in decimal, "x", the port in lower-case hexadecimal.
void serverValueName(uint32_t ip, uint16_t port, char (&out)[kServerValueNameSize]);

// Reads the server's display name into `out` (capacity bytes, always terminated). True only when
// the value is a REG_SZ whose text fits with its terminator.
bool loadServerName(Settings& settings, uint32_t ip, uint16_t port, char* out, size_t capacity);
// Writes the display name as REG_SZ into the existing key; nothing when the key cannot be opened.
void storeServerName(Settings& settings, uint32_t ip, uint16_t port, const char* name);

// "%d.%d.%d.%d:%d".
void formatServerAddress(uint32_t ip, uint16_t port, char (&out)[kHistoryLabelSize]);
// The label of a history item: the stored display name when it fits 30 bytes, else the address.
void historyItemLabel(Settings& settings, const ServerHistoryEntry& entry, char (&out)[kHistoryLabelSize]);

// A server named itself: its name is stored, and when it is in the history (searched in memory,
// without reloading) the index of its item is returned, whose label becomes the name in full.
// -1 when it is not in the history.
int renameHistoryServer(Settings& settings, const ServerHistory& history, uint32_t ip, uint16_t port,
                        const char* name);

// The history entry behind a menu command; false for a command outside the items that exist.
bool historyEntryForCommand(const ServerHistory& history, int command, ServerHistoryEntry& out);
