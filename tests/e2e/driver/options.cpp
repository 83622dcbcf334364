/*
 * Parses the driver's own arguments into one static E2eOptions that e2eOptions returns for the
 * rest of the run. Each argument must begin with a known prefix, and the text after the prefix is
 * taken as the value. --race-server values are split into a kind and a port and collected in a
 * map. parseE2eOptions must run before any test reads the options.
 */
#include "driver/options.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
E2eOptions options;

bool takeValue(const char* argument, const char* prefix, std::string& value) {
  size_t length = std::strlen(prefix);
  // This is only a prefix match, so "--kervio=" with nothing after it gives an empty value.
  if (std::strncmp(argument, prefix, length) != 0) return false;
  value = argument + length;
  return true;
}

// "KIND:PORT" with a port of 1 to 65535.
bool takeRaceServer(const std::string& value) {
  // rfind takes the last colon, so the kind may itself contain colons; a leading colon would leave
  // the kind empty and is refused.
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long port = std::strtol(value.c_str() + colon + 1, &end, 10);
  // Only digits may follow the colon: "race:" and "race:80x" are refused, and "race:8080" stores
  // 8080 under "race".
  if (end == value.c_str() + colon + 1 || *end != 0 || port < 1 || port > 65535) return false;
  // A kind given twice keeps its last port.
  options.raceServers[value.substr(0, colon)] = int(port);
  return true;
}
}  // namespace

const E2eOptions& e2eOptions() { return options; }

bool parseE2eOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (takeValue(argv[i], "--kervio=", options.kervioPath)) continue;
    if (takeValue(argv[i], "--screenshots=", options.screenshotDir)) continue;
    if (takeValue(argv[i], "--fixtures=", options.fixturesDir)) continue;
    std::string dpi;
    if (takeValue(argv[i], "--dpi=", dpi)) {
      // atoi gives 0 for text that is not a number, which the range check below refuses.
      options.dpi = std::atoi(dpi.c_str());
      // A --dpi outside 48 to 480 falls through the checks and is reported as an unknown argument.
      if (options.dpi >= 48 && options.dpi <= 480) continue;
    }
    std::string server;
    if (takeValue(argv[i], "--race-server=", server) && takeRaceServer(server)) continue;
    std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
    return false;
  }
  // kervioPath is the only required option.
  if (options.kervioPath.empty()) {
    std::fprintf(stderr, "usage: kervio_e2e --kervio=PATH\\kervio.exe [--screenshots=DIR] [--fixtures=DIR] [--race-server=KIND:PORT ...] [--dpi=N]\n");
    return false;
  }
  return true;
}

std::string driverFolder() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short; the result is then ".", as it is when the
  // path has no backslash.
  if (length == 0 || length >= MAX_PATH) return ".";
  std::string folder(path, length);
  size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}
