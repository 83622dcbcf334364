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

// The loop of the map view tests: a straight along +x from (0, 0) to (20000, 0), a left quarter of
// radius 10000 up to (30000, 10000) and a straight back down the left side (bounds 0..30000 by
// 0..10000), fitted to a map area of 300 x 200 (scale 110).
std::unique_ptr<Track> viewLoopTrack();

size_t sectionCount(const Track& track);
