#include "platform/system/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ReadU32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An image of the given depth whose pixels walk through every colour of its palette, so that
// each bit position of a stored row gets used.
BitmapImage PatternImage(int bitsPerPixel, int width, int height, int colours) {
  BitmapImage image;
  image.Width = width;
  image.Height = height;
  image.BitsPerPixel = bitsPerPixel;
  for (int i = 0; i < colours; ++i)
    image.Palette.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x010203 + 0x203040) % 0x1000000);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = x * 7 + y * 3;
      image.Pixels.push_back(colours > 0 ? image.Palette[n % colours]
                                         : 0xFF000000u | static_cast<std::uint32_t>(n * 0x0B0D11 % 0x1000000));
    }
  return image;
}

void ExpectSameImage(const BitmapImage& actual, const BitmapImage& expected) {
  EXPECT_EQ(actual.Width, expected.Width);
  EXPECT_EQ(actual.Height, expected.Height);
  EXPECT_EQ(actual.BitsPerPixel, expected.BitsPerPixel);
  EXPECT_EQ(actual.Palette, expected.Palette);
  EXPECT_EQ(actual.Pixels, expected.Pixels);
}

BitmapImage MustDecode(const Bytes& data) {
  BitmapImage image;
  std::string error;
  EXPECT_TRUE(DecodeBmp(data, image, error)) << error;
  return image;
}

// The sample the malformed cases start from: 5x3 at 4 bits per pixel with 16 colours.
constexpr std::size_t kInfo = 14;
constexpr std::size_t kSamplePixelOffset = 14 + 40 + 16 * 4;
Bytes Sample() { return EncodeBmp(PatternImage(4, 5, 3, 16)); }

TEST(Bmp, RoundTripsEveryDepth) {
  struct Case {
    int BitsPerPixel, Width, Height, Colours;
  };
  const Case cases[] = {
      {1, 1, 1, 2},   {1, 9, 3, 2},    {1, 33, 2, 1}, {4, 3, 5, 16}, {4, 24, 24, 16}, {4, 7, 2, 5},
      {8, 5, 2, 256}, {8, 17, 3, 200}, {24, 1, 1, 0}, {24, 5, 3, 0}, {24, 7, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.BitsPerPixel << " bpp, " << c.Width << "x" << c.Height << ", " << c.Colours
                                    << " colours");
    const BitmapImage image = PatternImage(c.BitsPerPixel, c.Width, c.Height, c.Colours);
    const Bytes file = EncodeBmp(image);
    const std::size_t stride = (static_cast<std::size_t>(c.Width) * c.BitsPerPixel + 31) / 32 * 4;
    EXPECT_EQ(file.size(), 14 + 40 + 4 * static_cast<std::size_t>(c.Colours) + stride * c.Height);
    ExpectSameImage(MustDecode(file), image);
  }
}

TEST(Bmp, EncodeWritesAStandardFileBottomRowFirst) {
  BitmapImage image;
  image.Width = 3;
  image.Height = 2;
  image.BitsPerPixel = 4;
  image.Palette = {0xFF000000, 0xFF800000, 0xFF00FF00};
  image.Pixels = {0xFF800000, 0xFF000000, 0xFF00FF00,   // top row: indexes 1 0 2
                  0xFF00FF00, 0xFF00FF00, 0xFF800000};  // bottom row: indexes 2 2 1
  const Bytes file = EncodeBmp(image);
  const Bytes expected = {
      'B',  'M',  74, 0, 0, 0, 0,    0, 0, 0,    66, 0, 0, 0,        // file header: size 74, pixels at 66
      40,   0,    0,  0, 3, 0, 0,    0, 2, 0,    0,  0, 1, 0, 4, 0,  // header size, 3x2, 1 plane, 4 bpp
      0,    0,    0,  0, 8, 0, 0,    0,                              // uncompressed, 8 bytes of pixels
      0,    0,    0,  0, 0, 0, 0,    0, 3, 0,    0,  0, 0, 0, 0, 0,  // no resolution, 3 colours used
      0,    0,    0,  0, 0, 0, 0x80, 0, 0, 0xFF, 0,  0,              // palette as blue, green, red, 0
      0x22, 0x10, 0,  0,                                             // bottom row, padded to 4 bytes
      0x10, 0x20, 0,  0,                                             // top row
  };
  EXPECT_EQ(file, expected);
}

TEST(Bmp, EncodeWritesAFullPaletteAsCountZero) {
  const Bytes file = EncodeBmp(PatternImage(4, 2, 2, 16));
  EXPECT_EQ(ReadU32(file, kInfo + 32), 0u);
}

TEST(Bmp, EncodeMatchesPixelsToThePaletteByColourAlone) {
  BitmapImage image;
  image.Width = 2;
  image.Height = 1;
  image.BitsPerPixel = 1;
  image.Palette = {0xFF000000, 0xFFFFFFFF};
  image.Pixels = {0x00FFFFFF, 0xFF000000};  // the alpha of a pixel plays no part
  const BitmapImage decoded = MustDecode(EncodeBmp(image));
  EXPECT_EQ(decoded.Pixels, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000}));
}

TEST(Bmp, DecodesTopDownRowsAndDataWithoutFileHeader) {
  const BitmapImage image = PatternImage(8, 6, 4, 20);
  const Bytes file = EncodeBmp(image);

  const Bytes resource(file.begin() + 14, file.end());
  ExpectSameImage(MustDecode(resource), image);

  // The same rows stored the other way round, with a negative height.
  Bytes topDown = file;
  const std::size_t offset = ReadU32(file, 10);
  const std::size_t stride = 8;
  for (std::size_t row = 0; row < 4; ++row)
    std::copy_n(file.begin() + offset + (3 - row) * stride, stride, topDown.begin() + offset + row * stride);
  PutU32(topDown, kInfo + 8, static_cast<std::uint32_t>(-4));
  ExpectSameImage(MustDecode(topDown), image);
}

TEST(Bmp, DecodesTheOldCoreHeader) {
  const Bytes data = {
      12,         0, 0, 0, 3, 0,    2, 0, 1, 0, 1, 0,  // header size 12, 3x2, 1 plane, 1 bpp
      0xFF,       0, 0, 0, 0, 0xFF,                    // palette as blue, green, red: blue, red
      0b01000000, 0, 0, 0,                             // bottom row: 0 1 0
      0b10100000, 0, 0, 0,                             // top row: 1 0 1
  };
  const BitmapImage image = MustDecode(data);
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.BitsPerPixel, 1);
  EXPECT_EQ(image.Palette, (std::vector<std::uint32_t>{0xFF0000FF, 0xFFFF0000}));
  EXPECT_EQ(image.Pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFFFF0000,  //
                                                      0xFF0000FF, 0xFFFF0000, 0xFF0000FF}));
}

TEST(Bmp, RefusesMalformedDataAndSaysWhy) {
  struct Case {
    const char* Name;
    std::function<void(Bytes&)> Break;
    const char* Error;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "ends inside the bitmap header"},
      {"file header cut", [](Bytes& b) { b.resize(10); }, "ends inside the file header"},
      {"bitmap header cut", [](Bytes& b) { b.resize(30); }, "ends inside the bitmap header (40 bytes needed, 16"},
      {"header size 20", [](Bytes& b) { PutU32(b, kInfo, 20); }, "unsupported BMP header size 20"},
      {"header size huge", [](Bytes& b) { PutU32(b, kInfo, 0xFFFFFFFF); }, "ends inside the bitmap header"},
      {"width 0", [](Bytes& b) { PutU32(b, kInfo + 4, 0); }, "BMP size 0x3 is outside"},
      {"width negative", [](Bytes& b) { PutU32(b, kInfo + 4, static_cast<std::uint32_t>(-5)); }, "size -5x3"},
      {"width too large", [](Bytes& b) { PutU32(b, kInfo + 4, 16385); }, "size 16385x3 is outside 1x1 to 16384x16384"},
      {"height 0", [](Bytes& b) { PutU32(b, kInfo + 8, 0); }, "size 5x0"},
      {"height most negative", [](Bytes& b) { PutU32(b, kInfo + 8, 0x80000000); }, "size 5x2147483648"},
      {"16 bpp", [](Bytes& b) { PutU16(b, kInfo + 14, 16); }, "unsupported BMP depth of 16 bits per pixel"},
      {"0 bpp", [](Bytes& b) { PutU16(b, kInfo + 14, 0); }, "depth of 0 bits"},
      {"run-length coded", [](Bytes& b) { PutU32(b, kInfo + 16, 2); }, "compression 2) is not supported"},
      {"17 colours", [](Bytes& b) { PutU32(b, kInfo + 32, 17); }, "palette of 17 colours is too large for 4 bits"},
      {"colour count huge", [](Bytes& b) { PutU32(b, kInfo + 32, 0xFFFFFFFF); }, "palette of 4294967295 colours"},
      {"palette cut", [](Bytes& b) { b.resize(14 + 40 + 30); }, "ends inside the palette of 16 colours"},
      {"pixel offset into palette", [](Bytes& b) { PutU32(b, 10, 60); }, "offset 60 points into the headers"},
      {"pixel offset past end", [](Bytes& b) { PutU32(b, 10, 100000); }, "offset 100000 lies past the end"},
      {"pixels cut", [](Bytes& b) { b.pop_back(); }, "pixel data needs 12 bytes, 11 present"},
      {"largest size, no pixels",
       [](Bytes& b) {
         PutU32(b, kInfo + 4, 16384);
         PutU32(b, kInfo + 8, 16384);
       },
       "pixel data needs 134217728 bytes, 12 present"},
      {"pixel beyond a short palette",
       [](Bytes& b) {
         PutU32(b, kInfo + 32, 2);
         PutU32(b, 10, 14 + 40 + 2 * 4);
         b.erase(b.begin() + 14 + 40 + 2 * 4, b.begin() + kSamplePixelOffset);
       },
       "uses colour"},
      {"24-bit colour table past end without file header",
       [](Bytes& b) {
         b.erase(b.begin(), b.begin() + 14);
         PutU16(b, 14, 24);
         PutU32(b, 32, 200);
       },
       "lies past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes data = Sample();
    c.Break(data);
    BitmapImage image;
    image.Width = 99;
    std::string error;
    EXPECT_FALSE(DecodeBmp(data, image, error));
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    EXPECT_EQ(image.Width, 99) << "a failed decode leaves the image alone";
  }
}

TEST(Bmp, EncodeRefusesImagesItCannotStore) {
  struct Case {
    const char* Name;
    std::function<void(BitmapImage&)> Break;
    const char* Error;
  };
  const Case cases[] = {
      {"colour not in palette", [](BitmapImage& i) { i.Pixels[7] = 0xFF123456; },
       "pixel (2, 1) has colour 123456, which is not in the palette"},
      {"16 bpp", [](BitmapImage& i) { i.BitsPerPixel = 16; }, "unsupported depth of 16"},
      {"no palette", [](BitmapImage& i) { i.Palette.clear(); }, "a palette of 0 colours does not suit 4 bits"},
      {"palette too large", [](BitmapImage& i) { i.Palette.resize(17, 0xFF000000); }, "palette of 17 colours"},
      {"pixel count", [](BitmapImage& i) { i.Pixels.pop_back(); }, "14 pixels for a 5x3 image"},
      {"empty", [](BitmapImage& i) { i.Width = 0; }, "size 0x3 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BitmapImage image = PatternImage(4, 5, 3, 16);
    c.Break(image);
    try {
      EncodeBmp(image);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
