// Command-line options of the end-to-end driver, after GoogleTest has taken its own.
#pragma once

#include <map>
#include <string>

struct E2eOptions {
  std::string kervioPath;     // --kervio=Z:\...\kervio.exe
  std::string screenshotDir;  // --screenshots=Z:\...\dir (optional)
  std::string fixturesDir;    // --fixtures=Z:\...\dir: Zem folder and replays (make_fixtures.sh)
  // --race-server=KIND:PORT, repeated: the race servers on 127.0.0.1 that run.sh started.
  std::map<std::string, int> raceServers;
  // --dpi=N: the DPI ("LogPixels") of the Wine session the driver runs in; run.sh starts a session
  // of its own for each DPI it tests.
  int dpi = 96;
};

const E2eOptions& e2eOptions();
// Parses the remaining arguments; false (with a message on stderr) when one is unknown or missing.
bool parseE2eOptions(int argc, char** argv);
// The folder of the driver executable, where kvhook.dll sits.
std::string driverFolder();
