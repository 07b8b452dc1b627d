#include "platform/system/bmp.h"

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

// Larger pictures are refused: nothing the platform shows comes close, and the limit keeps
// every size computation below well inside 64 bits.
constexpr std::int64_t kMaxDimension = 16384;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

std::int32_t ReadI32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(data, at));
}

std::uint32_t Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// Bytes of one stored row: rows are padded to whole 32-bit words.
std::int64_t RowStride(std::int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

bool IsSupportedDepth(int bitsPerPixel) {
  return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24;
}

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// What the header says about the picture, before any pixel is read.
struct Layout {
  std::int64_t Width = 0;
  std::int64_t Height = 0;  // always positive; TopDown says which row comes first
  bool TopDown = false;
  int BitsPerPixel = 0;
  std::size_t PaletteOffset = 0;
  std::size_t PaletteEntrySize = 4;  // RGBQUAD; the old core header stores RGBTRIPLEs
  std::int64_t ColourCount = 0;
  std::size_t PixelOffset = 0;  // without a file header; 0 means right after the palette
};

bool ReadInfoHeader(std::span<const std::uint8_t> data, std::size_t at, Layout& layout, std::string& error) {
  if (data.size() - at < 4) return Fail(error, "BMP data ends inside the bitmap header");
  const std::uint32_t headerSize = ReadU32(data, at);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)
    return Fail(error, "unsupported BMP header size " + std::to_string(headerSize));
  if (headerSize > data.size() - at)
    return Fail(error, "BMP data ends inside the bitmap header (" + std::to_string(headerSize) + " bytes needed, " +
                           std::to_string(data.size() - at) + " present)");

  std::int64_t colourCount = 0;
  if (headerSize == kCoreHeaderSize) {
    layout.Width = ReadU16(data, at + 4);
    layout.Height = ReadU16(data, at + 6);
    layout.BitsPerPixel = ReadU16(data, at + 10);
    layout.PaletteEntrySize = 3;
  } else {
    layout.Width = ReadI32(data, at + 4);
    const std::int64_t height = ReadI32(data, at + 8);
    layout.TopDown = height < 0;
    layout.Height = height < 0 ? -height : height;
    layout.BitsPerPixel = ReadU16(data, at + 14);
    const std::uint32_t compression = ReadU32(data, at + 16);
    if (compression != kUncompressed)
      return Fail(error, "compressed BMP data (compression " + std::to_string(compression) + ") is not supported");
    colourCount = ReadU32(data, at + 32);
  }

  if (!IsSupportedDepth(layout.BitsPerPixel))
    return Fail(error, "unsupported BMP depth of " + std::to_string(layout.BitsPerPixel) + " bits per pixel");
  if (layout.Width <= 0 || layout.Height <= 0 || layout.Width > kMaxDimension || layout.Height > kMaxDimension)
    return Fail(error, "BMP size " + std::to_string(layout.Width) + "x" + std::to_string(layout.Height) +
                           " is outside 1x1 to " + std::to_string(kMaxDimension) + "x" + std::to_string(kMaxDimension));

  if (layout.BitsPerPixel <= 8) {
    const std::int64_t fullPalette = std::int64_t{1} << layout.BitsPerPixel;
    if (colourCount == 0) colourCount = fullPalette;
    if (colourCount > fullPalette)
      return Fail(error, "BMP palette of " + std::to_string(colourCount) + " colours is too large for " +
                             std::to_string(layout.BitsPerPixel) + " bits per pixel");
    layout.ColourCount = colourCount;
  } else {
    // A 24-bit picture may still carry a colour table as a hint for palette devices; it is
    // skipped, not used. Its size only matters when no file header says where the pixels are.
    layout.ColourCount = 0;
    if (colourCount > 256)
      return Fail(error, "BMP colour table of " + std::to_string(colourCount) + " entries is too large");
    layout.PixelOffset = at + headerSize + static_cast<std::size_t>(colourCount) * 4;
  }
  layout.PaletteOffset = at + headerSize;
  return true;
}

std::uint32_t PaletteIndex(const std::uint8_t* row, std::int64_t x, int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 0x1u;
    case 4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
    default: return row[x];
  }
}

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> data, BitmapImage& image, std::string& error) {
  std::size_t headerAt = 0;
  std::size_t pixelOffsetFromFile = 0;
  const bool hasFileHeader = data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
  if (hasFileHeader) {
    if (data.size() < kFileHeaderSize) return Fail(error, "BMP data ends inside the file header");
    pixelOffsetFromFile = ReadU32(data, 10);
    headerAt = kFileHeaderSize;
  }

  Layout layout;
  if (!ReadInfoHeader(data, headerAt, layout, error)) return false;

  const std::size_t paletteBytes = static_cast<std::size_t>(layout.ColourCount) * layout.PaletteEntrySize;
  if (paletteBytes > data.size() - layout.PaletteOffset)
    return Fail(error, "BMP data ends inside the palette of " + std::to_string(layout.ColourCount) + " colours");
  const std::size_t paletteEnd = layout.PaletteOffset + paletteBytes;

  std::size_t pixelOffset = layout.PixelOffset != 0 ? layout.PixelOffset : paletteEnd;
  if (hasFileHeader) {
    if (pixelOffsetFromFile < paletteEnd)
      return Fail(error, "BMP pixel data offset " + std::to_string(pixelOffsetFromFile) +
                             " points into the headers or the palette");
    pixelOffset = pixelOffsetFromFile;
  }
  if (pixelOffset > data.size())
    return Fail(error, "BMP pixel data offset " + std::to_string(pixelOffset) + " lies past the end of the data");

  const std::int64_t stride = RowStride(layout.Width, layout.BitsPerPixel);
  const std::int64_t pixelBytes = stride * layout.Height;
  const std::int64_t available = static_cast<std::int64_t>(data.size() - pixelOffset);
  if (pixelBytes > available)
    return Fail(error, "BMP pixel data needs " + std::to_string(pixelBytes) + " bytes, " + std::to_string(available) +
                           " present");

  BitmapImage result;
  result.Width = static_cast<int>(layout.Width);
  result.Height = static_cast<int>(layout.Height);
  result.BitsPerPixel = layout.BitsPerPixel;
  result.Palette.reserve(static_cast<std::size_t>(layout.ColourCount));
  for (std::int64_t i = 0; i < layout.ColourCount; ++i) {
    const std::size_t at = layout.PaletteOffset + static_cast<std::size_t>(i) * layout.PaletteEntrySize;
    result.Palette.push_back(Opaque(data[at + 2], data[at + 1], data[at]));
  }

  result.Pixels.resize(static_cast<std::size_t>(layout.Width * layout.Height));
  for (std::int64_t y = 0; y < layout.Height; ++y) {
    const std::int64_t storedRow = layout.TopDown ? y : layout.Height - 1 - y;
    const std::uint8_t* row = data.data() + pixelOffset + storedRow * stride;
    std::uint32_t* out = result.Pixels.data() + y * layout.Width;
    for (std::int64_t x = 0; x < layout.Width; ++x) {
      if (layout.BitsPerPixel == 24) {
        out[x] = Opaque(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        continue;
      }
      const std::uint32_t index = PaletteIndex(row, x, layout.BitsPerPixel);
      if (index >= result.Palette.size())
        return Fail(error, "BMP pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                               std::to_string(index) + " of a palette of " + std::to_string(result.Palette.size()));
      out[x] = result.Palette[index];
    }
  }

  image = std::move(result);
  error.clear();
  return true;
}

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void CheckEncodable(const BitmapImage& image) {
  if (!IsSupportedDepth(image.BitsPerPixel))
    throw std::invalid_argument("EncodeBmp: unsupported depth of " + std::to_string(image.BitsPerPixel) +
                                " bits per pixel");
  if (image.Width <= 0 || image.Height <= 0 || image.Width > kMaxDimension || image.Height > kMaxDimension)
    throw std::invalid_argument("EncodeBmp: size " + std::to_string(image.Width) + "x" + std::to_string(image.Height) +
                                " is outside 1x1 to 16384x16384");
  if (image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
    throw std::invalid_argument("EncodeBmp: " + std::to_string(image.Pixels.size()) + " pixels for a " +
                                std::to_string(image.Width) + "x" + std::to_string(image.Height) + " image");
  if (image.BitsPerPixel <= 8) {
    const std::size_t fullPalette = std::size_t{1} << image.BitsPerPixel;
    if (image.Palette.empty() || image.Palette.size() > fullPalette)
      throw std::invalid_argument("EncodeBmp: a palette of " + std::to_string(image.Palette.size()) +
                                  " colours does not suit " + std::to_string(image.BitsPerPixel) + " bits per pixel");
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const BitmapImage& image) {
  CheckEncodable(image);
  const int bitsPerPixel = image.BitsPerPixel;
  const bool indexed = bitsPerPixel <= 8;
  const std::size_t colourCount = indexed ? image.Palette.size() : 0;
  const std::size_t stride = static_cast<std::size_t>(RowStride(image.Width, bitsPerPixel));
  const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + colourCount * 4;
  const std::size_t pixelBytes = stride * static_cast<std::size_t>(image.Height);
  // Within the size limit the whole file stays far below the 4 GiB a BMP header can state.
  const std::size_t fileSize = pixelOffset + pixelBytes;

  std::vector<std::uint8_t> out(fileSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(fileSize));
  PutU32(out, 10, static_cast<std::uint32_t>(pixelOffset));

  const std::size_t info = kFileHeaderSize;
  PutU32(out, info, kInfoHeaderSize);
  PutU32(out, info + 4, static_cast<std::uint32_t>(image.Width));
  PutU32(out, info + 8, static_cast<std::uint32_t>(image.Height));  // positive: bottom row first
  PutU16(out, info + 12, 1);
  PutU16(out, info + 14, static_cast<std::uint32_t>(bitsPerPixel));
  PutU32(out, info + 16, kUncompressed);
  PutU32(out, info + 20, static_cast<std::uint32_t>(pixelBytes));
  // A full palette is written as count 0, which every reader takes to mean 2^depth colours.
  const bool fullPalette = indexed && colourCount == (std::size_t{1} << bitsPerPixel);
  PutU32(out, info + 32, fullPalette ? 0 : static_cast<std::uint32_t>(colourCount));

  // Pixels are matched to palette entries by colour alone: BMP keeps no alpha at these depths.
  // The first entry of a colour wins when the palette repeats one.
  std::unordered_map<std::uint32_t, std::uint32_t> indexOfColour;
  for (std::size_t i = 0; i < colourCount; ++i) {
    const std::uint32_t rgb = image.Palette[i] & 0xFFFFFFu;
    const std::size_t at = info + kInfoHeaderSize + i * 4;
    out[at] = static_cast<std::uint8_t>(rgb);
    out[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
    out[at + 2] = static_cast<std::uint8_t>(rgb >> 16);
    indexOfColour.emplace(rgb, static_cast<std::uint32_t>(i));
  }

  for (int y = 0; y < image.Height; ++y) {
    std::uint8_t* row = out.data() + pixelOffset + static_cast<std::size_t>(image.Height - 1 - y) * stride;
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t rgb = image.PixelAt(x, y) & 0xFFFFFFu;
      if (!indexed) {
        row[x * 3] = static_cast<std::uint8_t>(rgb);
        row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
        continue;
      }
      const auto found = indexOfColour.find(rgb);
      if (found == indexOfColour.end()) {
        char colour[7];
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(rgb));
        throw std::invalid_argument("EncodeBmp: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") has colour " + colour + ", which is not in the palette");
      }
      const std::uint32_t index = found->second;
      switch (bitsPerPixel) {
        case 1: row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 == 0 ? 4 : 0)); break;
        default: row[x] = static_cast<std::uint8_t>(index);
      }
    }
  }
  return out;
}
