#pragma once
// Pictures that form files hold (an image's Picture.Data, a button's Glyph.Data), decoded into
// pixels: PNG through libpng, JPEG through libjpeg-turbo, GIF through giflib, BMP through the
// platform's reader and icons through our own reader. Decoding never throws: bad data is refused
// with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DecodedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Argb;  // 0xAARRGGBB, row by row from the top, not premultiplied
};

// The largest picture decoded, in pixels; a larger one is refused.
constexpr std::int64_t MaxPicturePixels = 16 * 1024 * 1024;

// Decodes an image file of any of the kinds above, told apart by its signature.
bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error);
// Decodes the value of a picture property: the graphic's class name first (Picture.Data), then
// the image file, with or without its size in front of it (a bitmap's Data has it).
bool DecodePictureData(std::string_view data, DecodedPicture& picture, std::string& error);

// Refuses (with the reason) a size that is empty or larger than MaxPicturePixels.
bool CheckPictureSize(std::int64_t width, std::int64_t height, std::string& error);

bool DecodePng(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error);
bool DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error);
bool DecodeGif(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error);
// An icon file (or a cursor file): its largest image, PNG or device-independent bitmap with its
// transparency mask.
bool DecodeIco(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error);
