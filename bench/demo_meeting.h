#pragma once
// What the benchmarks on a meeting written by the project's tools share: a folder of their own
// under the system's temporary folder, with the demo track installed in its Zem folder, and
// replays of it written there by zemreplay. The tools are found next to this program's build
// folder (../tools) or in KERVIO_TOOLS_DIR.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct DemoMeetingFolder {
  std::string tools;
  std::filesystem::path folder;
  std::string zem;
  bool ok = false;  // the demo track is installed (a benchmark adds its replays to it)

  // The folder is `prefix` followed by the process id.
  explicit DemoMeetingFolder(const std::string& prefix) {
    if (const char* env = std::getenv("KERVIO_TOOLS_DIR")) {
      tools = env;
    } else {
      std::error_code ec;
      tools = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "tools").string();
    }
    folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    zem = (folder / "zem").string();
    const std::string install = tools + "/zemtrack install '" + zem + "' --track demo --preset demo >/dev/null";
    ok = std::system(install.c_str()) == 0;
  }
  ~DemoMeetingFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  DemoMeetingFolder(const DemoMeetingFolder&) = delete;
  DemoMeetingFolder& operator=(const DemoMeetingFolder&) = delete;

  // Writes the replay `path` of the demo track: zemreplay with `options` (sessions, drivers).
  bool writeReplay(const std::string& path, const std::string& options) const {
    const std::string command =
        tools + "/zemreplay --zem '" + zem + "' --track demo --out '" + path + "' " + options + " >/dev/null";
    return std::system(command.c_str()) == 0;
  }
};
