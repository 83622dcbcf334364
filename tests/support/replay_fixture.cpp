/*
 * Provides temporary folders named by label, process id and a counter, a whole-file writer, and a
 * track installer that calls the Zem writer with the preset oval layout.
 */
#include "support/replay_fixture.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "writers/zem_writer.h"

namespace fixture {

TempFolder::TempFolder(const std::string& label) {
  // The atomic counter keeps two folders with the same label in one process apart.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kervio_" + label + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::error_code ec;
  // Leftovers of an earlier run under the same name are removed first; an error there lands in ec
  // and is ignored.
  std::filesystem::remove_all(path_, ec);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // False when the file could not be opened or written.
  return static_cast<bool>(out);
}

std::string installOvalTrack(const std::filesystem::path& zem, const std::string& name, const std::string& displayName) {
  zem::InstallOptions options;
  options.trackName = name;
  if (!displayName.empty()) options.displayName = displayName;
  options.layout = zem::presetLayout("oval");
  options.lateralReference = zem::kPresetLateralReference;
  uint32_t length = 0;
  std::string error;
  // Returns "" on success; length is required by installTrack but not used here.
  return zem::installTrack(zem.string(), options, length, error) ? std::string() : error;
}

}  // namespace fixture
