/*
 * Encodes an Image as PNG in memory with stb_image_write, whose output callback appends each chunk
 * it produces to a byte vector. writePng then saves those bytes to a file. STBI_WRITE_NO_STDIO
 * leaves out stb's own file functions, so writePng does all the file handling.
 */
#include "driver/png_writer.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
  std::vector<uint8_t> png;
  // The size check keeps stb from reading past an rgb buffer shorter than width * height * 3.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    return png;
  // The stride is width * 3 because rows are packed without padding.
  if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, image.rgb.data(), image.width * 3))
    png.clear();
  return png;
}

bool writePng(const std::string& path, const Image& image) {
  std::vector<uint8_t> png = encodePng(image);
  if (png.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose's result counts too, because buffered bytes may fail only when they are flushed.
  return std::fclose(file) == 0 && written;
}
