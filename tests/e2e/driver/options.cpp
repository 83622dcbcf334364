#include "driver/options.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
E2eOptions options;

bool takeValue(const char* argument, const char* prefix, std::string& value) {
  size_t length = std::strlen(prefix);
  if (std::strncmp(argument, prefix, length) != 0) return false;
  value = argument + length;
  return true;
}
}  // namespace

const E2eOptions& e2eOptions() { return options; }

bool parseE2eOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (takeValue(argv[i], "--kervio=", options.kervioPath)) continue;
    if (takeValue(argv[i], "--screenshots=", options.screenshotDir)) continue;
    if (takeValue(argv[i], "--fixtures=", options.fixturesDir)) continue;
    std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
    return false;
  }
  if (options.kervioPath.empty()) {
    std::fprintf(stderr, "usage: kervio_e2e --kervio=PATH\\kervio.exe [--screenshots=DIR] [--fixtures=DIR]\n");
    return false;
  }
  return true;
}

std::string driverFolder() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".";
  std::string folder(path, length);
  size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}
