// trovix_pixelart SOURCE.txt OUTPUT.bmp
// Turns a pixel-art source (see pixel_art.h) into a BMP file. The output is rewritten only when
// its bytes change, so regenerating leaves untouched pictures alone.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/bmp.h"
#include "platform/system/output_file.h"
#include "tools/pixelart/pixel_art.h"

namespace {

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Convert(const char* sourcePath, const char* outputPath) {
  const std::optional<std::string> source = ReadFile(sourcePath);
  if (!source) {
    std::fprintf(stderr, "%s: cannot be read\n", sourcePath);
    return 1;
  }
  BitmapImage image;
  std::string error;
  if (!ParsePixelArt(*source, image, error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bmp = EncodeBmp(image);
  const std::optional<std::string> existing = ReadFile(outputPath);
  if (existing && std::string(bmp.begin(), bmp.end()) == *existing) return 0;

  try {
    WriteOutputFile(outputPath, std::string(bmp.begin(), bmp.end()));
  } catch (const EOutputFile& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("wrote %s\n", outputPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trovix_pixelart SOURCE.txt OUTPUT.bmp\n");
    return 2;
  }
  try {
    return Convert(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
}
