// The base of the recording scenarios: "&Record Race..." and "Record every live race" driven as a
// person would (menu command, save or folder dialog), the items' states read through the probe,
// the recorded files watched as they grow and played back through "&Load Replay...".
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "driver/image.h"
#include "driver/live_test.h"
#include "driver/probe.h"

constexpr int kRecordRaceCommand = 33185;
constexpr int kRecordEveryRaceCommand = 33186;

std::string readWholeFile(const std::string& path);
// The file's size in bytes; -1 when it is not there.
long long fileSize(const std::string& path);
// The names of the files (not folders) in a folder.
std::set<std::string> filesIn(const std::string& folder);
// The name the program suggests for the race server's race ("E2E Race" on track "live") at a local
// time `minutes` from now.
std::string suggestedRaceName(int minutes);
// Track outline (black lines) and car markers with their names (coloured).
bool showsTrackAndCars(const Image& map);

class RecordTest : public LiveTest {
 protected:
  // Starts with the fixtures' Zem folder, joins the race server "race" and waits for its cars.
  void joinRace();
  // Waits until the item's state is the one given (enabled or greyed, checked or not).
  ::testing::AssertionResult itemState(const Probe& probe, int id, bool enabled, bool checked);
  // "&Record Race..." through its save dialog: the suggested name is read into `suggested`, then
  // `path` is typed and confirmed.
  ::testing::AssertionResult recordInto(const std::string& path, std::string* suggested = nullptr);
  // Waits until the recording has run `ms` and its file has grown three times.
  ::testing::AssertionResult recordFor(const std::string& path, unsigned ms);
  // Loads a recording as a replay: its title, no message, cars on the map.
  void playBack(const std::string& path);
  // Stores `folder` as "RecordFolder", starts the program with the probe attached and switches
  // "Record every live race" on, typing the folder into its dialog.
  void switchRecordEveryRaceOn(Probe& probe, const std::string& folder);
};
