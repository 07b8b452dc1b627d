// The cairo device context: whole-pixel rectangles and lines, the clip stack, images with a
// transparent colour at every depth the platform reads, and text through fontconfig.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/bmp.h"
#include "render/cairo_device.h"

namespace {

// Exercises a cairo surface by drawing on it and reading the pixels back. The shape, clip, image
// and copy tests reduce the surface to rows of '#' and '.' for one colour, so a failure prints as
// a small picture. Surfaces start white, and the tests count on that background wherever nothing
// was drawn. Text is judged by its extent and by which pixels changed, PNG output by decoding it
// again, and refusals by their exception or message.
constexpr std::uint32_t White = 0xFFFFFF, Red = 0xFF0000, Blue = 0x0000FF;

// Which pixels of a small surface have the colour, row by row as '#' and '.'.
std::vector<std::string> Mask(CairoDeviceContext& dc, std::uint32_t rgb) {
  std::vector<std::string> rows;
  for (int y = 0; y < dc.Height(); ++y) {
    std::string row;
    for (int x = 0; x < dc.Width(); ++x) row += dc.PixelAt(x, y) == rgb ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(CairoDevice, LinesLeaveOutTheirEndPointWhicheverWayTheyRun) {
  struct Case {
    int X1, Y1, X2, Y2;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {0, 1, 4, 1, {".....", "####.", ".....", "....."}}, {4, 1, 0, 1, {".....", ".####", ".....", "....."}},
      {2, 0, 2, 3, {"..#..", "..#..", "..#..", "....."}}, {2, 3, 2, 0, {".....", "..#..", "..#..", "..#.."}},
      {0, 0, 3, 3, {"#....", ".#...", "..#..", "....."}}, {1, 1, 1, 1, {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    // A fresh surface for each case, so that red from an earlier line cannot hide a missing pixel.
    CairoDeviceContext dc(5, 4);
    dc.Line(c.X1, c.Y1, c.X2, c.Y2, Red);
    EXPECT_EQ(Mask(dc, Red), c.Expected) << c.X1 << "," << c.Y1 << " -> " << c.X2 << "," << c.Y2;
  }
}

TEST(CairoDevice, PushedClipsIntersectAndPopBack) {
  CairoDeviceContext dc(6, 3);
  dc.PushClip(Rect(1, 0, 5, 3));
  dc.PushClip(Rect(3, 1, 9, 9));  // reaches outside the outer clip, which still holds
  // The two clips meet in x 3 to 4 and y 1 to 2, as right and bottom edges are exclusive; only
  // those four pixels turn red.
  dc.FillRect(Rect(0, 0, 6, 3), Red);
  dc.PopClip();
  dc.FillRect(Rect(0, 0, 6, 1), Blue);
  dc.PopClip();
  dc.PopClip();  // one too many: the surface stays the clip
  // Pixel (5,2) lies outside both pushed clips, so it turns blue only if the whole surface is the
  // clip again.
  dc.FillRect(Rect(5, 2, 6, 3), Blue);
  EXPECT_EQ(Mask(dc, Red), (std::vector<std::string>{"......", "...##.", "...##."}));
  EXPECT_EQ(Mask(dc, Blue), (std::vector<std::string>{".####.", "......", ".....#"}));
  EXPECT_EQ(dc.CurrentClip(), Rect(0, 0, 6, 3));
}

// A 3 by 2 picture whose bottom-left pixel (the glyph's transparent colour) is green.
BitmapImage Picture(int bitsPerPixel) {
  BitmapImage image;
  image.Width = 3;
  image.Height = 2;
  image.BitsPerPixel = bitsPerPixel;
  const std::uint32_t green = 0xFF00FF00, red = 0xFFFF0000;
  // Rows run from the top: red, green, red, then green, red, green, which puts green at the bottom
  // left.
  image.Pixels = {red, green, red, green, red, green};
  if (bitsPerPixel <= 8) image.Palette = {green, red};
  return image;
}

TEST(CairoDevice, DrawsImagesOfEveryDepthSkippingTheTransparentColour) {
  for (int bits : {1, 4, 8, 24}) {
    std::string error;
    BitmapImage decoded;
    // Drawing uses the decoded copy, so each depth passes through the encoder and decoder first.
    ASSERT_TRUE(DecodeBmp(EncodeBmp(Picture(bits)), decoded, error)) << bits << ": " << error;
    CairoDeviceContext dc(4, 3);
    dc.DrawImage(1, 1, decoded, true, 0x00FF00);
    EXPECT_EQ(Mask(dc, Red), (std::vector<std::string>{"....", ".#.#", "..#."})) << bits;
    // Skipped green pixels must leave the white background, not merely fail to be red.
    EXPECT_EQ(Mask(dc, White), (std::vector<std::string>{"####", "#.#.", "##.#"})) << bits;
    CairoDeviceContext opaque(4, 3);
    opaque.DrawImage(1, 1, decoded, false, 0x00FF00);
    EXPECT_EQ(Mask(opaque, 0x00FF00), (std::vector<std::string>{"....", "..#.", ".#.#"})) << bits;
  }
}

TEST(CairoDevice, TextStaysInItsClipAndAMissingFaceFallsBackToDejaVuSans) {
  DeviceContext::FontSpec missing{"No Such Face At All", 8};
  DeviceContext::FontSpec dejavu{"DejaVu Sans", 8};
  CairoDeviceContext dc(60, 20);
  EXPECT_EQ(dc.TextExtent("Orders", missing), dc.TextExtent("Orders", dejavu));
  TPoint extent = dc.TextExtent("Orders", dejavu);
  EXPECT_GT(extent.X, 20);
  EXPECT_GE(extent.Y, 11);
  dc.Text(2, 2, "WWWWWWWW", dejavu, 0x000000, Rect(0, 0, 20, 20));
  bool inside = false, outside = false;
  // Any pixel that is not white counts as text, so blended glyph edges are caught too; x = 20 is
  // already outside.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (dc.PixelAt(x, y) != White) (x < 20 ? inside : outside) = true;
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
}

TEST(CairoDevice, CopiesOverlappingPixelsWithoutSmearing) {
  struct Case {
    TRect Source;
    TPoint Target;
    std::vector<std::string> Expected;
  };
  // Red in the top-left 2 by 2; copies of it land where the target says.
  const Case cases[] = {
      {Rect(0, 0, 2, 3), {0, 1}, {"##...", "##...", "##...", "....."}},
      {Rect(0, 1, 2, 3), {0, 0}, {"##...", ".....", ".....", "....."}},
      {Rect(0, 0, 3, 2), {1, 0}, {"###..", "###..", ".....", "....."}},
      {Rect(0, 0, 2, 2), {4, 3}, {"##...", "##...", ".....", "....#"}},  // the rest falls off
  };
  for (const Case& c : cases) {
    CairoDeviceContext dc(5, 4);
    dc.FillRect(Rect(0, 0, 2, 2), Red);
    // In the first case rows 0 to 2 (red, red, white) move down one. Copying in place from the top
    // would overwrite row 2 with red before it was read, and row 3 would end red instead of white.
    dc.CopyPixels(c.Source, c.Target);
    EXPECT_EQ(Mask(dc, Red), c.Expected) << c.Target.X << "," << c.Target.Y;
  }
}

TEST(CairoDevice, RefusesAPictureLargerThanItsLimits) {
  for (auto [width, height] : {std::pair{32768, 1}, std::pair{1, 32768}, std::pair{16385, 16384}})
    EXPECT_THROW(CairoDeviceContext(width, height), std::length_error) << width << "x" << height;
  // One pixel less than the refused width is accepted, so 16385 by 16384 above is not refused for
  // its width.
  CairoDeviceContext wide(32767, 1);
  EXPECT_EQ(wide.Width(), 32767);
}

TEST(CairoDevice, WritesPngAndSaysWhyItCannot) {
  CairoDeviceContext dc(2, 2);
  std::string error;
  EXPECT_FALSE(dc.WritePng("/nonexistent-dir/x.png", error));
  EXPECT_EQ(error, "cannot write /nonexistent-dir/x.png: No such file or directory");
  // On Linux this device opens normally but fails on writing, so the error comes from a later
  // stage than the missing directory's.
  EXPECT_FALSE(dc.WritePng("/dev/full", error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

// The PNG bytes hold the surface's pixels exactly, at every deflate level.
TEST(CairoDevice, EncodedPngHoldsThePixels) {
  CairoDeviceContext dc(5, 3);
  // Three different channel values, so swapped colour channels would show.
  dc.FillRect(Rect(1, 0, 4, 2), 0x123456);
  dc.FillRect(Rect(0, 2, 5, 3), 0xFF0000);
  for (int level : {0, CairoDeviceContext::PngLevel, 9}) {
    const std::string png = dc.EncodePng(level);
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, picture, error)) << error;
    ASSERT_EQ(picture.Width, 5);
    ASSERT_EQ(picture.Height, 3);
    // Decoded pixels are row by row, five to a row, with alpha on top: 0x123456 at (1,0) is entry
    // 1 and reads 0xFF123456.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(picture.Argb[static_cast<std::size_t>(y) * 5 + x], 0xFF000000u | dc.PixelAt(x, y)) << x << "," << y;
  }
}

}  // namespace
