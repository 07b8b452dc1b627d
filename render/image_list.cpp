#include "render/image_list.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

std::uint32_t Read32(std::string_view b, std::size_t at) {
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint32_t Read16(std::string_view b, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(b[at])} | std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8;
}

// One bitmap file of a stored image list, at the start of data: its pixels, and how many bytes it
// takes. The writer's file header gives no true file size, so that is worked out from the
// pixels' offset, the row width and the height. 32 bits a pixel are read here (blue, green, red,
// alpha, rows from the bottom); fewer through the BMP reader.
bool ReadListBitmap(std::string_view data, DecodedPicture& picture, std::size_t& length, std::string& error) {
  if (data.size() < 54 || data.substr(0, 2) != "BM" || Read32(data, 14) < 40) {
    error = "the image list's bitmap is cut short";
    return false;
  }
  const std::uint32_t offset = Read32(data, 10);
  const auto width = static_cast<std::int32_t>(Read32(data, 18)), height = static_cast<std::int32_t>(Read32(data, 22));
  const std::uint32_t bits = Read16(data, 28), compression = Read32(data, 30);
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (width <= 0 || rows == 0 || compression != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || !CheckPictureSize(width, rows, error)) {
    if (error.empty()) error = "the image list's bitmap is of no kind known here";
    return false;
  }
  const std::int64_t stride = (std::int64_t{width} * bits + 31) / 32 * 4;
  if (offset < 54 || offset > data.size() || stride * rows > static_cast<std::int64_t>(data.size() - offset)) {
    error = "the image list's bitmap is cut short";
    return false;
  }
  length = offset + static_cast<std::size_t>(stride * rows);
  if (bits != 32) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), length);
    return DecodeImage(bytes, picture, error);
  }
  picture.Width = width;
  picture.Height = static_cast<int>(rows);
  picture.Argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
  for (std::int64_t y = 0; y < rows; ++y) {
    const std::size_t row = offset + static_cast<std::size_t>(stride * (height < 0 ? y : rows - 1 - y));
    for (std::int32_t x = 0; x < width; ++x)
      picture.Argb[static_cast<std::size_t>(y * width + x)] = Read32(data, row + std::size_t{4} * x);
  }
  return true;
}

// The other dialect's image list, as the system's image list control writes it: a header ("IL",
// its version, the count, the room kept and its growth, the image size, the background, flags
// and the overlays), then one bitmap with the images four to a row, then, when the flags say so,
// a bitmap of their mask (white where clear).
bool DecodeWindowsImageList(std::string_view data, std::vector<DecodedPicture>& images, std::string& error) {
  constexpr std::size_t HeaderSize = 28;
  constexpr std::uint32_t MaskFlag = 1;
  if (data.size() < HeaderSize) {
    error = "the image list's header is cut short";
    return false;
  }
  const std::uint32_t count = Read16(data, 4), width = Read16(data, 10), height = Read16(data, 12);
  const std::uint32_t flags = Read16(data, 18);
  if (count == 0 || count > 4096 || width == 0 || height == 0 || width > 1024 || height > 1024 ||
      std::int64_t{count} * width * height > MaxPicturePixels) {
    error = "the image list has no usable size";
    return false;
  }
  DecodedPicture sheet, mask;
  std::size_t length = 0;
  if (!ReadListBitmap(data.substr(HeaderSize), sheet, length, error)) return false;
  const bool masked = (flags & MaskFlag) != 0 && ReadListBitmap(data.substr(HeaderSize + length), mask, length, error);
  error.clear();
  const bool alpha = std::any_of(sheet.Argb.begin(), sheet.Argb.end(), [](std::uint32_t p) { return p >> 24 != 0; });
  const int columns = std::max(sheet.Width / static_cast<int>(width), 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    const int left = static_cast<int>(i % columns * width), top = static_cast<int>(i / columns * height);
    if (left + static_cast<int>(width) > sheet.Width || top + static_cast<int>(height) > sheet.Height) break;
    DecodedPicture image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Argb.reserve(std::size_t{width} * height);
    for (int y = top; y < top + image.Height; ++y)
      for (int x = left; x < left + image.Width; ++x) {
        std::uint32_t p = sheet.Argb[static_cast<std::size_t>(y) * sheet.Width + x];
        if (!alpha) p |= 0xFF000000u;
        const bool inMask = masked && x < mask.Width && y < mask.Height;
        if (inMask && (mask.Argb[static_cast<std::size_t>(y) * mask.Width + x] & 0xFFFFFF) != 0) p = 0;
        image.Argb.push_back(p);
      }
    images.push_back(std::move(image));
  }
  if (images.empty()) {
    error = "the image list's bitmap holds none of its images";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeImageList(std::string_view data, std::vector<DecodedPicture>& images, std::string& error) {
  images.clear();
  if (data.size() >= 2 && data.substr(0, 2) == "IL") return DecodeWindowsImageList(data, images, error);
  if (data.size() < 14 || (data.substr(0, 2) != "Li" && data.substr(0, 2) != "Lz")) {
    error = "the image list is of no kind known here";
    return false;
  }
  const std::uint32_t count = Read32(data, 2), width = Read32(data, 6), height = Read32(data, 10);
  if (count == 0 || count > 4096 || width == 0 || height == 0 || width > 1024 || height > 1024 ||
      std::int64_t{count} * width * height > MaxPicturePixels) {
    error = "the image list has no usable size";
    return false;
  }
  const std::size_t bytes = std::size_t{count} * width * height * 4;
  std::string pixels;
  if (data[1] == 'i') {
    if (data.size() - 14 < bytes) {
      error = "the image list's pixels are cut short";
      return false;
    }
    pixels = data.substr(14, bytes);
  } else {
    // The deflated pixels' length as 64 bits, then the zlib stream.
    if (data.size() < 22) {
      error = "the image list's header is cut short";
      return false;
    }
    const std::uint64_t packed = Read32(data, 14) | std::uint64_t{Read32(data, 18)} << 32;
    if (packed > data.size() - 22) {
      error = "the image list's pixels are cut short";
      return false;
    }
    pixels.resize(bytes);
    uLongf length = static_cast<uLongf>(bytes);
    if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &length, reinterpret_cast<const Bytef*>(data.data() + 22),
                   static_cast<uLong>(packed)) != Z_OK ||
        length != bytes) {
      error = "the image list's pixels do not inflate";
      return false;
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    DecodedPicture image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Argb.resize(std::size_t{width} * height);
    std::memcpy(image.Argb.data(), pixels.data() + std::size_t{i} * width * height * 4,
                std::size_t{width} * height * 4);
    images.push_back(std::move(image));
  }
  return true;
}
