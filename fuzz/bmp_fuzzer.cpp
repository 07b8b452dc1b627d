// The BMP decoder on arbitrary bytes, directly and as a bitmap resource of a module. A picture it
// accepts is whole (one pixel per cell, palette within its depth) and survives encoding and
// decoding unchanged; a bitmap loaded from the resource holds the same picture. Refusals come as
// false with a reason, or as no bitmap; nothing throws.

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/system/bmp.h"
#include "platform/system/gdi.h"
#include "platform/system/modules.h"

namespace {

bool SameImage(const BitmapImage& a, const BitmapImage& b) {
  return a.Width == b.Width && a.Height == b.Height && a.BitsPerPixel == b.BitsPerPixel && a.Palette == b.Palette &&
         a.Pixels == b.Pixels;
}

HINSTANCE FuzzModule() {
  static const HINSTANCE module = LoadModule("fuzz_bitmaps");
  return module;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  try {
    BitmapImage image;
    std::string error;
    const bool decoded = DecodeBmp(bytes, image, error);
    FuzzCheck(decoded == error.empty(), "DecodeBmp gives a reason exactly when it refuses");
    if (decoded) {
      FuzzCheck(image.Width > 0 && image.Height > 0, "a decoded picture has a size");
      FuzzCheck(image.Pixels.size() == static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height),
                "a decoded picture has one pixel per cell");
      FuzzCheck(image.BitsPerPixel > 8 ? image.Palette.empty()
                                       : !image.Palette.empty() && image.Palette.size() <= (1u << image.BitsPerPixel),
                "a decoded palette fits the depth");
      BitmapImage again;
      std::string againError;
      FuzzCheck(DecodeBmp(EncodeBmp(image), again, againError), "an encoded picture decodes");
      FuzzCheck(SameImage(again, image), "encoding and decoding keeps the picture");
    }

    const int liveBefore = LiveGdiObjectCount();
    AddResource(FuzzModule(), ResourceType::Bitmap, "FUZZ", bytes);
    HBITMAP bitmap = LoadBitmapA(FuzzModule(), "fuzz");
    FuzzCheck((bitmap != 0) == decoded, "LoadBitmapA makes a bitmap exactly when the data decodes");
    if (bitmap) {
      const BitmapImage* loaded = GetBitmapImage(bitmap);
      FuzzCheck(loaded && SameImage(*loaded, image), "the loaded bitmap holds the decoded picture");
      FuzzCheck(DeleteObject(bitmap) != 0, "the loaded bitmap is live until deleted");
    }
    FuzzCheck(LiveGdiObjectCount() == liveBefore, "loading a bitmap leaves no GDI object behind");
  } catch (const std::exception& e) {
    FuzzUnexpected("the BMP decoder", e.what());
  }
  return 0;
}
