/*
 * Reads the discovery servers' ports from files under the fixtures folder option and polls window
 * titles.
 */
#include "driver/discovery_servers.h"

#include <cstdio>

#include "driver/options.h"
#include "driver/windows.h"

unsigned discoveryPort(const char* name) {
  const std::string path = e2eOptions().fixturesDir + "\\discovery\\" + name + ".port";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  unsigned port = 0;
  // A file without a leading number, or with one above 65535, gives 0, as a missing file does.
  if (std::fscanf(f, "%u", &port) != 1 || port > 65535) port = 0;
  std::fclose(f);
  return port;
}

std::string fixtureZemFolder() { return e2eOptions().fixturesDir + "\\zem"; }

::testing::AssertionResult titleBecomes(HWND window, const std::string& expected, unsigned timeoutMs) {
  std::string seen;
  // `seen` keeps the last title read, so the failure names what the window showed when time ran
  // out.
  if (waitFor([&] { return (seen = windowText(window)) == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "title \"" << seen << "\", expected \"" << expected << "\"";
}
