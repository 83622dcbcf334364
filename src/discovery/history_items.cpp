#include "discovery/history_items.h"

namespace {

// Relabels (or inserts) the items of entries first to last - 1 with their labels.
void labelItems(Settings& settings, const ServerHistory& history, HistoryItems& items, int first, int last,
                bool insert) {
  char label[kHistoryLabelSize];
  for (int i = first; i < last; ++i) {
    historyItemLabel(settings, history.entries[i], label);
    if (insert) items.insert(kFirstHistoryCommand + i, label);
    else items.relabel(kFirstHistoryCommand + i, label);
  }
}

int heldCount(const ServerHistory& history) { return history.count > kMaxHistory ? kMaxHistory : history.count; }

}  // namespace

void insertHistoryItems(Settings& settings, ServerHistory& history, HistoryItems& items) {
  loadServerHistory(settings, history);
  labelItems(settings, history, items, 0, heldCount(history), true);
}

void promoteHistoryItem(Settings& settings, ServerHistory& history, HistoryItems& items, uint32_t ip,
                        uint16_t port) {
  const HistoryMenuUpdate update = promoteServer(settings, history, ip, port);
  if (!update.changed) return;
  // The menu's own items count, not the history's count from before the reload: an outside edit
  // can have changed the stored history since the items were made.
  const int held = items.itemCount();
  for (int i = held - 1; i >= update.count; --i) items.remove(kFirstHistoryCommand + i);
  const int kept = held < update.count ? held : update.count;
  labelItems(settings, history, items, 0, kept, false);
  labelItems(settings, history, items, kept, update.count, true);
}

void renameHistoryItem(Settings& settings, const ServerHistory& history, HistoryItems& items, uint32_t ip,
                       uint16_t port, const char* name) {
  const int index = renameHistoryServer(settings, history, ip, port, name);
  if (index >= 0) items.relabel(kFirstHistoryCommand + index, name);
}
