// Writes an RGB picture as a PNG file. The image data goes into stored (uncompressed) deflate
// blocks, so no compression library is needed; every viewer reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/image.h"

uint32_t crc32Of(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32Of(const uint8_t* data, size_t size);
// The PNG file's bytes; empty for an empty picture.
std::vector<uint8_t> encodePng(const Image& image);
bool writePng(const std::string& path, const Image& image);
