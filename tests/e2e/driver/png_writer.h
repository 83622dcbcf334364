// Writes an RGB picture as a PNG file (screenshots of the tests and the demo), with
// stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/image.h"

// The PNG file's bytes; empty for an empty picture or one whose pixels do not fill its size.
std::vector<uint8_t> encodePng(const Image& image);
bool writePng(const std::string& path, const Image& image);
