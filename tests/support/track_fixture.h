#pragma once
// Track fixtures for the track tests: temporary folders, sections given field by field, and tracks
// read through the real track file reader.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "track/track.h"
#include "writers/zem_writer.h"

// A fresh folder under the system's temp folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

zem::SectionPlan straightPlan(uint32_t start, uint32_t length, uint32_t heading, int32_t x0, int32_t y0);
zem::SectionPlan curvePlan(uint32_t start, uint32_t length, uint32_t heading, int32_t r0, int32_t cx, int32_t cy,
                           int32_t k);

// Encodes the plan as a track file, writes it into a temporary file and reads it back with
// readTrackFile.
std::unique_ptr<Track> readPlan(const zem::TrackPlan& plan);
std::unique_ptr<Track> readBytes(const std::vector<uint8_t>& bytes);

size_t sectionCount(const Track& track);
