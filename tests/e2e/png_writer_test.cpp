// The screenshot writer: what it writes reads back, through an independent PNG decoder, as the
// same picture.
#include <gtest/gtest.h>

#include <vector>

#include "driver/png_writer.h"
#include "driver/temp_folder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace {

// Pixels that differ in every channel from their neighbours, so a swapped channel, a shifted row
// or a wrong filter shows.
Image pattern(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
  return image;
}

void expectSamePicture(const Image& image, const uint8_t* decoded, int width, int height, int channels) {
  ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, image.width);
  EXPECT_EQ(height, image.height);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + image.rgb.size()), image.rgb);
}

TEST(PngWriter, PicturesReadBackWithTheirSizeAndPixels) {
  struct Size {
    int width, height;
  };
  // One pixel, one row, one column and a picture larger than the 32 KiB deflate window.
  for (Size size : {Size{1, 1}, Size{37, 1}, Size{1, 29}, Size{200, 120}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Image image = pattern(size.width, size.height);
    std::vector<uint8_t> png = encodePng(image);
    ASSERT_FALSE(png.empty());
    int width = 0, height = 0, channels = 0;
    uint8_t* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 3);
    expectSamePicture(image, decoded, width, height, channels);
    stbi_image_free(decoded);
  }
}

TEST(PngWriter, WrittenFileReadsBack) {
  TempFolder folder("png");
  ASSERT_TRUE(folder.ok());
  const std::string path = folder.path() + "\\picture.png";
  Image image = pattern(64, 48);
  ASSERT_TRUE(writePng(path, image));
  int width = 0, height = 0, channels = 0;
  uint8_t* decoded = stbi_load(path.c_str(), &width, &height, &channels, 3);
  expectSamePicture(image, decoded, width, height, channels);
  stbi_image_free(decoded);
}

TEST(PngWriter, EmptyOrInconsistentPictureGivesNothing) {
  Image empty;
  EXPECT_TRUE(encodePng(empty).empty());
  Image shortRows;
  shortRows.width = 4;
  shortRows.height = 4;
  shortRows.rgb.resize(10);
  EXPECT_TRUE(encodePng(shortRows).empty());
  TempFolder folder("png");
  EXPECT_FALSE(writePng(folder.path() + "\\empty.png", empty));
  EXPECT_EQ(GetFileAttributesA((folder.path() + "\\empty.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
