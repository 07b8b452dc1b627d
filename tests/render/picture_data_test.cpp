// Pictures of form files decoded by kind (PNG, JPEG, GIF, BMP, icons), with or without the class
// name and size in front that picture properties store; damaged ones refused with a reason.

#include <gtest/gtest.h>

#include <string>

#include "render/image_list.h"
#include "render/picture_data.h"
#include "tests/render/picture_fixtures.h"

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PictureData, EachKindDecodesToItsPixels) {
  const struct {
    const char* Kind;
    std::string Bytes;
    int Width, Height;
    std::uint32_t TopLeft, BottomRight;
  } cases[] = {
      {"PNG", PngFixture(3, 2, Red), 3, 2, Red, Red},
      {"PNG with alpha", PngFixture(1, 1, 0x00000000u), 1, 1, 0, 0},
      {"JPEG", JpegFixture(8, 8, 0xFF0000), 8, 8, 0, 0},  // colours checked loosely below
      {"GIF", Gif1x1, 1, 1, Red, Red},
      {"BMP", BmpFixture(2, 3, 0xFF0000), 2, 3, Red, Red},
      {"icon, 24 bits and mask", IcoFixture(24), 2, 2, 0, Red},
      {"icon, 32 bits and alpha", IcoFixture(32), 2, 2, 0, Red},
      {"icon holding a PNG", IcoFixture(32, PngFixture(2, 2, Red)), 2, 2, Red, Red},
  };
  for (const auto& c : cases) {
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(DecodeImage(Bytes(c.Bytes), picture, error)) << c.Kind << ": " << error;
    EXPECT_EQ(picture.Width, c.Width) << c.Kind;
    EXPECT_EQ(picture.Height, c.Height) << c.Kind;
    if (std::string(c.Kind) == "JPEG") {
      const std::uint32_t p = picture.Argb.front();
      EXPECT_EQ(p >> 24, 0xFFu);
      EXPECT_GT((p >> 16) & 0xFF, 0xF0u);
      EXPECT_LT((p >> 8) & 0xFF, 0x10u);
      continue;
    }
    EXPECT_EQ(picture.Argb.front(), c.TopLeft) << c.Kind;
    EXPECT_EQ(picture.Argb.back(), c.BottomRight) << c.Kind;
  }
}

// What picture properties hold: the graphic's class name, and for bitmaps the size, in front.
TEST(PictureData, PropertyValuesLoseTheirClassNameAndSize) {
  const std::string png = PngFixture(2, 2, Red), bmp = BmpFixture(2, 2, 0xFF0000);
  std::string sized;
  Put32(sized, static_cast<std::uint32_t>(bmp.size()));
  sized += bmp;
  const std::string values[] = {
      "\x09TPngImage" + png,
      "\x07TBitmap" + sized,
      sized,
      "\x17TPortableNetworkGraphic" +
          [&] {
            std::string s;
            Put32(s, static_cast<std::uint32_t>(png.size()));
            return s + png;
          }(),
  };
  for (const std::string& value : values) {
    DecodedPicture picture;
    std::string error;
    EXPECT_TRUE(DecodePictureData(value, picture, error)) << error;
    EXPECT_EQ(picture.Width, 2);
  }
}

TEST(PictureData, DamagedPicturesAreRefusedWithAReason) {
  const std::string png = PngFixture(4, 4, Red), jpeg = JpegFixture(8, 8, 0xFF0000);
  std::string huge = IcoFixture(24);
  huge[22 + 4] = '\x00';  // the bitmap's width: 0
  const std::string cases[] = {
      png.substr(0, png.size() / 2),
      jpeg.substr(0, 40),
      Gif1x1.substr(0, 20),
      IcoFixture(24).substr(0, 30),
      huge,
      "\x09TPngImage",
      "\x09TPngImage" + std::string("not a picture at all"),
  };
  for (const std::string& bytes : cases) {
    DecodedPicture picture;
    std::string error;
    EXPECT_FALSE(DecodePictureData(bytes, picture, error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
}

// An image list in the system's own format: its images cut from the bitmap four to a row, the
// mask clearing what it marks, the rest opaque; a header with nothing after it is refused.
TEST(PictureData, WindowsImageListsGiveTheirImagesWithTheirMask) {
  const std::string list = WindowsImageListFixture();
  std::vector<DecodedPicture> images;
  std::string error;
  ASSERT_TRUE(DecodeImageList(list, images, error)) << error;
  ASSERT_EQ(images.size(), 2u);
  for (const DecodedPicture& image : images) {
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
  }
  EXPECT_EQ(images[0].Argb[0], 0u);  // top-left, masked
  EXPECT_EQ(images[0].Argb[1], Red);
  EXPECT_EQ(images[0].Argb[3], Red);
  EXPECT_EQ(images[1].Argb[0], 0xFF0000FFu);
  EXPECT_FALSE(DecodeImageList(list.substr(0, 30), images, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
