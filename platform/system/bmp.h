#pragma once
// Reading and writing BMP data: uncompressed 1, 4, 8 and 24 bits per pixel, bottom-up or
// top-down, with or without the 14-byte file header (resources carry none).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/system/gdi.h"

// Decodes BMP data. On malformed data returns false and says why in error.
bool DecodeBmp(std::span<const std::uint8_t> data, BitmapImage& image, std::string& error);
// Encodes an image as a BMP file (with file header) of the image's BitsPerPixel and Palette.
std::vector<std::uint8_t> EncodeBmp(const BitmapImage& image);
