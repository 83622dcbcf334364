// The list server's answer as one receive returned it: cut into the table and sorted by name.
#include <cstring>

#include "discovery/list_query.h"
#include "discovery/server_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Clamps to kListAnswerSize, the most one receive can return; longer inputs are cut.
  const size_t received = size < kListAnswerSize ? size : kListAnswerSize;
  // Static, so it persists between inputs, and the checks hold for whatever parseServerList leaves
  // in it.
  static ServerTable table;
  parseServerList(data, received, table);
  fuzz::check(table.count <= kServerTableSize, "table within its 100 entries");
  sortServerTable(table);
  for (int i = 0; i < table.count; ++i) {
    const ServerListEntry& e = table.entries[i];
    // Each name and track must end within kServerNameSize characters of its field.
    fuzz::check(strnlen(e.name, sizeof e.name) <= kServerNameSize, "name terminated");
    fuzz::check(strnlen(e.track, sizeof e.track) <= kServerNameSize, "track terminated");
    // Each name must compare no greater than the one before it.
    if (i > 0) {
      const unsigned char* a = reinterpret_cast<const unsigned char*>(table.entries[i - 1].name);
      const unsigned char* b = reinterpret_cast<const unsigned char*>(e.name);
      fuzz::check(std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) <= 0,
                  "sorted by name");
    }
  }
  return 0;
}
