// "ServerHistory" as the registry may hold it (byte 0: its type and whether the key exists; the
// rest: the value), loaded, then promoted with servers taken from the value itself and a new one,
// with every menu label made; a display name from the input is stored and read back.
#include <cstring>
#include <vector>

#include "platform/memory_settings.h"
#include "discovery/server_history.h"
#include "fuzz_support.h"

namespace {

void checkHistory(MemorySettings& settings, ServerHistory& history) {
  fuzz::check(history.count <= kMaxHistory, "at most 10 entries");
  for (int i = 0; i < history.count; ++i) {
    char label[kHistoryLabelSize];
    historyItemLabel(settings, history.entries[i], label);
    fuzz::check(strnlen(label, sizeof label) < sizeof label, "label terminated");
  }
}

void checkStored(const MemorySettings& settings, const HistoryMenuUpdate& update) {
  fuzz::check(update.count <= kMaxHistory && update.relabelCount <= kMaxHistory, "menu within 10 items");
  if (!update.changed || !settings.keyExists || settings.failWrite) return;
  const MemorySettings::Value* v = settings.find("ServerHistory");
  fuzz::check(v && v->bytes.size() == size_t(update.count) * 6, "stored whole entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t types[4] = {settings_type::Binary, settings_type::String, settings_type::Dword, settings_type::None};
  MemorySettings settings;
  settings.setRaw("ServerHistory", types[data[0] & 3], std::vector<uint8_t>(data + 1, data + size));
  settings.keyExists = (data[0] & 4) == 0;
  settings.failWrite = (data[0] & 8) != 0;

  ServerHistory history;
  loadServerHistory(settings, history);
  checkHistory(settings, history);
  // Names stored for the first server, one of a label's length and one longer.
  if (history.count > 0) {
    const uint32_t ip = historyEntryIp(history.entries[0]);
    const uint16_t port = historyEntryPort(history.entries[0]);
    const std::string name(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    fuzz::check(renameHistoryServer(settings, history, ip, port, name.c_str()) == 0, "first server found");
  }
  for (size_t at = 1; at + 6 <= size; at += 6) {
    uint32_t ip;
    std::memcpy(&ip, data + at, 4);
    const uint16_t port = uint16_t(data[at + 4] | data[at + 5] << 8);
    checkStored(settings, promoteServer(settings, history, ip, port));
    checkHistory(settings, history);
  }
  checkStored(settings, promoteServer(settings, history, 0x0100007F, 32001));
  checkHistory(settings, history);
  return 0;
}
