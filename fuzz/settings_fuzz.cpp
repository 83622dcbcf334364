// Settings loaded from an in-memory store whose values (names, types, sizes, bytes) and failures
// come from the input, then the folder prompt round trip and a second load.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/settings.h"
#include "platform/memory_settings.h"
#include "fuzz_support.h"
#include "settings_input.h"

namespace {

using namespace fuzz::settings_input;

// Values follow the flags byte, each as selector, type and a u16 little-endian length, then its
// bytes. Reading stops once fewer than 4 bytes remain. The given bytes are repeated to fill the
// length (length 5 from "ab" gives "ababa"), or all 'A' when none remain.
void fillStore(const uint8_t* data, size_t size, MemorySettings& store) {
  size_t pos = 1;
  while (size - pos >= 4) {
    const uint8_t selector = data[pos];
    const uint32_t type = data[pos + 1];
    size_t length = data[pos + 2] | static_cast<size_t>(data[pos + 3]) << 8;
    if (selector & kLargeSize) length *= 32;
    pos += 4;
    const size_t given = std::min(length, size - pos);
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = given ? data[pos + i % given] : 'A';
    pos += given;
    // Only the low two selector bits pick the name, so several values can target one name.
    store.setRaw(kNames[selector & 3], type, std::move(bytes));
  }
}

void checkState(const AppSettings& app) {
  fuzz::check(strnlen(app.zemFolder, sizeof app.zemFolder) < sizeof app.zemFolder, "Zem folder is terminated");
  const int position = delaySliderPosition(app.onlineDelayMs.load());
  fuzz::check(position >= 0 && position <= kDelaySliderMax, "slider position in range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  MemorySettings store;
  fillStore(data, size, store);
  // The input flag can only add to the store's keyExists; it never clears it.
  store.keyExists = store.keyExists || (flags & kKeyExists);
  store.failOpen = flags & kFailOpen;
  store.failRead = flags & kFailRead;
  store.failCreate = flags & kFailCreate;
  store.failWrite = flags & kFailWrite;

  AppSettings app;
  loadSettings(store, app);
  checkState(app);
  prepareZemFolderPrompt(app);
  checkState(app);
  // The second load reads back whatever the folder choice stored, or failed to store.
  finishZemFolderChoice(store, app, flags & kChosen);
  checkState(app);
  loadSettings(store, app);
  checkState(app);
  return 0;
}
