#include "platform/controls/buttons.h"

#include <algorithm>

const TClassInfo& TSpeedButton::StaticClass() {
  static const TClassInfo info{"TSpeedButton", &TGraphicControl::StaticClass(), {}, {}};
  return info;
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 23, 22);
  ControlStyle() = TControlStyle{csCaptureMouse, csDoubleClicks};
}

void TSpeedButton::SetLayout(TButtonLayout layout) {
  if (layout == FLayout) return;
  FLayout = layout;
  Invalidate();
}

void TSpeedButton::SetMargin(int margin) {
  if (margin == FMargin) return;
  FMargin = margin;
  Invalidate();
}

void TSpeedButton::SetSpacing(int spacing) {
  if (spacing == FSpacing) return;
  FSpacing = spacing;
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int index) {
  if (index == FGroupIndex) return;
  FGroupIndex = index;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool down) {
  if (FGroupIndex == 0) down = false;
  if (down == FDown) return;
  // A group that does not allow all up keeps its down button down.
  if (FDown && !FAllowAllUp) return;
  FDown = down;
  if (down) UpdateExclusive();
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool allow) {
  if (allow == FAllowAllUp) return;
  FAllowAllUp = allow;
  UpdateExclusive();
}

// Tells the other buttons of the group: the one that is down now releases the others, and the
// group shares one AllowAllUp.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !Parent()) return;
  for (TControl* c : Parent()->ControlList()) {
    auto* other = dynamic_cast<TSpeedButton*>(c);
    if (!other || other == this || other->FGroupIndex != FGroupIndex) continue;
    if (FDown && other->FDown) {
      other->FDown = false;
      other->Invalidate();
    }
    other->FAllowAllUp = FAllowAllUp;
  }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) {
    FPressed = true;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button != mbLeft || !FPressed) return;
  FPressed = false;
  bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  if (inside) {
    if (FGroupIndex != 0) SetDown(!FDown);
    Click();
  }
  Invalidate();
}

void TSpeedButton::Dispatch(TMessage& message) {
  TGraphicControl::Dispatch(message);
  // The double click of a speed button only counts while it is down.
  if (message.Msg == WM_LBUTTONDBLCLK && FDown) DblClick();
}

void TSpeedButton::GlyphAndCaptionPlaces(TCanvas& canvas, TPoint& glyph, TPoint& caption) const {
  int gw = FGlyph.Width(), gh = FGlyph.Height();
  int tw = Caption().empty() ? 0 : canvas.TextWidth(Caption());
  int th = Caption().empty() ? 0 : canvas.TextHeight(Caption());
  int spacing = (gw > 0 && tw > 0) ? std::max(FSpacing, 0) : 0;
  bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  int extent = horizontal ? Width() : Height();
  int total = horizontal ? gw + spacing + tw : gh + spacing + th;
  int margin = FMargin < 0 ? (extent - total) / 2 : FMargin;
  switch (FLayout) {
    case blGlyphLeft:
      glyph = {margin, (Height() - gh) / 2};
      caption = {margin + gw + spacing, (Height() - th) / 2};
      break;
    case blGlyphRight:
      glyph = {Width() - margin - gw, (Height() - gh) / 2};
      caption = {glyph.X - spacing - tw, (Height() - th) / 2};
      break;
    case blGlyphTop:
      glyph = {(Width() - gw) / 2, margin};
      caption = {(Width() - tw) / 2, margin + gh + spacing};
      break;
    case blGlyphBottom:
      glyph = {(Width() - gw) / 2, Height() - margin - gh};
      caption = {(Width() - tw) / 2, glyph.Y - spacing - th};
      break;
  }
}

void TSpeedButton::PaintTo(TCanvas& canvas) {
  canvas.SetFont(*Font());
  TRect r = ClientRect();
  bool sunk = FDown || FPressed;
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(r);
  canvas.DrawEdge(r, sunk ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  TPoint glyph, caption;
  GlyphAndCaptionPlaces(canvas, glyph, caption);
  int shift = sunk ? 1 : 0;
  if (!FGlyph.Empty()) canvas.Draw(glyph.X + shift, glyph.Y + shift, FGlyph, true);
  if (!Caption().empty())
    canvas.TextRect(Rect(2, 2, Width() - 2, Height() - 2), caption.X + shift, caption.Y + shift, Caption());
}
