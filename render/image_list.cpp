#include "render/image_list.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t Read32(std::string_view b, std::size_t at) {
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

bool DecodeImageList(std::string_view data, std::vector<DecodedPicture>& images, std::string& error) {
  images.clear();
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
