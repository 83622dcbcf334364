// The screenshot writer's checksums and layout, checked against values every PNG reader expects.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/png_writer.h"

namespace {

struct ChecksumCase {
  const char* text;
  uint32_t crc32;
  uint32_t adler32;
};

const ChecksumCase kChecksums[] = {
    {"", 0x00000000u, 0x00000001u},
    {"IEND", 0xAE426082u, 0x02D70121u},
    {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
    {"123456789", 0xCBF43926u, 0x091E01DEu},
};

TEST(PngWriter, ChecksumsMatchKnownValues) {
  for (const ChecksumCase& c : kChecksums) {
    SCOPED_TRACE(c.text);
    const auto* data = reinterpret_cast<const uint8_t*>(c.text);
    EXPECT_EQ(crc32Of(data, std::strlen(c.text)), c.crc32);
    EXPECT_EQ(adler32Of(data, std::strlen(c.text)), c.adler32);
  }
}

uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(PngWriter, LargePictureSplitsIntoStoredBlocksWithValidChunks) {
  Image image;
  image.width = 200;
  image.height = 120;  // 72,120 bytes of rows: two stored blocks
  image.rgb.resize(200 * 120 * 3);
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> png = encodePng(image);
  ASSERT_GT(png.size(), 72120u);
  size_t at = 8;
  std::vector<std::string> chunkTypes;
  while (at + 12 <= png.size()) {
    uint32_t length = bigEndianAt(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    chunkTypes.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    EXPECT_EQ(bigEndianAt(png, at + 8 + length), crc32Of(&png[at + 4], length + 4))
        << chunkTypes.back();
    if (chunkTypes.back() == "IDAT") {
      const uint8_t* z = &png[at + 8];
      ASSERT_EQ(z[2], 0) << "first block must not be the last";
      EXPECT_EQ(z[3] | (z[4] << 8), 65535);
      size_t second = 2 + 5 + 65535;
      EXPECT_EQ(z[second], 1) << "second block ends the stream";
      EXPECT_EQ(z[second + 1] | (z[second + 2] << 8), 72120 - 65535);
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(bigEndianAt(png, 16), 200u);
  EXPECT_EQ(bigEndianAt(png, 20), 120u);
}

TEST(PngWriter, EmptyOrInconsistentPictureGivesNothing) {
  Image empty;
  EXPECT_TRUE(encodePng(empty).empty());
  Image shortRows;
  shortRows.width = 4;
  shortRows.height = 4;
  shortRows.rgb.resize(10);
  EXPECT_TRUE(encodePng(shortRows).empty());
}

}  // namespace
