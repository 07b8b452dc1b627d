#pragma once
// Small picture files for the tests, made on the spot: PNG (through cairo), JPEG (through the
// library that reads it), BMP (through the platform's writer), a one-pixel GIF and icon files.

#include <cstdint>
#include <string>

std::string PngFixture(int width, int height, std::uint32_t argb);
std::string JpegFixture(int width, int height, std::uint32_t rgb);
std::string BmpFixture(int width, int height, std::uint32_t rgb);
// One red pixel; no transparency.
extern const std::string Gif1x1;
// An icon file of one image: a 2 by 2 red bitmap of the given depth (24 with its mask clearing
// the top-left pixel, 32 with its own alpha doing so), or the PNG given.
std::string IcoFixture(int bits, const std::string& png = {});
// An image list as the system's image list control writes itself ("IL"): two 2 by 2 images in a
// 32-bit bitmap with no alpha, the first red, the second blue, and a mask that clears the first
// one's top-left pixel.
std::string WindowsImageListFixture();
void Put16(std::string& s, int v);
void Put32(std::string& s, std::uint32_t v);
// Bytes as the hexadecimal digits of a form file's binary value.
std::string Hex(const std::string& bytes);
