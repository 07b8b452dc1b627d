#pragma once
// Fonts, bitmaps and the canvas. A canvas draws through a device context; without one (a control
// that has no window, or a headless run that wants no picture) every drawing call does nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/component_state.h"
#include "platform/classes/persistent.h"
#include "platform/classes/shared_text.h"
#include "platform/system/gdi.h"

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, std::uint8_t>;
using enum TFontStyle;

// A font's name is shared with every font of that name, and its change handler is a plain
// function and its context: every control holds a font.
class TFont : public TPersistent {
  TROVIX_CLASS_INFO
 public:
  TFont();
  const std::string& Name() const { return FName.Text(); }
  void SetName(const std::string& name);
  int Size() const;  // points, from Height at 96 pixels per inch
  void SetSize(int points);
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  std::int64_t StyleBits() const { return static_cast<std::int64_t>(FStyle.Bits()); }
  void SetStyleBits(std::int64_t bits) { SetStyle(TFontStyles::FromBits(static_cast<std::uint64_t>(bits))); }
  int Charset() const { return FCharset; }
  void SetCharset(int charset);
  void Assign(const TFont& other);
  bool operator==(const TFont& other) const;
  // Called with its context after every change; nullptr for none.
  using TChangeHandler = void (*)(void* context);
  void SetOnChange(TChangeHandler handler, void* context) {
    FOnChange = handler;
    FOnChangeContext = context;
  }
  DeviceContext::FontSpec Spec() const;

 private:
  void Changed();
  TSharedText FName;
  TChangeHandler FOnChange = nullptr;
  void* FOnChangeContext = nullptr;
  int FHeight = -11;
  TColor FColor = clWindowText;
  int FCharset = 1;  // DEFAULT_CHARSET
  TFontStyles FStyle;
};

// A bitmap that owns the GDI bitmap handle assigned to it: a new handle releases the old one.
class TBitmap : public TPersistent {
  TROVIX_CLASS_INFO
 public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  HBITMAP Handle() const { return FHandle; }
  void SetHandle(HBITMAP handle);
  // Gives the handle up without deleting it.
  HBITMAP ReleaseHandle();
  bool Empty() const { return FHandle == 0 || GetBitmapImage(FHandle) == nullptr; }
  int Width() const;
  int Height() const;
  const BitmapImage* Image() const { return GetBitmapImage(FHandle); }
  // The colour a glyph treats as transparent: its bottom-left pixel, as 0x00RRGGBB.
  std::uint32_t TransparentColor() const;

 private:
  HBITMAP FHandle = 0;
};

struct TBrush {
  TColor Color = clWhite;
};
struct TPen {
  TColor Color = clBlack;
};

class TCanvas {
 public:
  TCanvas();
  // The device drawn on, its origin for this canvas's coordinates and the clip in device coordinates.
  void SetDevice(HDC dc, TPoint origin, TRect clip);
  void ClearDevice() { FDC = nullptr; }
  HDC Handle() const { return FDC; }
  TBrush Brush;
  TPen Pen;
  TFont& Font() { return FFont; }
  void SetFont(const TFont& font) { FFont.Assign(font); }
  void FillRect(const TRect& rect);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(const TRect& rect);  // pen outline, brush inside
  void TextOut(int x, int y, const std::string& text);
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  void Draw(int x, int y, const TBitmap& bitmap, bool transparent = false);
  // Draws an edge in canvas coordinates (see DrawEdge).
  void DrawEdge(TRect rect, UINT edge, UINT flags);
  TRect ToDevice(const TRect& r) const;
  TPoint Origin() const { return FOrigin; }
  // Moves the origin of the canvas's coordinates; the clip stays where it is on the device.
  void SetOrigin(TPoint origin) { FOrigin = origin; }
  // What the clip lets show, in canvas coordinates.
  TRect ClipRect() const {
    return {SubInt(FClip.Left, FOrigin.X), SubInt(FClip.Top, FOrigin.Y), SubInt(FClip.Right, FOrigin.X),
            SubInt(FClip.Bottom, FOrigin.Y)};
  }

 private:
  HDC FDC = nullptr;
  TPoint FOrigin;
  TRect FClip;
  TPoint FPenPos;
  TFont FFont;
};

// A device context that draws nothing and measures text roughly, for headless runs.
class NullDeviceContext final : public DeviceContext {
 public:
  void FillRect(const TRect&, std::uint32_t) override {}
  void Line(int, int, int, int, std::uint32_t) override {}
  void Text(int, int, const std::string&, const FontSpec&, std::uint32_t, const TRect&) override {}
  TPoint TextExtent(const std::string& utf8, const FontSpec& font) override;
  void DrawImage(int, int, const BitmapImage&, bool, std::uint32_t) override {}
  void PushClip(const TRect&) override {}
  void PopClip() override {}
};
