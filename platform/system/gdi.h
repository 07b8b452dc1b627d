#pragma once
// GDI objects of the simulated system: bitmaps with handles, and the drawing surface
// (device context) through which canvases draw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

// Pixels of a bitmap, top row first, each 0xAARRGGBB. BitsPerPixel is the depth the image was
// stored with (1, 4, 8 or 24); Palette holds its colour table, empty for 24 bits.
struct BitmapImage {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 24;
  std::vector<std::uint32_t> Palette;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t PixelAt(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Makes a new bitmap object that holds the image; the caller owns the handle.
HBITMAP CreateBitmapFromImage(BitmapImage image);
// Makes a new bitmap object, with a handle of its own, on pixels that other bitmaps may share
// (a picture decoded once): the pixels of a bitmap never change, and live while one holds them.
HBITMAP CreateSharedBitmap(std::shared_ptr<const BitmapImage> image);
// The image of a live bitmap, or nullptr for a deleted or unknown handle.
const BitmapImage* GetBitmapImage(HBITMAP bitmap);
// Deletes a GDI object. False, and nothing happens, for a handle that is not live.
BOOL DeleteObject(HGDIOBJ object);
// The number of live GDI objects, so that tests can see a leak.
int LiveGdiObjectCount();

// Where a canvas draws. Coordinates are the device's own; the canvas keeps origin and clip.
// A device that records nothing (headless without a picture) implements every call as a no-op.
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;
  virtual void FillRect(const TRect& rect, std::uint32_t rgb) = 0;
  // A one-pixel line from (x1, y1) up to, not including, (x2, y2), as the system draws lines.
  virtual void Line(int x1, int y1, int x2, int y2, std::uint32_t rgb) = 0;
  struct FontSpec {
    std::string Name;
    int Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
  };
  // Text with its top-left at (x, y), clipped to clip.
  virtual void Text(int x, int y, const std::string& utf8, const FontSpec& font, std::uint32_t rgb,
                    const TRect& clip) = 0;
  virtual TPoint TextExtent(const std::string& utf8, const FontSpec& font) = 0;
  // Draws the image with its top-left at (x, y); a transparent colour (0x00RRGGBB) is skipped.
  virtual void DrawImage(int x, int y, const BitmapImage& image, bool transparent, std::uint32_t transparentRgb) = 0;
  virtual void PushClip(const TRect& rect) = 0;
  virtual void PopClip() = 0;
};
using HDC = DeviceContext*;

// Draws a 3D edge of the given kind along the given sides with the system's button colours.
BOOL DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags);
