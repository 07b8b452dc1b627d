#include "render/cairo_device.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/system/output_file.h"
#include "render/rect_ops.h"

using rects::Intersect;
using rects::IsEmpty;

namespace {

constexpr const char* FallbackFamily = "DejaVu Sans";

// Font faces by family, weight and slant, made once. Whether fontconfig really has a family is
// asked once per name: its own best match for an unknown name is whatever it likes, while the
// platform's fallback for a face it lacks is DejaVu Sans.
class FontFaces {
 public:
  static FontFaces& Instance() {
    static FontFaces faces;
    return faces;
  }
  cairo_font_face_t* Face(const std::string& name, bool bold, bool italic) {
    auto key = std::make_tuple(name, bold, italic);
    auto it = FFaces.find(key);
    if (it != FFaces.end()) return it->second;
    std::string family = Family(name);
    cairo_font_face_t* face =
        cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    FFaces.emplace(key, face);
    return face;
  }
  void Release() {
    for (auto& [key, face] : FFaces) cairo_font_face_destroy(face);
    FFaces.clear();
    FKnown.clear();
    for (auto& [family, set] : FCharSets)
      if (set) FcCharSetDestroy(set);
    FCharSets.clear();
    FFallbacks.clear();
  }
  // The family a face of this name is drawn in.
  std::string Family(const std::string& name) { return HasFamily(name) ? name : FallbackFamily; }
  // Whether the family's font has a glyph for the character.
  bool Covers(const std::string& family, FcChar32 c) {
    auto it = FCharSets.find(family);
    if (it == FCharSets.end()) it = FCharSets.emplace(family, MatchCharSet(family)).first;
    return it->second && FcCharSetHasChar(it->second, c);
  }
  // The family fontconfig offers for a character the face lacks (empty when none has it).
  const std::string& FallbackFor(FcChar32 c) {
    auto it = FFallbacks.find(c);
    if (it != FFallbacks.end()) return it->second;
    std::string family;
    if (FcInit()) {
      FcPattern* pattern = FcPatternCreate();
      FcCharSet* set = FcCharSetCreate();
      FcCharSetAddChar(set, c);
      FcPatternAddCharSet(pattern, FC_CHARSET, set);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcCharSet* has = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c) &&
            FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
          family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
      }
      FcCharSetDestroy(set);
      FcPatternDestroy(pattern);
    }
    return FFallbacks.emplace(c, family).first->second;
  }

 private:
  FcCharSet* MatchCharSet(const std::string& family) {
    if (!FcInit()) return nullptr;
    FcCharSet* copy = nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcCharSet* set = nullptr;
      if (FcPatternGetCharSet(match, FC_CHARSET, 0, &set) == FcResultMatch) copy = FcCharSetCopy(set);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return copy;
  }

  bool HasFamily(const std::string& name) {
    if (name.empty()) return false;
    auto it = FKnown.find(name);
    if (it != FKnown.end()) return it->second;
    bool found = false;
    if (FcInit()) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
      if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) {
          FcChar8* family = nullptr;
          for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
            if (strcasecmp(reinterpret_cast<const char*>(family), name.c_str()) == 0) found = true;
          FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
      }
    }
    FKnown.emplace(name, found);
    return found;
  }
  std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> FFaces;
  std::map<std::string, bool> FKnown;
  std::map<std::string, FcCharSet*> FCharSets;
  std::map<FcChar32, std::string> FFallbacks;
};

// Pixels at 96 per inch, the platform's screen.
double PixelSize(const DeviceContext::FontSpec& font) {
  int points = font.Size > 0 ? font.Size : 8;
  return std::round(points * 96.0 / 72.0);
}

void SelectFont(cairo_t* cr, const DeviceContext::FontSpec& font) {
  cairo_set_font_face(cr, FontFaces::Instance().Face(font.Name, font.Bold, font.Italic));
  cairo_set_font_size(cr, PixelSize(font));
}

// A piece of text drawn in one face.
struct TextRun {
  std::string Text;
  std::string Family;  // empty: the font's own face
};

// The next code point of UTF-8 text (a malformed byte counts as itself).
FcChar32 NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + length > s.size()) length = 1;
  FcChar32 c = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  return c;
}

// Text split where the font's face lacks characters that another family has, as fontconfig
// offers them: Chinese captions in a Latin face. Plain ASCII is one run, asked nothing.
std::vector<TextRun> Runs(const std::string& utf8, const DeviceContext::FontSpec& font) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return {{utf8, {}}};
  FontFaces& faces = FontFaces::Instance();
  const std::string own = faces.Family(font.Name);
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const FcChar32 c = NextCodePoint(utf8, i);
    std::string family;
    if (c >= 0x80 && !faces.Covers(own, c)) family = faces.FallbackFor(c);
    if (runs.empty() || runs.back().Family != family) runs.push_back({{}, family});
    runs.back().Text.append(utf8, start, i - start);
  }
  return runs;
}

void SelectRunFont(cairo_t* cr, const DeviceContext::FontSpec& font, const TextRun& run) {
  if (run.Family.empty()) {
    SelectFont(cr, font);
    return;
  }
  cairo_set_font_face(cr, FontFaces::Instance().Face(run.Family, font.Bold, font.Italic));
  cairo_set_font_size(cr, PixelSize(font));
}

}  // namespace

CairoDeviceContext::CairoDeviceContext(int width, int height)
    : FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {
  if (FWidth > MaxSide || FHeight > MaxSide || std::int64_t{FWidth} * FHeight > MaxPixels)
    throw std::length_error("a picture of " + std::to_string(FWidth) + "x" + std::to_string(FHeight) +
                            " pixels is too large: at most " + std::to_string(MaxSide) + " pixels a side and " +
                            std::to_string(MaxPixels) + " in all");
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, FWidth, FHeight);
  FCairo = cairo_create(FSurface);
  if (cairo_status(FCairo) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(FCairo);
    cairo_surface_destroy(FSurface);
    throw std::bad_alloc();
  }
  cairo_set_antialias(FCairo, CAIRO_ANTIALIAS_NONE);
  // Whole-pixel advances and hinted outlines keep text measurements integers, as the platform's are.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(FCairo, options);
  cairo_font_options_destroy(options);
  FClips.push_back(Rect(0, 0, FWidth, FHeight));
  FillRect(Rect(0, 0, FWidth, FHeight), 0xFFFFFF);
}

CairoDeviceContext::~CairoDeviceContext() {
  cairo_destroy(FCairo);
  cairo_surface_destroy(FSurface);
}

void CairoDeviceContext::SetColor(std::uint32_t rgb) {
  FColor = rgb & 0xFFFFFF;
  cairo_set_source_rgb(FCairo, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Rectangles land on whole pixels in one opaque colour. Small ones (the many one-pixel lines of
// edges) are written into the surface's pixels directly, far cheaper than a cairo path; large
// ones go to cairo, whose fills are vectorised.
void CairoDeviceContext::Fill(int left, int top, int right, int bottom) {
  TRect r = Intersect(Rect(left, top, right, bottom), FClips.back());
  if (IsEmpty(r)) return;
  if (static_cast<std::int64_t>(r.Width()) * r.Height() >= 1024) {
    cairo_set_source_rgb(FCairo, ((FColor >> 16) & 0xFF) / 255.0, ((FColor >> 8) & 0xFF) / 255.0,
                         (FColor & 0xFF) / 255.0);
    cairo_rectangle(FCairo, r.Left, r.Top, r.Width(), r.Height());
    cairo_fill(FCairo);
    return;
  }
  cairo_surface_flush(FSurface);
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  const std::uint32_t pixel = 0xFF000000u | FColor;
  for (int row = r.Top; row < r.Bottom; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    std::fill(line + r.Left, line + r.Right, pixel);
  }
  cairo_surface_mark_dirty_rectangle(FSurface, r.Left, r.Top, r.Width(), r.Height());
}

void CairoDeviceContext::FillRect(const TRect& rect, std::uint32_t rgb) {
  FColor = rgb & 0xFFFFFF;
  Fill(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void CairoDeviceContext::Line(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
  FColor = rgb & 0xFFFFFF;
  if (y1 == y2) {
    // The end point is not drawn, whichever way the line runs.
    if (x2 > x1) Fill(x1, y1, x2, AddInt(y1, 1));
    else if (x2 < x1) Fill(AddInt(x2, 1), y1, AddInt(x1, 1), AddInt(y1, 1));
    return;
  }
  if (x1 == x2) {
    if (y2 > y1) Fill(x1, y1, AddInt(x1, 1), y2);
    else Fill(x1, AddInt(y2, 1), AddInt(x1, 1), AddInt(y1, 1));
    return;
  }
  // A line longer than a picture's side is first cut to what the clip can show, so that it takes
  // no more steps than a picture has pixels (and none beyond the 32-bit range).
  if (std::max(std::abs(std::int64_t{x2} - x1), std::abs(std::int64_t{y2} - y1)) > MaxSide) {
    const TRect& clip = FClips.back();
    double t0 = 0, t1 = 1;
    const double px = x1, py = y1, dx = double(x2) - x1, dy = double(y2) - y1;
    // Liang-Barsky: the part of the segment within the clip, one pixel wider on each side.
    for (auto [p, q] : {std::pair{-dx, px - (clip.Left - 1)}, std::pair{dx, (clip.Right + 1) - px},
                        std::pair{-dy, py - (clip.Top - 1)}, std::pair{dy, (clip.Bottom + 1) - py}}) {
      if (p == 0) {
        if (q < 0) return;
        continue;
      }
      const double t = q / p;
      if (p < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return;
    }
    x2 = static_cast<int>(std::lround(px + t1 * dx));
    y2 = static_cast<int>(std::lround(py + t1 * dy));
    x1 = static_cast<int>(std::lround(px + t0 * dx));
    y1 = static_cast<int>(std::lround(py + t0 * dy));
  }
  // Bresenham, every pixel but the last.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    Fill(x, y, x + 1, y + 1);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void CairoDeviceContext::Text(int x, int y, const std::string& utf8, const FontSpec& font, std::uint32_t rgb,
                              const TRect& clip) {
  CondensedText(x, y, utf8, font, rgb, clip, 1.0);
}

void CairoDeviceContext::CondensedText(int x, int y, const std::string& utf8, const FontSpec& font, std::uint32_t rgb,
                                       const TRect& clip, double scale) {
  if (utf8.empty()) return;
  TRect r = Intersect(clip, FClips.back());
  if (IsEmpty(r)) return;
  scale = std::clamp(scale, 0.1, 1.0);
  // Text wholly outside the clip (a button's caption below the strip a slide step paints) costs
  // only its measure, which is remembered.
  TPoint extent = TextExtent(utf8, font);
  if (IsEmpty(Intersect(r, Rect(x - 2, y - 2, x + extent.X + 2, y + extent.Y + 2)))) return;
  cairo_save(FCairo);
  cairo_rectangle(FCairo, r.Left, r.Top, r.Width(), r.Height());
  cairo_clip(FCairo);
  SelectFont(FCairo, font);
  if (scale < 1.0) {
    // Advances rounded to whole pixels would undo a small narrowing: the text is laid out
    // unrounded, and scaled so that it takes the part of its usual width asked for.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(FCairo, options);
    cairo_font_options_destroy(options);
    double natural = 0;
    for (const TextRun& run : Runs(utf8, font)) {
      SelectRunFont(FCairo, font, run);
      cairo_text_extents_t te{};
      cairo_text_extents(FCairo, run.Text.c_str(), &te);
      natural += te.x_advance;
    }
    if (natural > 0) scale = std::min(1.0, extent.X * scale / natural);
    cairo_translate(FCairo, x, 0);
    cairo_scale(FCairo, scale, 1.0);
    cairo_translate(FCairo, -x, 0);
    SelectFont(FCairo, font);
  }
  SetColor(rgb);
  cairo_font_extents_t fe;
  cairo_font_extents(FCairo, &fe);
  double baseline = y + std::round(fe.ascent);
  double pen = x;
  for (const TextRun& run : Runs(utf8, font)) {
    SelectRunFont(FCairo, font, run);
    cairo_move_to(FCairo, pen, baseline);
    cairo_show_text(FCairo, run.Text.c_str());
    cairo_text_extents_t te;
    cairo_text_extents(FCairo, run.Text.c_str(), &te);
    pen += scale < 1.0 ? te.x_advance : std::round(te.x_advance);
  }
  if (font.Underline || font.StrikeOut) {
    cairo_identity_matrix(FCairo);
    int width = static_cast<int>(std::lround((pen - x) * scale));
    int base = static_cast<int>(baseline);
    if (font.Underline) Fill(x, base + 1, x + width, base + 2);
    if (font.StrikeOut) {
      int mid = base - static_cast<int>(std::lround(fe.ascent / 3));
      Fill(x, mid, x + width, mid + 1);
    }
  }
  cairo_restore(FCairo);
}

TPoint CairoDeviceContext::TextExtent(const std::string& utf8, const FontSpec& font) {
  // Buttons measure their captions at every paint; the answer depends on nothing else.
  ExtentKey key{font.Name, font.Size, font.Bold, font.Italic, utf8};
  if (auto it = FExtents.find(key); it != FExtents.end()) return it->second;
  cairo_save(FCairo);
  SelectFont(FCairo, font);
  cairo_font_extents_t fe;
  cairo_font_extents(FCairo, &fe);
  double advance = 0;
  for (const TextRun& run : Runs(utf8, font)) {
    if (run.Text.empty()) continue;
    SelectRunFont(FCairo, font, run);
    cairo_text_extents_t te{};
    cairo_text_extents(FCairo, run.Text.c_str(), &te);
    advance += std::round(te.x_advance);
  }
  cairo_restore(FCairo);
  TPoint extent{static_cast<int>(advance), static_cast<int>(std::lround(fe.ascent) + std::lround(fe.descent))};
  if (FExtents.size() >= 4096) FExtents.clear();
  FExtents.emplace(std::move(key), extent);
  return extent;
}

// Images and the dot grid are written straight into the surface's pixels: they are opaque or
// fully clear, so nothing is blended, and a slide repaints many small glyphs.
void CairoDeviceContext::DrawImage(int x, int y, const BitmapImage& image, bool transparent,
                                   std::uint32_t transparentRgb) {
  if (image.Width <= 0 || image.Height <= 0) return;
  if (image.Pixels.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) return;
  TRect r = Intersect(Bounds(x, y, image.Width, image.Height), FClips.back());
  if (IsEmpty(r)) return;
  cairo_surface_flush(FSurface);
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  const std::uint32_t key = transparentRgb & 0xFFFFFF;
  for (int row = r.Top; row < r.Bottom; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    const std::uint32_t* source = &image.Pixels[static_cast<std::size_t>(row - y) * image.Width];
    for (int col = r.Left; col < r.Right; ++col) {
      std::uint32_t rgb = source[col - x] & 0xFFFFFF;
      if (!transparent || rgb != key) line[col] = 0xFF000000u | rgb;
    }
  }
  cairo_surface_mark_dirty_rectangle(FSurface, r.Left, r.Top, r.Width(), r.Height());
}

void CairoDeviceContext::DrawPicture(const TRect& target, const DecodedPicture& picture) {
  if (picture.Width <= 0 || picture.Height <= 0 || IsEmpty(target)) return;
  if (picture.Argb.size() < static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height)) return;
  const TRect clip = Intersect(target, FClips.back());
  if (IsEmpty(clip)) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.Width, picture.Height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  // Cairo wants its alpha premultiplied.
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < picture.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint32_t* from = &picture.Argb[static_cast<std::size_t>(y) * picture.Width];
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint32_t p = from[x], a = p >> 24;
      if (a == 255 || a == 0) {
        row[x] = a ? p : 0;
        continue;
      }
      const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_save(FCairo);
  cairo_rectangle(FCairo, clip.Left, clip.Top, clip.Width(), clip.Height());
  cairo_clip(FCairo);
  cairo_translate(FCairo, target.Left, target.Top);
  cairo_scale(FCairo, static_cast<double>(target.Width()) / picture.Width,
              static_cast<double>(target.Height()) / picture.Height);
  cairo_set_source_surface(FCairo, image, 0, 0);
  const bool natural = target.Width() == picture.Width && target.Height() == picture.Height;
  cairo_pattern_set_filter(cairo_get_source(FCairo), natural ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // The edge pixels stay whole when scaled: nothing from outside the picture blends into them.
  cairo_pattern_set_extend(cairo_get_source(FCairo), CAIRO_EXTEND_PAD);
  cairo_paint(FCairo);
  cairo_restore(FCairo);
  cairo_surface_destroy(image);
}

void CairoDeviceContext::FillDots(const TRect& rect, TPoint origin, int step, std::uint32_t rgb) {
  if (step < 1) return;
  TRect r = Intersect(rect, FClips.back());
  if (IsEmpty(r)) return;
  cairo_surface_flush(FSurface);
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  auto first = [step](int from, int base) {
    int offset = (from - base) % step;
    if (offset < 0) offset += step;
    return offset == 0 ? from : from + step - offset;
  };
  const std::uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
  for (int row = first(r.Top, origin.Y); row < r.Bottom; row += step) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int col = first(r.Left, origin.X); col < r.Right; col += step) line[col] = pixel;
  }
  cairo_surface_mark_dirty_rectangle(FSurface, r.Left, r.Top, r.Width(), r.Height());
}

void CairoDeviceContext::PushClip(const TRect& rect) { FClips.push_back(Intersect(rect, FClips.back())); }

void CairoDeviceContext::PopClip() {
  // The surface's own bounds stay, whatever an unbalanced caller does.
  if (FClips.size() > 1) FClips.pop_back();
}

void CairoDeviceContext::CopyPixels(const TRect& source, TPoint target) {
  const TRect surface = Rect(0, 0, FWidth, FHeight);
  const int dx = target.X - source.Left, dy = target.Y - source.Top;
  // Both ends within the surface.
  TRect from = Intersect(Intersect(source, surface), rects::Offset(surface, {-dx, -dy}));
  if (IsEmpty(from)) return;
  cairo_surface_flush(FSurface);
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  const std::size_t bytes = static_cast<std::size_t>(from.Width()) * sizeof(std::uint32_t);
  // Rows in the order that never reads a row already overwritten.
  for (int i = 0; i < from.Height(); ++i) {
    int row = dy > 0 ? from.Bottom - 1 - i : from.Top + i;
    auto* src = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride) + from.Left;
    auto* dst =
        reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row + dy) * stride) + from.Left + dx;
    std::memmove(dst, src, bytes);
  }
  cairo_surface_mark_dirty_rectangle(FSurface, from.Left + dx, from.Top + dy, from.Width(), from.Height());
}

std::uint32_t CairoDeviceContext::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  cairo_surface_flush(FSurface);
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  auto* line = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  return line[x] & 0xFFFFFF;
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void FlushPng(png_structp) {}

// The encoding proper, with nothing in its frame that libpng's long jump on an error could leave
// half-made: the bytes live in the caller's frame.
// The rows are words of 0xAARRGGBB when alpha is set, else 0x00RRGGBB.
bool WritePngRows(const unsigned char* data, int width, int height, int stride, int level, bool alpha,
                  std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  // The words are blue, green, red and an alpha or filler byte in memory.
  png_set_bgr(png);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(data + static_cast<std::ptrdiff_t>(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string CairoDeviceContext::EncodePng(int level) const {
  cairo_surface_flush(FSurface);
  std::string bytes;
  if (!WritePngRows(cairo_image_surface_get_data(FSurface), FWidth, FHeight, cairo_image_surface_get_stride(FSurface),
                    std::clamp(level, 0, 9), false, &bytes))
    bytes.clear();
  return bytes;
}

std::string EncodeTransparentPng(const BitmapImage& image, std::uint32_t transparentRgb) {
  if (image.Width <= 0 || image.Height <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
  if (image.Pixels.size() < count) return {};
  const std::uint32_t key = transparentRgb & 0xFFFFFF;
  std::vector<std::uint32_t> words(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t rgb = image.Pixels[i] & 0xFFFFFF;
    words[i] = rgb == key ? 0 : 0xFF000000u | rgb;
  }
  std::string bytes;
  if (!WritePngRows(reinterpret_cast<const unsigned char*>(words.data()), image.Width, image.Height,
                    image.Width * static_cast<int>(sizeof(std::uint32_t)), CairoDeviceContext::PngLevel, true, &bytes))
    bytes.clear();
  return bytes;
}

bool CairoDeviceContext::WritePng(const std::string& path, std::string& error) {
  const std::string bytes = EncodePng();
  if (bytes.empty()) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  try {
    OutputFile file(path);
    file.Write(bytes);
    // A failed write is reported by the commit with the system's reason.
    file.Commit();
    return true;
  } catch (const EOutputFile& e) {
    error = e.what();
  }
  return false;
}

void ReleaseRenderingState() {
  FontFaces::Instance().Release();
  cairo_debug_reset_static_data();
  FcFini();
}
