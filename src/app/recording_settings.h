#pragma once
// "Record every live race" under "Software\Kervio": "RecordAll" (REG_DWORD, 1 on, 0 off) and
// "RecordFolder" (REG_SZ, the folder the races go into, UTF-8 inside). A value that cannot be read
// or makes no sense reads as the default (off, no folder); nothing is written but a user's choice.
#include <string>

#include "platform/settings_store.h"

struct RecordAllSettings {
  bool on = false;
  std::string folder;  // UTF-8, no closing backslash; empty: none chosen
};

RecordAllSettings loadRecordAllSettings(Settings& settings);
// The folder offered when none is chosen: "replays" in the Zem folder ("" without a Zem folder).
std::string defaultRecordFolder(const char* zemFolder);
// Stores the choice: "RecordFolder" first (when `folder` is not empty), then "RecordAll". A failed
// write is ignored, as for every setting; the other values stay as they are.
void storeRecordAllSettings(Settings& settings, bool on, const std::string& folder);
