/*
 * Writes text into a new temporary file beside the target in 64 KiB pieces, then closes it and
 * moves it over the target.
 */
#include "results/replace_file.h"

namespace {
constexpr int kAttempts = 100;            // temporary names tried before giving up
constexpr size_t kChunk = size_t(1) << 16;  // written piece by piece, so a short write is seen where it happens
}  // namespace

std::string temporaryNameBeside(const std::string& path, int attempt) {
  return path + ".kervio-" + std::to_string(attempt) + ".tmp";
}

bool writeFileReplacing(ReplaceFileSystem& files, const std::string& path, std::string_view text) {
  std::string temporary;
  bool created = false;
  // The first free name wins: a leftover path.kervio-0.tmp makes the write use path.kervio-1.tmp.
  for (int attempt = 0; attempt < kAttempts && !created; ++attempt) {
    temporary = temporaryNameBeside(path, attempt);
    created = files.createNew(temporary);
  }
  if (!created) return false;
  bool whole = true;
  for (size_t done = 0; whole && done < text.size();) {
    const size_t piece = text.size() - done < kChunk ? text.size() - done : kChunk;
    whole = files.write(text.data() + done, piece) == piece;
    done += piece;
  }
  // Closed before the checks, so the file is closed even after a short write and can then be
  // removed.
  const bool closed = files.close();
  if (!whole || !closed || !files.replace(temporary, path)) {
    files.remove(temporary);
    return false;
  }
  return true;
}
