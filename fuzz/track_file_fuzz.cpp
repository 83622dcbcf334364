// Track file bytes as <zem>/tracks/x/x.trk, loaded, fitted, drawn and mapped.
#include "fuzz_support.h"
#include "track/track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string zem = fuzz::zemWithTrackFolder("track_file", "x");
  static const std::string path = zem + "/tracks/x/x.trk";
  if (!fuzz::writeInput(path, data, size)) return 0;
  auto track = Track::load(zem.c_str(), "x");
  fuzz::check(track != nullptr, "Track::load yields a track");
  fuzz::exerciseTrack(*track);
  return 0;
}
