// track.ini bytes read for the long and the short display name.
#include <cstring>

#include "fuzz_support.h"
#include "track/track_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string zem = fuzz::zemWithTrackFolder("track_ini", "x");
  static const std::string path = zem + "/tracks/x/track.ini";
  if (!fuzz::writeInput(path, data, size)) return 0;
  for (bool shortName : {false, true}) {
    // Filled with a marker so that a name left unterminated shows.
    char out[kDisplayNameSize];
    std::memset(out, 0x7F, sizeof out);
    readTrackDisplayName(out, "x", path.c_str(), shortName);
    fuzz::check(std::memchr(out, 0, sizeof out) != nullptr, "display name is terminated inside its buffer");
  }
  return 0;
}
