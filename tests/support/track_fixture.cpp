/*
 * Builds tracks for tests by writing encoded section plans to a temporary file and reading them
 * back through FileReader and readTrackFile, so the real reader is exercised. straightPlan and
 * curvePlan fill the plan fields of one section each, readPlan encodes a TrackPlan and hands the
 * bytes to readBytes, and viewLoopTrack joins three sections into a loop fitted to a 300 by 200
 * area.
 */
#include "support/track_fixture.h"

#include <unistd.h>

#include <atomic>

#include "platform/file_reader.h"

namespace {
// Shared by every TempFolder, so names within one process differ.
std::atomic<int> folderCounter{0};
}

TempFolder::TempFolder() {
  path_ = std::filesystem::temp_directory_path() /
          ("kervio_track_" + std::to_string(getpid()) + "_" + std::to_string(folderCounter++));
  // Unlike the destructor, this remove_all takes no error code and throws if it fails.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

zem::SectionPlan straightPlan(uint32_t start, uint32_t length, uint32_t heading, int32_t x0, int32_t y0) {
  zem::SectionPlan s;
  s.type = 1;
  s.start = start;
  s.length = length;
  s.heading = heading;
  s.x0 = x0;
  s.y0 = y0;
  return s;
}

zem::SectionPlan curvePlan(uint32_t start, uint32_t length, uint32_t heading, int32_t r0, int32_t cx, int32_t cy,
                           int32_t k) {
  zem::SectionPlan s;
  s.type = 2;
  s.start = start;
  s.length = length;
  s.heading = heading;
  // A curve keeps its starting radius in the x0 field.
  s.x0 = r0;
  s.cx = cx;
  s.cy = cy;
  s.k = k;
  return s;
}

std::unique_ptr<Track> readBytes(const std::vector<uint8_t>& bytes) {
  // The folder and its file are removed when readBytes returns, after the track has been read.
  TempFolder folder;
  std::string path = (folder.path() / "fixture.trk").string();
  zem::writeBytes(path, bytes);
  auto track = std::make_unique<Track>();
  FileReader reader;
  // When the file cannot be opened the track comes back empty, not null.
  if (reader.open(path.c_str())) readTrackFile(reader, *track);
  return track;
}

std::unique_ptr<Track> readPlan(const zem::TrackPlan& plan) { return readBytes(zem::encodeTrackFile(plan)); }

std::unique_ptr<Track> viewLoopTrack() {
  constexpr int32_t kQuarterTurn = 1 << 29;
  constexpr uint32_t kQuarterHeading = 1u << 30;
  zem::TrackPlan plan;
  plan.lateralReference = 0;
  // The curve's length 15708 is a quarter of the circumference at radius 10000 (2 × π × 10000 / 4
  // ≈ 15708), so the last straight starts at 20000 + 15708 = 35708.
  plan.sections = {straightPlan(0, 20000, 0, 0, 0), curvePlan(20000, 15708, 0, 10000, 20000, 10000, kQuarterTurn),
                   straightPlan(35708, 30000, kQuarterHeading * 2, 30000, 10000)};
  auto track = readPlan(plan);
  if (track) track->fitToWindow(300, 200);
  return track;
}

size_t sectionCount(const Track& track) {
  size_t n = 0;
  // Walks the next links from first; a track without sections gives 0.
  for (const TrackSection* s = track.first.get(); s; s = s->next.get()) ++n;
  return n;
}
