#include "app/dropped_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A drop holding one path, answering as DragQueryFileA documents it.
struct FakeDrop {
  std::string path;
};

uint32_t queryFakeDrop(void* drop, char* buffer, uint32_t size) {
  const std::string& path = static_cast<FakeDrop*>(drop)->path;
  if (!buffer) return uint32_t(path.size());
  if (size == 0) return 0;
  const uint32_t copied = std::min(uint32_t(path.size()), size - 1);
  std::memcpy(buffer, path.data(), copied);
  buffer[copied] = 0;
  return copied;
}

struct DropCase {
  size_t length;
  bool fits;
};

class DroppedPathTest : public testing::TestWithParam<DropCase> {};

// The buffer holds 500 bytes: a path of 499 characters fits with its terminator, 500 and more do not
// and must not be opened cut short.
TEST_P(DroppedPathTest, KeepsOnlyAWholePath) {
  const DropCase c = GetParam();
  FakeDrop drop{std::string(c.length, 'p')};
  if (c.length > 0) drop.path[0] = 'Z';
  char path[500];
  std::memset(path, 'x', sizeof path);
  EXPECT_EQ(readDroppedPath(queryFakeDrop, &drop, path, sizeof path), c.fits);
  ASSERT_NE(std::memchr(path, 0, sizeof path), nullptr) << "path not terminated";
  EXPECT_EQ(std::string(path), c.fits ? drop.path : std::string()) << "a refused path must leave nothing to open";
}

INSTANTIATE_TEST_SUITE_P(Table, DroppedPathTest,
                         testing::Values(DropCase{0, false}, DropCase{1, true}, DropCase{499, true},
                                         DropCase{500, false}, DropCase{600, false}),
                         [](const testing::TestParamInfo<DropCase>& info) {
                           return "Length" + std::to_string(info.param.length);
                         });

}  // namespace
