#include "platform/system/gdi.h"

#include <array>
#include <map>

#include "platform/system/platform_context.h"

namespace {
struct GdiTable {
  std::map<HGDIOBJ, std::shared_ptr<const BitmapImage>> Bitmaps;
};
GdiTable& Gdi() { return PlatformContext::Current().Get<GdiTable>(); }

// Handle values are never reused, not even by the table of a new platform context.
HGDIOBJ NextGdiHandle() {
  static HGDIOBJ next = 0x1000;
  return next++;
}

constexpr std::uint32_t RGBValue(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// The classic system colour scheme, by system colour index.
constexpr std::array<std::uint32_t, 25> SystemColors = {
    RGBValue(192, 192, 192), RGBValue(0, 128, 128),   RGBValue(0, 0, 128),     RGBValue(128, 128, 128),
    RGBValue(192, 192, 192), RGBValue(255, 255, 255), RGBValue(0, 0, 0),       RGBValue(0, 0, 0),
    RGBValue(0, 0, 0),       RGBValue(255, 255, 255), RGBValue(192, 192, 192), RGBValue(192, 192, 192),
    RGBValue(128, 128, 128), RGBValue(0, 0, 128),     RGBValue(255, 255, 255), RGBValue(192, 192, 192),
    RGBValue(128, 128, 128), RGBValue(128, 128, 128), RGBValue(0, 0, 0),       RGBValue(192, 192, 192),
    RGBValue(255, 255, 255), RGBValue(0, 0, 0),       RGBValue(192, 192, 192), RGBValue(0, 0, 0),
    RGBValue(255, 255, 225)};
}  // namespace

std::uint32_t ColorToRGB(TColor color) {
  if (color & SystemColorBit) {
    auto index = static_cast<std::size_t>(color & 0xFF);
    return index < SystemColors.size() ? SystemColors[index] : 0;
  }
  auto c = static_cast<std::uint32_t>(color);
  // TColor keeps blue in the high byte; drawing wants red there.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

HBITMAP CreateBitmapFromImage(BitmapImage image) {
  return CreateSharedBitmap(std::make_shared<const BitmapImage>(std::move(image)));
}

HBITMAP CreateSharedBitmap(std::shared_ptr<const BitmapImage> image) {
  GdiTable& gdi = Gdi();
  HBITMAP handle = NextGdiHandle();
  gdi.Bitmaps.emplace(handle, std::move(image));
  return handle;
}

const BitmapImage* GetBitmapImage(HBITMAP bitmap) {
  auto& bitmaps = Gdi().Bitmaps;
  auto it = bitmaps.find(bitmap);
  return it == bitmaps.end() ? nullptr : it->second.get();
}

BOOL DeleteObject(HGDIOBJ object) { return Gdi().Bitmaps.erase(object) ? TRUE : FALSE; }

int LiveGdiObjectCount() { return static_cast<int>(Gdi().Bitmaps.size()); }

BOOL DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags) {
  TRect r = rect;
  // Outer edge first, then the inner one a pixel further in.
  struct Ring {
    UINT Raised, Sunken;
    TColor RaisedLight, RaisedDark, SunkenLight, SunkenDark;
  };
  const Ring rings[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, clBtnHighlight, clBtnShadow, cl3DLight, cl3DDkShadow},
  };
  for (const Ring& ring : rings) {
    bool raised = edge & ring.Raised;
    bool sunken = edge & ring.Sunken;
    if (!raised && !sunken) continue;
    std::uint32_t topLeft = ColorToRGB(raised ? ring.RaisedLight : ring.SunkenDark);
    std::uint32_t bottomRight = ColorToRGB(raised ? ring.RaisedDark : ring.SunkenLight);
    if (dc) {
      if (flags & BF_BOTTOM) dc->Line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1, bottomRight);
      if (flags & BF_RIGHT) dc->Line(r.Right - 1, r.Top, r.Right - 1, r.Bottom, bottomRight);
      if (flags & BF_TOP) dc->Line(r.Left, r.Top, r.Right, r.Top, topLeft);
      if (flags & BF_LEFT) dc->Line(r.Left, r.Top, r.Left, r.Bottom, topLeft);
    }
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
  }
  if (flags & BF_ADJUST) rect = r;
  return TRUE;
}
