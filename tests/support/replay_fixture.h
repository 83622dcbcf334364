#pragma once
// Replay test fixtures: the replay byte builder of the writers library under the tests' names, and
// temporary folders and files.
#include <filesystem>
#include <string>

#include "writers/replay_bytes.h"

namespace fixture {

using writers::Bytes;
using writers::CarPosition;
using writers::DriverPlan;
using writers::Record;
using writers::ReplayBytes;
using writers::driverEntry;
using writers::positionList;
using writers::sessionClock;
using writers::singleCar;

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& label);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

bool writeFile(const std::string& path, const Bytes& bytes);

// Installs the track `name` on the "oval" layout into the Zem folder `zem` (with `displayName`
// when it is not empty): the writer's error text, or "" when it is installed.
std::string installOvalTrack(const std::filesystem::path& zem, const std::string& name = "ring",
                             const std::string& displayName = "");

}  // namespace fixture
