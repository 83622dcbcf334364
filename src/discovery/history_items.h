#pragma once
// The server history's items in the first drop-down menu ("&Kervio"): one per entry, command 32775 +
// index, standing in index order just before "&Exit Kervio". What they show, and when they are
// inserted or relabelled, is decided here; the Win32 shell changes the menu itself.
#include <cstdint>

#include "discovery/server_history.h"
#include "platform/settings_store.h"

// The menu as the history changes it.
class HistoryItems {
 public:
  virtual ~HistoryItems() = default;
  // Adds the item `command` labelled `label` just before "&Exit Kervio".
  virtual void insert(int command, const char* label) = 0;
  // Gives the item `command` the label `label`.
  virtual void relabel(int command, const char* label) = 0;
  // Takes the item `command` out of the menu.
  virtual void remove(int command) = 0;
  // How many history items the menu holds now (items 32775 onwards, counted in the menu itself).
  virtual int itemCount() const = 0;
};

// At start-up: reads the history and inserts an item per entry, labelled with the server's stored
// display name or else its address.
void insertHistoryItems(Settings& settings, ServerHistory& history, HistoryItems& items);

// Puts the server at the top of the history (promoteServer) and brings the items up to date: every
// item the menu holds is relabelled for its entry as stored, an entry beyond them gets an item of
// its own, and an item beyond the stored entries (another Kervio shortened the history) goes.
// Nothing changes for the server already at the top.
void promoteHistoryItem(Settings& settings, ServerHistory& history, HistoryItems& items, uint32_t ip,
                        uint16_t port);

// A server named itself: the name is stored and, when the server is in the history, its item shows
// the name in full.
void renameHistoryItem(Settings& settings, const ServerHistory& history, HistoryItems& items, uint32_t ip,
                       uint16_t port, const char* name);
