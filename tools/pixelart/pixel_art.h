#pragma once
// The source format of the palette pictures: a header line, then one line of text per pixel
// row, one hex digit per pixel naming a colour of the standard 16-colour palette.
//
//   # 24x24 4bpp standard16
//   # any further line starting with '#' is a comment
//   777777777777777777777777
//   ...
//
// The parser lives in this header so that the generator and the test that keeps the checked-in
// bitmaps equal to their sources share it without a library of their own.

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/system/gdi.h"

// The classic 16-colour system palette in its usual order, as 0xAARRGGBB.
inline constexpr std::array<std::uint32_t, 16> kStandardPalette16 = {
    0xFF000000,  // 0 black
    0xFF800000,  // 1 maroon
    0xFF008000,  // 2 green
    0xFF808000,  // 3 olive
    0xFF000080,  // 4 navy
    0xFF800080,  // 5 purple
    0xFF008080,  // 6 teal
    0xFFC0C0C0,  // 7 silver
    0xFF808080,  // 8 gray
    0xFFFF0000,  // 9 red
    0xFF00FF00,  // A lime
    0xFFFFFF00,  // B yellow
    0xFF0000FF,  // C blue
    0xFFFF00FF,  // D fuchsia
    0xFF00FFFF,  // E aqua
    0xFFFFFFFF,  // F white
};

namespace pixel_art_detail {

inline bool ParseHeader(std::string_view line, int& width, int& height, int& bitsPerPixel) {
  // "# WxH Nbpp standard16", words separated by single spaces.
  if (!line.starts_with("# ")) return false;
  line.remove_prefix(2);
  const char* const end = line.data() + line.size();
  auto [afterWidth, widthError] = std::from_chars(line.data(), end, width);
  if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return false;
  auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
  if (heightError != std::errc() || afterHeight == end || *afterHeight != ' ') return false;
  auto [afterDepth, depthError] = std::from_chars(afterHeight + 1, end, bitsPerPixel);
  if (depthError != std::errc()) return false;
  return std::string_view(afterDepth, static_cast<std::size_t>(end - afterDepth)) == "bpp standard16";
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace pixel_art_detail

// Parses a source into an image with the standard palette. On malformed text returns false and
// says why, naming the line (counted from 1).
inline bool ParsePixelArt(std::string_view source, BitmapImage& image, std::string& error) {
  using namespace pixel_art_detail;
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();

  BitmapImage result;
  if (lines.empty() || !ParseHeader(lines[0], result.Width, result.Height, result.BitsPerPixel)) {
    error = "line 1: expected a header such as \"# 24x24 4bpp standard16\"";
    return false;
  }
  if (result.Width < 1 || result.Height < 1 || result.Width > 256 || result.Height > 256) {
    error = "line 1: a picture must be 1x1 to 256x256 pixels";
    return false;
  }
  if (result.BitsPerPixel != 4 && result.BitsPerPixel != 8) {
    error = "line 1: 16 colours are stored at 4 or 8 bits per pixel, not " + std::to_string(result.BitsPerPixel);
    return false;
  }
  result.Palette.assign(kStandardPalette16.begin(), kStandardPalette16.end());

  int rows = 0;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    if (line.starts_with('#')) continue;
    if (rows == result.Height) {
      error = where + "more than " + std::to_string(result.Height) + " rows";
      return false;
    }
    if (line.size() != static_cast<std::size_t>(result.Width)) {
      error = where + "a row must have " + std::to_string(result.Width) + " pixels, this one has " +
              std::to_string(line.size());
      return false;
    }
    for (std::size_t x = 0; x < line.size(); ++x) {
      const int index = HexDigit(line[x]);
      if (index < 0) {
        error = where + "column " + std::to_string(x + 1) + ": '" + std::string(1, line[x]) +
                "' is not a colour (0-9, A-F)";
        return false;
      }
      result.Pixels.push_back(kStandardPalette16[static_cast<std::size_t>(index)]);
    }
    ++rows;
  }
  if (rows != result.Height) {
    error = "the picture has " + std::to_string(rows) + " rows, the header says " + std::to_string(result.Height);
    return false;
  }
  image = std::move(result);
  error.clear();
  return true;
}
