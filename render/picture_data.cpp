#include "render/picture_data.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/system/bmp.h"

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

enum class Kind { Png, Jpeg, Gif, Bmp, Ico, None };

Kind KindOf(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return Kind::Png;
  if (StartsWith(bytes, "\xff\xd8\xff")) return Kind::Jpeg;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return Kind::Gif;
  if (StartsWith(bytes, "BM")) return Kind::Bmp;
  if (StartsWith(bytes, std::string_view("\0\0\1\0", 4)) || StartsWith(bytes, std::string_view("\0\0\2\0", 4)))
    return Kind::Ico;
  return Kind::None;
}

}  // namespace

bool CheckPictureSize(std::int64_t width, std::int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the picture has no size";
    return false;
  }
  if (width * height > MaxPicturePixels) {
    error = "the picture is too large (" + std::to_string(width) + " by " + std::to_string(height) + ")";
    return false;
  }
  return true;
}

namespace {

struct GifSource {
  std::span<const std::uint8_t> Bytes;
  std::size_t At = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), source->Bytes.size() - source->At);
  std::memcpy(into, source->Bytes.data() + source->At, n);
  source->At += n;
  return static_cast<int>(n);
}

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// An icon's bitmap: a BITMAPINFOHEADER, the palette, the colour rows and the mask rows (the
// header's height counts both), bottom-up.
bool DecodeIconBitmap(std::span<const std::uint8_t> b, DecodedPicture& picture, std::string& error) {
  if (b.size() < 40 || Read32(b, 0) < 40 || Read32(b, 0) > b.size()) {
    error = "the icon's bitmap header is cut short";
    return false;
  }
  const auto width = static_cast<std::int32_t>(Read32(b, 4));
  const auto doubled = static_cast<std::int32_t>(Read32(b, 8));
  const int bits = Read16(b, 14);
  const std::uint32_t compression = Read32(b, 16), used = Read32(b, 32);
  if (compression != 0) {
    error = "the icon's bitmap is compressed";
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    error = "the icon's bitmap has " + std::to_string(bits) + " bits a pixel";
    return false;
  }
  if (width <= 0 || width > 4096 || doubled <= 0 || doubled > 8192) {
    error = "the icon's bitmap has no usable size";
    return false;
  }
  const int height = doubled / 2 > 0 ? doubled / 2 : doubled;
  if (!CheckPictureSize(width, height, error)) return false;
  std::size_t at = Read32(b, 0);
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::size_t colours = used != 0 && used <= (1u << bits) ? used : (1u << bits);
    if (at + colours * 4 > b.size()) {
      error = "the icon's palette is cut short";
      return false;
    }
    for (std::size_t i = 0; i < colours; ++i, at += 4)
      palette.push_back(0xFF000000u | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at]);
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t colourBytes = stride * static_cast<std::size_t>(height);
  if (at + colourBytes > b.size()) {
    error = "the icon's pixels are cut short";
    return false;
  }
  const bool hasMask = at + colourBytes + maskStride * static_cast<std::size_t>(height) <= b.size();
  picture.Width = width;
  picture.Height = height;
  picture.Argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = b.data() + at + stride * static_cast<std::size_t>(height - 1 - y);
    std::uint32_t* out = picture.Argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      if (bits == 32) {
        const std::uint8_t* p = row + 4 * x;
        pixel = std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        anyAlpha = anyAlpha || p[3] != 0;
      } else if (bits == 24) {
        const std::uint8_t* p = row + 3 * x;
        pixel = 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      } else {
        const int perByte = 8 / bits;
        const int shift = 8 - bits * (x % perByte + 1);
        const std::size_t index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
        pixel = index < palette.size() ? palette[index] : 0xFF000000u;
      }
      out[x] = pixel;
    }
  }
  // The mask clears what it marks, unless the pixels carry their own alpha.
  if (bits == 32 && anyAlpha) {
    for (std::uint32_t& pixel : picture.Argb)
      if ((pixel >> 24) == 0) pixel = 0;
    return true;
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* mask =
        hasMask ? b.data() + at + colourBytes + maskStride * static_cast<std::size_t>(height - 1 - y) : nullptr;
    std::uint32_t* out = picture.Argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      const bool clear = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      out[x] = clear ? 0 : (out[x] | 0xFF000000u);
    }
  }
  return true;
}

}  // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  if (!CheckPictureSize(image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  // Blue, green, red and alpha bytes: one 0xAARRGGBB word a pixel on this machine.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Argb = std::move(pixels);
  return true;
}

bool DecodeGif(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error) {
  GifSource source{bytes};
  int code = 0;
  GifFileType* gif = DGifOpen(&source, ReadGifBytes, &code);
  if (!gif) {
    error = std::string("GIF: ") + (GifErrorString(code) ? GifErrorString(code) : "cannot be read");
    return false;
  }
  auto fail = [&](const std::string& why) {
    error = "GIF: " + why;
    DGifCloseFile(gif, &code);
    return false;
  };
  if (!CheckPictureSize(gif->SWidth, gif->SHeight, error)) return fail(error);
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
    return fail(GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "no image");
  // The first frame on the logical screen; what it leaves uncovered is clear.
  const SavedImage& frame = gif->SavedImages[0];
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (!map || !frame.RasterBits) return fail("no colour map");
  int transparent = -1;
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) transparent = control.TransparentColor;
  const int width = gif->SWidth, height = gif->SHeight;
  picture.Width = width;
  picture.Height = height;
  picture.Argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const GifImageDesc& d = frame.ImageDesc;
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      const int px = d.Left + x, py = d.Top + y;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      picture.Argb[static_cast<std::size_t>(py) * width + px] =
          0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
  DGifCloseFile(gif, &code);
  return true;
}

bool DecodeIco(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error) {
  if (bytes.size() < 6 || Read16(bytes, 0) != 0 || (Read16(bytes, 2) != 1 && Read16(bytes, 2) != 2)) {
    error = "not an icon file";
    return false;
  }
  const std::size_t count = Read16(bytes, 4);
  if (count == 0 || 6 + 16 * count > bytes.size()) {
    error = "the icon's directory is cut short";
    return false;
  }
  // The largest image, the deepest of equal size.
  std::size_t best = 0;
  std::int64_t bestArea = -1;
  int bestBits = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    const int w = bytes[e] ? bytes[e] : 256, h = bytes[e + 1] ? bytes[e + 1] : 256;
    const int bits = Read16(bytes, e + 6);
    if (std::int64_t{w} * h > bestArea || (std::int64_t{w} * h == bestArea && bits > bestBits)) {
      best = e;
      bestArea = std::int64_t{w} * h;
      bestBits = bits;
    }
  }
  const std::uint32_t size = Read32(bytes, best + 8), offset = Read32(bytes, best + 12);
  if (offset > bytes.size() || size > bytes.size() - offset) {
    error = "the icon's image lies outside the file";
    return false;
  }
  const std::span<const std::uint8_t> image = bytes.subspan(offset, size);
  if (KindOf(image) == Kind::Png) return DecodePng(image, picture, error);
  return DecodeIconBitmap(image, picture, error);
}

bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedPicture& picture, std::string& error) {
  switch (KindOf(bytes)) {
    case Kind::Png: return DecodePng(bytes, picture, error);
    case Kind::Jpeg: return DecodeJpeg(bytes, picture, error);
    case Kind::Gif: return DecodeGif(bytes, picture, error);
    case Kind::Ico: return DecodeIco(bytes, picture, error);
    case Kind::Bmp: {
      BitmapImage image;
      if (!DecodeBmp(bytes, image, error)) {
        error = "BMP: " + error;
        return false;
      }
      if (!CheckPictureSize(image.Width, image.Height, error)) return false;
      picture.Width = image.Width;
      picture.Height = image.Height;
      picture.Argb.resize(image.Pixels.size());
      std::transform(image.Pixels.begin(), image.Pixels.end(), picture.Argb.begin(),
                     [](std::uint32_t rgb) { return 0xFF000000u | rgb; });
      return true;
    }
    case Kind::None: break;
  }
  error = "the picture is of no kind known here";
  return false;
}

bool DecodePictureData(std::string_view data, DecodedPicture& picture, std::string& error) {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  // The graphic's class name, as a short string, when it leads.
  if (!bytes.empty() && bytes[0] > 0 && bytes[0] < 64 && bytes.size() > bytes[0] && bytes[1] == 'T') {
    const std::size_t length = bytes[0];
    bool name = true;
    for (std::size_t i = 1; i <= length; ++i) name = name && (std::isalnum(bytes[i]) || bytes[i] == '_');
    if (name) bytes = bytes.subspan(1 + length);
  }
  // The size of what follows, when that leads (a size can look like an icon's signature, so the
  // size must also match).
  if (bytes.size() > 4 && KindOf(bytes.subspan(4)) != Kind::None &&
      (KindOf(bytes) == Kind::None || Read32(bytes, 0) == bytes.size() - 4)) {
    const std::uint32_t size = Read32(bytes, 0);
    bytes = bytes.subspan(4, std::min<std::size_t>(size, bytes.size() - 4));
  }
  if (bytes.empty()) {
    error = "the picture is empty";
    return false;
  }
  return DecodeImage(bytes, picture, error);
}
