#include "tools/pixelart/pixel_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/bmp.h"

namespace {

namespace fs = std::filesystem;

// The folders whose pictures are drawn as pixel-art sources, relative to the source tree.
const char* const kPictureFolders[] = {"package/palette", "platform/designer/palette"};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == extension && entry.path().filename() != "CMakeLists.txt")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> AllSources() {
  std::vector<fs::path> sources;
  for (const char* folder : kPictureFolders)
    for (const fs::path& source : FilesEndingIn(fs::path(TROVIX_SOURCE_DIR) / folder, ".txt"))
      sources.push_back(source);
  return sources;
}

TEST(PixelArt, EveryCheckedInBitmapIsWhatItsSourceGives) {
  const std::vector<fs::path> sources = AllSources();
  ASSERT_FALSE(sources.empty());
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.string());
    BitmapImage image;
    std::string error;
    ASSERT_TRUE(ParsePixelArt(ReadText(source), image, error)) << error;
    EXPECT_TRUE(EncodeBmp(image) == ReadBytes(fs::path(source).replace_extension(".bmp")))
        << "the .bmp differs from its source; build the pixelart target and check the result in";
  }
  for (const char* folder : kPictureFolders)
    for (const fs::path& bitmap : FilesEndingIn(fs::path(TROVIX_SOURCE_DIR) / folder, ".bmp"))
      EXPECT_TRUE(fs::exists(fs::path(bitmap).replace_extension(".txt"))) << bitmap << " has no source";
}

// Palette pictures are 24 by 24 at 4 bits per pixel in the standard colours, on the light grey
// that a glyph takes as transparent from its bottom-left pixel.
TEST(PixelArt, PalettePicturesAre24By24In16ColoursOnLightGrey) {
  for (const fs::path& source : AllSources()) {
    const fs::path bitmap = fs::path(source).replace_extension(".bmp");
    SCOPED_TRACE(bitmap.string());
    BitmapImage image;
    std::string error;
    ASSERT_TRUE(DecodeBmp(ReadBytes(bitmap), image, error)) << error;
    EXPECT_EQ(image.Width, 24);
    EXPECT_EQ(image.Height, 24);
    EXPECT_EQ(image.BitsPerPixel, 4);
    EXPECT_TRUE(
        std::equal(image.Palette.begin(), image.Palette.end(), kStandardPalette16.begin(), kStandardPalette16.end()));
    EXPECT_EQ(image.PixelAt(0, 23), 0xFFC0C0C0);
  }
}

TEST(PixelArt, ParsesRowsOfHexDigitsIntoTheStandardColours) {
  BitmapImage image;
  std::string error;
  ASSERT_TRUE(ParsePixelArt("# 3x2 4bpp standard16\n# a comment\n0F7\r\na9c\n\n", image, error)) << error;
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.BitsPerPixel, 4);
  EXPECT_EQ(image.Palette, std::vector<std::uint32_t>(kStandardPalette16.begin(), kStandardPalette16.end()));
  EXPECT_EQ(image.Pixels,
            (std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF}));
}

TEST(PixelArt, RefusesMalformedSourcesAndSaysWhere) {
  struct Case {
    const char* Source;
    const char* Error;
  };
  const Case cases[] = {
      {"", "line 1: expected a header such as \"# 24x24 4bpp standard16\""},
      {"012\n", "line 1: expected a header"},
      {"# 3x2 4bpp vga16\n012\n012\n", "line 1: expected a header"},
      {"# 3x2 24bpp standard16\n012\n012\n", "line 1: 16 colours are stored at 4 or 8 bits per pixel, not 24"},
      {"# 0x2 4bpp standard16\n", "line 1: a picture must be 1x1 to 256x256 pixels"},
      {"# 3x2 4bpp standard16\n012\n01\n", "line 3: a row must have 3 pixels, this one has 2"},
      {"# 3x2 4bpp standard16\n012\n\n012\n", "line 3: a row must have 3 pixels, this one has 0"},
      {"# 3x2 4bpp standard16\n012\n0G2\n", "line 3: column 2: 'G' is not a colour (0-9, A-F)"},
      {"# 3x2 4bpp standard16\n012\n", "the picture has 1 rows, the header says 2"},
      {"# 3x1 4bpp standard16\n012\n# fine\n012\n", "line 4: more than 1 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    BitmapImage image;
    std::string error;
    EXPECT_FALSE(ParsePixelArt(c.Source, image, error));
    EXPECT_EQ(error.substr(0, std::string(c.Error).size()), c.Error);
  }
}

}  // namespace
