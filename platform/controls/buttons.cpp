#include "platform/controls/buttons.h"

#include <algorithm>

const TClassInfo& TSpeedButton::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TSpeedButton", &TGraphicControl::StaticClass(), {}, {}};
    c.Properties.push_back(AnchorsProperty());
    return c;
  }();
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

TSpeedButton::~TSpeedButton() { LeaveGroup(); }

void TSpeedButton::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  LeaveGroup();
  TGraphicControl::SetParent(parent);
  JoinGroup();
}

void TSpeedButton::SetGroupIndex(int index) {
  if (index == FGroupIndex) return;
  LeaveGroup();
  FGroupIndex = index;
  JoinGroup();
}

bool TSpeedButton::AllowAllUp() const {
  if (const TControlGroup* group = Group()) return group->AllowAllUp;
  return FAllowAllUp;
}

void TSpeedButton::SetDown(bool down) {
  if (FGroupIndex == 0) down = false;
  if (down == FDown) return;
  // A group that does not allow all up keeps its down button down.
  if (FDown && !AllowAllUp()) return;
  FDown = down;
  if (TControlGroup* group = Group()) {
    if (down) TakeDown(*group);
    else if (group->Down == this) group->Down = nullptr;
  }
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool allow) {
  if (allow == AllowAllUp()) return;
  if (TControlGroup* group = Group()) group->AllowAllUp = allow;
  else FAllowAllUp = allow;
}

// A button that joins a group brings its AllowAllUp to the whole group, and when it is down the one
// that was down goes up.
void TSpeedButton::JoinGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  TControlGroup& group = Parent()->JoinGroup(FGroupIndex);
  group.AllowAllUp = FAllowAllUp;
  if (FDown) TakeDown(group);
}

// A button that leaves keeps the group's AllowAllUp as its own.
void TSpeedButton::LeaveGroup() {
  TControlGroup* group = Group();
  if (!group) return;
  FAllowAllUp = group->AllowAllUp;
  if (group->Down == this) group->Down = nullptr;
  Parent()->LeaveGroup(FGroupIndex);
}

void TSpeedButton::TakeDown(TControlGroup& group) {
  if (group.Down && group.Down != this) {
    group.Down->FDown = false;
    group.Down->Invalidate();
  }
  group.Down = this;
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
