/*
 * Checks FileReader, which reads a file through a buffer of kBufferSize bytes, and ByteReader,
 * which reads little-endian values from memory with bounds checks. Each test writes pattern data
 * to a temp file and compares what read, readExact, seek, skip, peek and consume return against
 * that pattern. Positions exactly at the end and past it are included, as are seeks back into
 * earlier parts of the file. A failed peek or seek leaves the position where it was.
 */
#include "platform/file_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/byte_reader.h"

namespace {

std::filesystem::path writeTemp(const std::vector<uint8_t>& bytes) {
  // The random seed and the test name in the file name keep runs and tests from sharing a file.
  auto path = std::filesystem::temp_directory_path() /
              ("kervio_file_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST(FileReader, ReadsAcrossBufferBoundariesAndStopsAtTheEnd) {
  // 200 000 bytes: more than three 64 KiB buffers, read in odd-sized pieces.
  std::vector<uint8_t> data(200000);
  // i * 7 alone repeats every 256 bytes. Adding i >> 9 shifts the pattern every 512 bytes, so a
  // read from a wrong offset shows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  auto path = writeTemp(data);
  FileReader r;
  ASSERT_TRUE(r.open(path.string().c_str()));
  EXPECT_EQ(r.size(), data.size());
  std::vector<uint8_t> got;
  // 777 does not divide 65536, so pieces straddle buffer boundaries.
  uint8_t piece[777];
  size_t n;
  while ((n = r.read(piece, sizeof piece)) > 0) got.insert(got.end(), piece, piece + n);
  EXPECT_EQ(got, data);
  EXPECT_EQ(r.position(), data.size());
  // At the end, readExact refuses even a single byte instead of giving a short read.
  EXPECT_FALSE(r.readExact(piece, 1));
  std::filesystem::remove(path);
}

TEST(FileReader, SeekAndSkipRefuseTheFarSideOfTheEnd) {
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  auto path = writeTemp(data);
  FileReader r;
  ASSERT_TRUE(r.open(path.string().c_str()));
  uint8_t b = 0;
  ASSERT_TRUE(r.seek(70000));
  ASSERT_TRUE(r.readExact(&b, 1));
  // The byte at offset n holds n modulo 256, so offset 70000 reads back as its low byte.
  EXPECT_EQ(b, static_cast<uint8_t>(70000));
  ASSERT_TRUE(r.seek(5));  // backwards into an earlier buffer
  ASSERT_TRUE(r.readExact(&b, 1));
  EXPECT_EQ(b, 5);
  EXPECT_TRUE(r.skip(99990));
  // After reading the byte at 5 the position is 6, and skipping 99990 reaches 99996.
  EXPECT_EQ(r.position(), 99996u);
  EXPECT_FALSE(r.seek(100001));
  EXPECT_EQ(r.position(), 99996u);
  EXPECT_TRUE(r.seek(100000));  // exactly the end is a valid position with nothing to read
  EXPECT_EQ(r.read(&b, 1), 0u);
  EXPECT_FALSE(r.skip(1));
  // A large read that starts mid-buffer and goes beyond it.
  ASSERT_TRUE(r.seek(10));
  std::vector<uint8_t> big(90000);
  EXPECT_EQ(r.read(big.data(), big.size()), big.size());
  EXPECT_EQ(big[0], 10);
  // Offset 10 + 89999 = 90009, read back as its low byte.
  EXPECT_EQ(big[89999], static_cast<uint8_t>(90009));
  std::filesystem::remove(path);
}

TEST(FileReader, MissingFileDoesNotOpen) {
  FileReader r;
  EXPECT_FALSE(r.open("/nonexistent/kervio/file.rpy"));
  uint8_t b;
  // A reader that is not open reads nothing and refuses every seek.
  EXPECT_EQ(r.read(&b, 1), 0u);
  EXPECT_FALSE(r.seek(0));
}

TEST(ByteReader, NeverReadsPastTheEnd) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x09};
  ByteReader r(data, sizeof data);
  uint32_t v = 0;
  int32_t s = 0;
  ASSERT_TRUE(r.u32(v));
  EXPECT_EQ(v, 0x04030201u);
  ASSERT_TRUE(r.i32(s));
  EXPECT_EQ(s, -1);
  // Failed reads leave the output untouched: v keeps its value, and w stays 7.
  EXPECT_FALSE(r.u32(v));  // one byte left
  EXPECT_EQ(v, 0x04030201u);
  uint16_t w = 7;
  EXPECT_FALSE(r.u16(w));
  EXPECT_EQ(w, 7);
  // The failed skip does not move the position: the last byte, 9, is still read after it.
  EXPECT_FALSE(r.skip(2));
  uint8_t b;
  ASSERT_TRUE(r.u8(b));
  EXPECT_EQ(b, 9);
  EXPECT_EQ(r.remaining(), 0u);
}

}  // namespace

namespace {

// peek/consume walks: each step peeks `peek` bytes and consumes `consume` of them.
struct PeekWalk {
  const char* name;
  std::vector<std::pair<size_t, size_t>> steps;  // repeated until the file ends
};

class FileReaderPeek : public ::testing::TestWithParam<PeekWalk> {};

// A parameterised test's name holds a '/': the file is named after the walk instead.
std::filesystem::path writeWalkFile(const std::vector<uint8_t>& bytes, const char* walk) {
  auto path = std::filesystem::temp_directory_path() /
              ("kervio_file_reader_peek_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + walk);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST_P(FileReaderPeek, ViewsMatchTheFileAcrossRefills) {
  // 200003 is not a multiple of 65536, so the last part is shorter than a buffer and a peek near
  // the end must fail.
  std::vector<uint8_t> data(200003);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  auto path = writeWalkFile(data, GetParam().name);
  FileReader r;
  ASSERT_TRUE(r.open(path.string().c_str()));
  size_t step = 0;
  for (;;) {
    // Steps repeat in a cycle, because step keeps counting across iterations.
    const auto [want, take] = GetParam().steps[step++ % GetParam().steps.size()];
    const uint64_t at = r.position();
    const uint8_t* view = r.peek(want);
    // The walk ends at the first peek that would reach past the end.
    if (at + want > data.size()) {
      EXPECT_EQ(view, nullptr) << at;
      EXPECT_EQ(r.position(), at);  // nothing consumed
      EXPECT_EQ(r.buffered(), data.size() - at);  // what is left stays buffered
      break;
    }
    ASSERT_NE(view, nullptr) << at;
    ASSERT_GE(r.buffered(), want);
    ASSERT_EQ(std::memcmp(view, data.data() + at, want), 0) << at;
    r.consume(take);
    ASSERT_EQ(r.position(), at + take);
  }
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Walks, FileReaderPeek,
                         ::testing::Values(PeekWalk{"SmallRecords", {{8, 8}, {4, 4}, {316, 316}, {12, 12}}},
                                           PeekWalk{"LookAheadFurtherThanConsumed", {{300, 7}, {65536, 1}, {9, 9}}},
                                           PeekWalk{"WholeBuffers", {{65536, 65536}, {65535, 65535}, {1, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileReaderPeek, RefusesWhatItCannotHold) {
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  auto path = writeTemp(data);
  FileReader r;
  EXPECT_EQ(r.peek(1), nullptr);  // not open
  ASSERT_TRUE(r.open(path.string().c_str()));
  EXPECT_EQ(r.peek(FileReader::kBufferSize + 1), nullptr);  // more than one view can show
  EXPECT_EQ(r.position(), 0u);
  ASSERT_TRUE(r.seek(69990));
  // Ten bytes ending exactly at the end of the file can still be peeked.
  const uint8_t* tail = r.peek(10);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail[9], static_cast<uint8_t>(69999));
  r.consume(50);  // beyond the buffered bytes: stops at the end of the file
  EXPECT_EQ(r.position(), 70000u);
  EXPECT_EQ(r.peek(1), nullptr);
  ASSERT_TRUE(r.seek(3));  // back into an earlier part of the file
  const uint8_t* head = r.peek(4);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head[0], 3);
  EXPECT_EQ(head[3], 6);
  std::filesystem::remove(path);
}

}  // namespace
