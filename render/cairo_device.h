#pragma once
// A device context that draws into a cairo image surface: what a canvas draws headless when a
// picture is wanted. Rectangles, lines and images land on whole pixels exactly as the system
// draws them; text goes through fontconfig, with DejaVu Sans where the named face is missing.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system/gdi.h"
#include "render/picture_data.h"

using cairo_surface_t = struct _cairo_surface;
using cairo_t = struct _cairo;

class CairoDeviceContext final : public DeviceContext {
 public:
  // The largest picture: cairo's limit on a side, and 2^28 pixels in all (1 GiB at four bytes each).
  static constexpr int MaxSide = 32767;
  static constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;
  // Throws std::length_error, giving the size and the limits, for a picture larger than they allow,
  // and std::bad_alloc when its pixels cannot be had.
  CairoDeviceContext(int width, int height);
  ~CairoDeviceContext() override;
  CairoDeviceContext(const CairoDeviceContext&) = delete;
  CairoDeviceContext& operator=(const CairoDeviceContext&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  void FillRect(const TRect& rect, std::uint32_t rgb) override;
  void Line(int x1, int y1, int x2, int y2, std::uint32_t rgb) override;
  void Text(int x, int y, const std::string& utf8, const FontSpec& font, std::uint32_t rgb, const TRect& clip) override;
  TPoint TextExtent(const std::string& utf8, const FontSpec& font) override;
  // Text drawn narrower than its face: every advance scaled by scale (at most 1), the height kept.
  void CondensedText(int x, int y, const std::string& utf8, const FontSpec& font, std::uint32_t rgb, const TRect& clip,
                     double scale);
  void DrawImage(int x, int y, const BitmapImage& image, bool transparent, std::uint32_t transparentRgb) override;
  // Draws a picture with alpha scaled into target (device coordinates), under the clip in force.
  void DrawPicture(const TRect& target, const DecodedPicture& picture);
  // A pushed clip is intersected with the one in force, so that a control can never draw
  // outside what its parents allow.
  void PushClip(const TRect& rect) override;
  void PopClip() override;
  TRect CurrentClip() const { return FClips.back(); }
  // One dot every step pixels across rect, on the points origin + (i * step, j * step): the
  // designer's grid, as one pattern fill rather than a fill per dot.
  void FillDots(const TRect& rect, TPoint origin, int step, std::uint32_t rgb);

  // Copies the pixels of source so that its top-left lands at target (the two may overlap); what
  // would come from or go to outside the surface is left out. Ignores the clip.
  void CopyPixels(const TRect& source, TPoint target);
  // The pixel at (x, y) as 0x00RRGGBB; 0 outside the surface.
  std::uint32_t PixelAt(int x, int y);
  // The surface as the bytes of a PNG file, deflated at the given zlib level (see PngLevel); empty
  // when it cannot be encoded.
  std::string EncodePng(int level = PngLevel) const;
  // Designer pictures are mostly flat areas: each row filtered by its left neighbour and a fast
  // deflate give files close to the smallest in a fraction of the time.
  static constexpr int PngLevel = 2;
  // Writes the surface as a PNG file, whole or not at all; false when it cannot, with a message that
  // names the file and the reason.
  bool WritePng(const std::string& path, std::string& error);
  cairo_surface_t* Surface() const { return FSurface; }

 private:
  void SetColor(std::uint32_t rgb);
  // Fills a rectangle in device coordinates under the clip in force.
  void Fill(int left, int top, int right, int bottom);

  int FWidth;
  int FHeight;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCairo = nullptr;
  std::vector<TRect> FClips;  // the bottom entry is the whole surface
  std::uint32_t FColor = 0;   // of the fills, 0x00RRGGBB
  using ExtentKey = std::tuple<std::string, int, bool, bool, std::string>;
  std::map<ExtentKey, TPoint> FExtents;
};

// The image as the bytes of a PNG file with an alpha channel, in which the pixels of the transparent
// colour (0x00RRGGBB) are clear and every other pixel is opaque: a picture that is drawn
// transparently, shown on whatever face lies under it. Empty when it cannot be encoded.
std::string EncodeTransparentPng(const BitmapImage& image, std::uint32_t transparentRgb);

// Releases what cairo and fontconfig keep for the process (font caches, the configuration), so
// that a leak checker sees a clean exit. Call it once, after every cairo device is gone.
void ReleaseRenderingState();
