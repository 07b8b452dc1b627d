#include "platform/controls/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/identifiers.h"

const TClassInfo& TFont::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TFont", &TPersistent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TFont, int>("Charset", &TFont::Charset, &TFont::SetCharset));
    c.Properties.back().Idents = &CharsetIdents();
    c.Properties.push_back(IntegerProperty<TFont, TColor>("Color", &TFont::Color, &TFont::SetColor));
    c.Properties.back().Idents = &ColorIdents();
    c.Properties.push_back(IntegerProperty<TFont, int>("Height", &TFont::Height, &TFont::SetHeight));
    c.Properties.push_back(StringProperty<TFont>("Name", &TFont::Name, &TFont::SetName));
    TPropertyInfo style;
    style.Name = "Style";
    style.Kind = TPropKind::Set;
    style.Names = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    style.GetOrd = [](const TObject& o) { return static_cast<const TFont&>(o).StyleBits(); };
    style.SetOrd = [](TObject& o, std::int64_t v) { static_cast<TFont&>(o).SetStyleBits(v); };
    c.Properties.push_back(std::move(style));
    return c;
  }();
  return info;
}

TFont::TFont() {
  static const TSharedText* const standard = new TSharedText("MS Sans Serif");
  FName = *standard;
}

void TFont::Changed() {
  if (FOnChange) FOnChange(FOnChangeContext);
}

void TFont::SetName(const std::string& name) {
  if (name == FName.Text()) return;
  FName = TSharedText(name);
  Changed();
}

int TFont::Size() const { return static_cast<int>(std::lround(-static_cast<double>(FHeight) * 72.0 / 96.0)); }

void TFont::SetSize(int points) { SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0))); }

void TFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TFont::SetCharset(int charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (*this == other) return;
  FName = other.FName;
  FHeight = other.FHeight;
  FColor = other.FColor;
  FStyle = other.FStyle;
  FCharset = other.FCharset;
  Changed();
}

bool TFont::operator==(const TFont& other) const {
  return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor && FStyle == other.FStyle &&
         FCharset == other.FCharset;
}

DeviceContext::FontSpec TFont::Spec() const {
  DeviceContext::FontSpec spec;
  spec.Name = FName.Text();
  spec.Size = Size();
  spec.Bold = FStyle.Contains(fsBold);
  spec.Italic = FStyle.Contains(fsItalic);
  spec.Underline = FStyle.Contains(fsUnderline);
  spec.StrikeOut = FStyle.Contains(fsStrikeOut);
  return spec;
}

const TClassInfo& TBitmap::StaticClass() {
  static const TClassInfo info{"TBitmap", &TPersistent::StaticClass(), {}, {}};
  return info;
}

TBitmap::~TBitmap() {
  if (FHandle) DeleteObject(FHandle);
}

void TBitmap::SetHandle(HBITMAP handle) {
  if (handle == FHandle) return;
  // Deleting a handle that is already gone does nothing, so a glyph whose bitmap was deleted
  // by hand can safely take a new one.
  if (FHandle) DeleteObject(FHandle);
  FHandle = handle;
}

HBITMAP TBitmap::ReleaseHandle() {
  HBITMAP h = FHandle;
  FHandle = 0;
  return h;
}

int TBitmap::Width() const {
  const BitmapImage* image = Image();
  return image ? image->Width : 0;
}

int TBitmap::Height() const {
  const BitmapImage* image = Image();
  return image ? image->Height : 0;
}

std::uint32_t TBitmap::TransparentColor() const {
  const BitmapImage* image = Image();
  if (!image || image->Width == 0 || image->Height == 0) return 0;
  return image->PixelAt(0, image->Height - 1) & 0xFFFFFF;
}

TCanvas::TCanvas() { Brush.Color = clWhite; }

void TCanvas::SetDevice(HDC dc, TPoint origin, TRect clip) {
  FDC = dc;
  FOrigin = origin;
  FClip = clip;
}

TRect TCanvas::ToDevice(const TRect& r) const {
  return {AddInt(r.Left, FOrigin.X), AddInt(r.Top, FOrigin.Y), AddInt(r.Right, FOrigin.X), AddInt(r.Bottom, FOrigin.Y)};
}

void TCanvas::FillRect(const TRect& rect) {
  if (!FDC) return;
  FDC->PushClip(FClip);
  FDC->FillRect(ToDevice(rect), ColorToRGB(Brush.Color));
  FDC->PopClip();
}

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  if (FDC) {
    FDC->PushClip(FClip);
    FDC->Line(AddInt(FPenPos.X, FOrigin.X), AddInt(FPenPos.Y, FOrigin.Y), AddInt(x, FOrigin.X), AddInt(y, FOrigin.Y),
              ColorToRGB(Pen.Color));
    FDC->PopClip();
  }
  FPenPos = {x, y};
}

void TCanvas::Rectangle(const TRect& r) {
  FillRect(r);
  MoveTo(r.Left, r.Top);
  LineTo(SubInt(r.Right, 1), r.Top);
  LineTo(SubInt(r.Right, 1), SubInt(r.Bottom, 1));
  LineTo(r.Left, SubInt(r.Bottom, 1));
  LineTo(r.Left, r.Top);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (!FDC) return;
  FDC->Text(AddInt(x, FOrigin.X), AddInt(y, FOrigin.Y), text, FFont.Spec(), ColorToRGB(FFont.Color()), FClip);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (!FDC) return;
  TRect r = ToDevice(rect);
  TRect clip{std::max(r.Left, FClip.Left), std::max(r.Top, FClip.Top), std::min(r.Right, FClip.Right),
             std::min(r.Bottom, FClip.Bottom)};
  FDC->Text(AddInt(x, FOrigin.X), AddInt(y, FOrigin.Y), text, FFont.Spec(), ColorToRGB(FFont.Color()), clip);
}

int TCanvas::TextWidth(const std::string& text) {
  if (FDC) return FDC->TextExtent(text, FFont.Spec()).X;
  NullDeviceContext null;
  return null.TextExtent(text, FFont.Spec()).X;
}

int TCanvas::TextHeight(const std::string& text) {
  if (FDC) return FDC->TextExtent(text, FFont.Spec()).Y;
  NullDeviceContext null;
  return null.TextExtent(text, FFont.Spec()).Y;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, bool transparent) {
  const BitmapImage* image = bitmap.Image();
  if (!FDC || !image) return;
  FDC->PushClip(FClip);
  FDC->DrawImage(AddInt(x, FOrigin.X), AddInt(y, FOrigin.Y), *image, transparent, bitmap.TransparentColor());
  FDC->PopClip();
}

void TCanvas::DrawEdge(TRect rect, UINT edge, UINT flags) {
  if (!FDC) return;
  TRect r = ToDevice(rect);
  FDC->PushClip(FClip);
  ::DrawEdge(FDC, r, edge, flags);
  FDC->PopClip();
}

TPoint NullDeviceContext::TextExtent(const std::string& utf8, const FontSpec& font) {
  // Roughly the average advance of a proportional 8-point face.
  int chars = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++chars;
  int size = font.Size > 0 ? font.Size : 8;
  return {chars * size * 3 / 4, size * 13 / 8};
}
