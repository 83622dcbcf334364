/*
 * Keeps the recently used servers as 6-byte entries in one binary setting, and the servers'
 * display names as one text value each. promoteServer reloads the stored list before changing it,
 * so the stored history wins over the copy in memory, then rewrites the whole list; the caller
 * uses the returned HistoryMenuUpdate to bring the menu in line. renameHistoryServer and
 * historyItemLabel tie the names to menu items by address and port.
 */
#include "discovery/server_history.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "discovery/discovery_settings.h"
#include "discovery/ipv4_text.h"
#include "platform/byte_reader.h"

ServerHistoryEntry makeHistoryEntry(uint32_t ip, uint16_t port) {
  ServerHistoryEntry e;
  std::memcpy(e.bytes, &ip, 4);
  storeLe16(e.bytes + 4, port);
  return e;
}

uint32_t historyEntryIp(const ServerHistoryEntry& entry) {
  uint32_t ip;
  std::memcpy(&ip, entry.bytes, 4);
  return ip;
}

uint16_t historyEntryPort(const ServerHistoryEntry& entry) { return loadLe16(entry.bytes + 4); }

namespace {

bool sameServer(const ServerHistoryEntry& a, const ServerHistoryEntry& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

}  // namespace

void loadServerHistory(Settings& settings, ServerHistory& history) {
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return;
  // Read into a separate buffer so that a value that is refused leaves the entries untouched.
  uint8_t buffer[kMaxHistory * sizeof(ServerHistoryEntry)];
  uint32_t type = settings_type::None;
  uint32_t size = sizeof buffer;
  if (key->read(discovery_key::kServerHistory, type, buffer, size) != ReadStatus::Ok) return;
  if (type != settings_type::Binary || size > sizeof buffer) return;
  // A size that is not a multiple of 6 drops the trailing partial entry; an empty value gives
  // count 0.
  const int count = int(size / sizeof(ServerHistoryEntry));
  std::memcpy(history.entries, buffer, size_t(count) * sizeof(ServerHistoryEntry));
  history.count = uint8_t(count);
}

HistoryMenuUpdate promoteServer(Settings& settings, ServerHistory& history, uint32_t ip, uint16_t port) {
  HistoryMenuUpdate update;
  // Taken before the reload: items for the old count already exist and only need new labels.
  const int oldCount = history.count > kMaxHistory ? kMaxHistory : history.count;
  loadServerHistory(settings, history);
  int count = history.count > kMaxHistory ? kMaxHistory : history.count;
  const ServerHistoryEntry wanted = makeHistoryEntry(ip, port);

  int found = count;
  for (int i = 0; i < count; ++i)
    if (sameServer(history.entries[i], wanted)) {
      found = i;
      break;
    }
  // The count > 0 test keeps an empty history from counting as "on top": found starts at count, so
  // it is 0 there too.
  if (found == 0 && count > 0) {  // already on top
    update.count = count;
    return update;
  }
  if (found == count && count < kMaxHistory) ++count;
  // A new server on a full list: entries 0 to 8 move down and the oldest, entry 9, is dropped.
  const int moved = found < kMaxHistory ? found : kMaxHistory - 1;
  std::memmove(&history.entries[1], &history.entries[0], size_t(moved) * sizeof(ServerHistoryEntry));
  history.entries[0] = wanted;
  history.count = uint8_t(count);

  if (std::unique_ptr<SettingsKey> key = settings.openForWriting())
    key->write(discovery_key::kServerHistory, settings_type::Binary, history.entries,
               uint32_t(count) * uint32_t(sizeof(ServerHistoryEntry)));

  update.changed = true;
  update.relabelCount = oldCount;
  update.count = count;
  return update;
}

void serverValueName(uint32_t ip, uint16_t port, char (&out)[kServerValueNameSize]) {
  uint8_t bytes[4];
  ipOctets(ip, bytes);
  std::snprintf(out, sizeof out, "%dx%x", int(loadLeI32(bytes)), unsigned(port));
}

bool loadServerName(Settings& settings, uint32_t ip, uint16_t port, char* out, size_t capacity) {
  if (capacity == 0) return false;
  char name[kServerValueNameSize];
  serverValueName(ip, port, name);
  std::unique_ptr<SettingsKey> key = settings.openForReading();
  if (!key) return false;
  // One byte more than asked for shows whether the text and its terminator fit the capacity.
  std::vector<char> text(capacity + 1);
  uint32_t type = settings_type::None;
  if (!readSettingText(*key, name, text.data(), text.size(), &type) || type != settings_type::String) return false;
  const size_t length = std::strlen(text.data());
  // A text of exactly capacity characters fills the extra byte and is refused here.
  if (length + 1 > capacity) return false;
  std::memcpy(out, text.data(), length + 1);
  return true;
}

void storeServerName(Settings& settings, uint32_t ip, uint16_t port, const char* name) {
  char valueName[kServerValueNameSize];
  serverValueName(ip, port, valueName);
  std::unique_ptr<SettingsKey> key = settings.openForWriting();
  if (!key) return;
  writeSettingText(*key, valueName, name);
}

void formatServerAddress(uint32_t ip, uint16_t port, char (&out)[kHistoryLabelSize]) {
  uint8_t o[4];
  ipOctets(ip, o);
  std::snprintf(out, sizeof out, "%d.%d.%d.%d:%d", o[0], o[1], o[2], o[3], int(port));
}

void historyItemLabel(Settings& settings, const ServerHistoryEntry& entry, char (&out)[kHistoryLabelSize]) {
  const uint32_t ip = historyEntryIp(entry);
  const uint16_t port = historyEntryPort(entry);
  // loadServerName fails for a missing name, a value that is not text, or a name of 30 or more
  // characters, and the address is shown instead.
  if (!loadServerName(settings, ip, port, out, sizeof out)) formatServerAddress(ip, port, out);
}

int renameHistoryServer(Settings& settings, const ServerHistory& history, uint32_t ip, uint16_t port,
                        const char* name) {
  storeServerName(settings, ip, port, name);
  const ServerHistoryEntry wanted = makeHistoryEntry(ip, port);
  const int count = history.count > kMaxHistory ? kMaxHistory : history.count;
  for (int i = 0; i < count; ++i)
    if (sameServer(history.entries[i], wanted)) return i;
  return -1;
}

bool historyEntryForCommand(const ServerHistory& history, int command, ServerHistoryEntry& out) {
  const int index = command - kFirstHistoryCommand;
  // An index at or past count is a command whose entry does not exist in memory.
  if (index < 0 || index >= kMaxHistory || index >= history.count) return false;
  out = history.entries[index];
  return true;
}
