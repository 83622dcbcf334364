// Replay bytes as a .rpy file, opened and played (replay_play.cpp).
#include "fuzz_support.h"
#include "replay_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::processFolder() + "/input.rpy";
  if (!fuzz::writeInput(path, data, size)) return 0;
  fuzz::playReplayFile(path, 1000);
  return 0;
}
