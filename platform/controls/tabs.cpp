#include "platform/controls/tabs.h"

#include "platform/classes/lists.h"

const TClassInfo& TTabSet::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TTabSet", &TCustomControl::StaticClass(), {}, {}};
    c.Properties.push_back(EnumProperty<TControl, TAlign>(
        "Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, &TControl::Align,
        &TControl::SetAlign, alNone));
    c.Properties.push_back(AnchorsProperty());
    return c;
  }();
  return info;
}

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 21); }

void TTabSet::TTabList::Clear() {
  ++FChanges;
  FTexts.reset();
  FOwner.FTabIndex = -1;
  FOwner.Invalidate();
}

int TTabSet::TTabList::Add(const std::string& text) {
  ++FChanges;
  if (!FTexts) FTexts = std::make_shared<std::vector<std::string>>();
  else if (FTexts.use_count() > 1) FTexts = std::make_shared<std::vector<std::string>>(*FTexts);
  FTexts->push_back(text);
  FOwner.Invalidate();
  return Count() - 1;
}

void TTabSet::TTabList::Share(const TTabList& other) {
  Clear();
  ++FChanges;
  FTexts = other.FTexts;
}

const std::string& TTabSet::TTabList::Strings(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return (*FTexts)[static_cast<std::size_t>(index)];
}

int TTabSet::TTabList::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText((*FTexts)[static_cast<std::size_t>(i)], text)) return i;
  return -1;
}

void TTabSet::SetTabIndex(int index) {
  if (index == FTabIndex) return;
  if (index < -1 || index >= FTabs.Count()) throw EInvalidOperation("Tab index out of bounds");
  bool allow = true;
  if (OnChange) OnChange(this, index, allow);
  if (!allow) return;
  FTabIndex = index;
  Invalidate();
}

TRect TTabSet::TabRect(int index) {
  int x = 4;
  for (int i = 0; i < FTabs.Count(); ++i) {
    int w = Canvas().TextWidth(FTabs[i]) + 14;
    if (i == index) return Rect(x, 0, x + w, Height());
    x += w;
  }
  return {};
}

int TTabSet::TabAt(int x, int y) {
  for (int i = 0; i < FTabs.Count(); ++i) {
    TRect r = TabRect(i);
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i;
  }
  return -1;
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  int hit = TabAt(x, y);
  if (hit >= 0) SetTabIndex(hit);
}

void TTabSet::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = clBtnFace;
  c.FillRect(ClientRect());
  c.Pen.Color = clBtnShadow;
  c.MoveTo(0, 0);
  c.LineTo(Width(), 0);
  for (int i = 0; i < FTabs.Count(); ++i) {
    TRect r = TabRect(i);
    bool current = i == FTabIndex;
    // The current tab joins the face above it; the others stand slightly behind.
    c.Brush.Color = current ? clBtnFace : clBtnShadow;
    TRect face{r.Left, current ? 0 : 1, r.Right, r.Bottom - 1};
    c.FillRect(face);
    c.Pen.Color = clWindowFrame;
    c.MoveTo(r.Left, face.Top);
    c.LineTo(r.Left + 2, r.Bottom - 1);
    c.LineTo(r.Right - 2, r.Bottom - 1);
    c.LineTo(r.Right, face.Top - 1);
    c.Font().SetColor(current ? clBtnText : clBtnHighlight);
    c.TextRect(r, r.Left + 7, (Height() - c.TextHeight(FTabs[i])) / 2, FTabs[i]);
  }
}
