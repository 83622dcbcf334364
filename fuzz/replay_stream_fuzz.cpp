// Replay bytes whose frame stream (everything after the first "PTPR" tag and its chunk header) is
// repeated until the file is larger than a few read buffers: small inputs then reach the refills of
// the reader's buffer in the middle of frames and records, at every alignment the input produces.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/file_reader.h"
#include "replay/replay_format.h"
#include "replay_play.h"

namespace {
constexpr size_t kTargetSize = 3 * FileReader::kBufferSize + 1234;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::processFolder() + "/input_stream.rpy";
  static std::vector<uint8_t> file;
  const uint8_t* tag = size >= 4 ? std::search(data, data + size, rpy::kTagFrames, rpy::kTagFrames + 4) : data + size;
  const size_t streamStart = std::min(size, static_cast<size_t>(tag - data) + rpy::kChunkHeaderSize);
  file.assign(data, data + size);
  const size_t streamSize = size - streamStart;
  if (streamSize > 0)
    while (file.size() < kTargetSize) file.insert(file.end(), data + streamStart, data + size);
  if (!fuzz::writeInput(path, file.data(), file.size())) return 0;
  // A minute per tick: the real-time ticks alone read the whole file.
  fuzz::playReplayFile(path, 60000);
  return 0;
}
