/*
 * Gives the fuzz targets one temporary folder per process, made on first use through a
 * function-local static and removed by its destructor at normal exit. The demo Zem installation
 * and the labelled Zem folders are created inside that folder, so asking for either makes the
 * folder first. exerciseTrack puts a track through fitting, drawing, marker drawing and point
 * mapping, and check stops the process on any failed condition.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/recording.h"
#include "race/driver.h"
#include "track/car_marker.h"
#include "track/track.h"
#include "writers/zem_writer.h"

namespace fuzz {

namespace {

// Owns the folder's path; the process id in the name keeps fuzz processes running side by side
// apart.
class ProcessFolder {
 public:
  ProcessFolder() {
    path_ = (std::filesystem::temp_directory_path() / ("kervio_fuzz_" + std::to_string(::getpid()))).string();
    std::error_code ec;
    // A folder left by an earlier process with the same id is cleared first, so each run starts
    // empty; only the creation's error is checked.
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
    check(!ec, "cannot create the fuzz temp folder");
  }
  ~ProcessFolder() {
    std::error_code ec;
    // Runs only when the static is destroyed, so a process stopped by abort leaves its folder
    // behind.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Installs ring as a plain track file and oval as an archive into one folder; the shared length
// and error are simply overwritten by the second install.
std::string makeDemoZem() {
  const std::string dir = processFolder() + "/demo_zem";
  uint32_t length = 0;
  std::string error;
  zem::InstallOptions ring;
  ring.trackName = "ring";
  ring.layout = zem::presetLayout("ring");
  ring.displayName = "Ring";
  check(zem::installTrack(dir, ring, length, error), "cannot write the demo track");
  zem::InstallOptions oval;
  oval.trackName = "oval";
  oval.layout = zem::presetLayout("oval");
  oval.archive = true;
  check(zem::installTrack(dir, oval, length, error), "cannot write the demo archive");
  return dir;
}

Driver markerDriver(uint32_t trackPos, int32_t lateral, uint32_t carType, const char* name) {
  Driver d;
  d.seen = 1;
  d.trackPos = trackPos;
  d.lateral = lateral;
  d.entry.carType = carType;
  // A name longer than displayName is cut to fit by snprintf.
  std::snprintf(d.displayName, sizeof d.displayName, "%s", name);
  return d;
}

}  // namespace

const std::string& processFolder() {
  static ProcessFolder folder;
  return folder.path();
}

std::string zemWithTrackFolder(const std::string& label, const std::string& track) {
  const std::string dir = processFolder() + "/" + label;
  std::error_code ec;
  // create_directories succeeds on a folder that already exists, so a second call with the same
  // label returns the same folder.
  std::filesystem::create_directories(dir + "/tracks/" + track, ec);
  check(!ec, "cannot create the track folder");
  return dir;
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty input writes nothing, so a null data pointer never reaches fwrite; the file is still
  // created, empty.
  const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
  // The file is closed even after a failed write, and a failed close also makes the result false.
  return std::fclose(f) == 0 && ok;
}

const std::string& demoZemFolder() {
  // Initialised on the first call only; later calls return the same path.
  static const std::string dir = makeDemoZem();
  return dir;
}

void exerciseTrack(Track& track) {
  struct Area {
    int32_t width, height;
  };
  // An ordinary window, one pixel, no size at all (a minimised window) and an extreme strip.
  static constexpr Area kAreas[] = {{640, 480}, {1, 1}, {0, 0}, {100000, 3}};
  // Positions, laterals and car types at and beyond the edges of their ranges, plus an empty name.
  static const Driver kDrivers[] = {
      markerDriver(0, 0, 0, "A.Driver"),
      markerDriver(1234, 200, 4, "B.Vandersteenhoven"),
      markerDriver(0x3FFFFFF, -32768, 6, ""),
      markerDriver(0x2000000, 600000, 99, "C.Name"),
      markerDriver(0xFFFFFFFF, -2147483647 - 1, 7, "D"),
  };
  // Distances and laterals around the signed and unsigned 32-bit limits.
  static constexpr uint32_t kDistances[] = {0, 1, 5000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  static constexpr int32_t kLaterals[] = {0, 400, -400, 2147483647, -2147483647 - 1};

  RecordingSurface surface;
  for (const Area& area : kAreas) {
    track.fitToWindow(area.width, area.height);
    surface.clear();
    track.draw(surface);
    for (const Driver& driver : kDrivers) drawCarMarker(driver, surface, track);
  }
  // mapPoint is called on the first section, so a track without one stops after the drawing calls.
  if (!track.first) return;
  for (uint32_t distance : kDistances)
    for (int32_t lateral : kLaterals) {
      const MapPoint p = track.first->mapPoint(distance, lateral);
      (void)p;
    }
}

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // abort makes the fuzzer count the input as a crash.
  std::abort();
}

}  // namespace fuzz
