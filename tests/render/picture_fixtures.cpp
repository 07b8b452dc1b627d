#include "tests/render/picture_fixtures.h"

#include <cairo.h>

#include <vector>

#include "platform/system/bmp.h"

std::string PngFixture(int width, int height, std::uint32_t argb) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const double a = (argb >> 24) / 255.0;
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

std::string BmpFixture(int width, int height, std::uint32_t rgb) {
  BitmapImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.assign(static_cast<std::size_t>(width) * height, rgb);
  std::vector<std::uint8_t> bytes = EncodeBmp(image);
  return std::string(bytes.begin(), bytes.end());
}

const std::string Gif1x1(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

std::string IcoFixture(int bits, const std::string& png) {
  std::string image = png;
  if (png.empty()) {
    Put32(image, 40);
    Put32(image, 2);
    Put32(image, 4);  // colour rows and mask rows
    Put16(image, 1);
    Put16(image, bits);
    for (int i = 0; i < 6; ++i) Put32(image, 0);
    const int stride = bits == 32 ? 8 : 8;  // 2 pixels of 3 bytes, padded to 8; or 2 of 4
    for (int row = 0; row < 2; ++row) {
      std::string line;
      for (int x = 0; x < 2; ++x) {
        line += std::string("\x00\x00\xff", 3);                                       // blue, green, red
        if (bits == 32) line += static_cast<char>(row == 1 && x == 0 ? 0x00 : 0xFF);  // bottom-up: top-left clear
      }
      line.resize(stride, '\0');
      image += line;
    }
    // The mask, bottom-up: the top row has its first pixel set (clear).
    Put32(image, 0);
    Put32(image, 0x80);
  }
  std::string file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 1);
  file += static_cast<char>(2);
  file += static_cast<char>(2);
  file += std::string(2, '\0');
  Put16(file, 1);
  Put16(file, bits);
  Put32(file, static_cast<std::uint32_t>(image.size()));
  Put32(file, 22);
  return file + image;
}

std::string Hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::string WindowsImageListFixture() {
  std::string list = "IL";
  for (int v : {0x0101, 2, 4, 4, 2, 2}) Put16(list, v);  // version, count, room, growth, size
  Put32(list, 0xFFFFFFFFu);                              // no background
  Put16(list, 0x0021);                                   // 32 bits, masked
  for (int i = 0; i < 4; ++i) Put16(list, -1);           // no overlays
  // A bitmap file whose header, as the writer leaves it, gives only the headers' size.
  auto bitmap = [&](int width, int bits, const std::string& pixels, const std::string& palette) {
    list += "BM";
    Put32(list, 54);
    Put32(list, 0);
    Put32(list, static_cast<std::uint32_t>(54 + palette.size()));
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(width), 2u}) Put32(list, v);
    Put16(list, 1);
    Put16(list, bits);
    for (std::uint32_t v : {0u, static_cast<std::uint32_t>(pixels.size()), 0u, 0u, 0u, 0u}) Put32(list, v);
    list += palette + pixels;
  };
  // Four images to a row: 8 by 2 pixels, bottom row first; red, blue, then two unused.
  std::string pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) Put32(pixels, x < 2 ? 0x00FF0000u : x < 4 ? 0x000000FFu : 0u);
  bitmap(8, 32, pixels, {});
  std::string palette;
  Put32(palette, 0x000000);
  Put32(palette, 0xFFFFFF);
  std::string mask;
  for (std::uint32_t row : {0x00u, 0x80u}) Put32(mask, row);  // bottom row clear of none, top row of x = 0
  bitmap(8, 1, mask, palette);
  return list;
}
