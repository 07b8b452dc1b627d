// The refresh that keeps the buttons in line with the collected list and the form, the button
// height rule, the palette-picture lookup, the appearance writers, and the bar's face.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

namespace {

// Grid walks add ButtonWidth and ButtonHeight, which take any integer the user types; working
// in 64 bits and clamping keeps every position an ordinary int.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const std::string& NoCaption() {
  static const std::string empty;
  return empty;
}

}  // namespace

void TTrovebar::ComponentRefUpd() {
  // While the form is being read, the components after this collector in the file do not exist
  // yet: resolving now would drop their records. A writer that refreshes (ButtonHeight, Layout)
  // can come after the stored list in a file, so the refresh waits for the first pass.
  if (InState(csLoading)) return;
  // Resolve or drop, from the end, so that packing the list after a drop leaves the records
  // still to be visited where they were.
  for (int i = FNVCs.Count() - 1; i >= 0; --i) {
    TNVC& record = *FNVCs[i];
    if (record.Component == nullptr) {
      TComponent* found = FForm ? FForm->FindComponent(record.Name) : nullptr;
      // A stored list may name a component that no collector may hold (a field, say, or this
      // very collector); such a record goes as if its component did not exist.
      record.Component = MayHold(found) ? found : nullptr;
    }
    if (record.Component == nullptr) {
      FreeNVC(FNVCs[i]);
      FNVCs.Put(i, nullptr);
      FNVCs.Pack();
    }
  }

  const auto* form = dynamic_cast<const TControl*>(FForm);
  const std::int64_t buttonWidth = FButtonWidth;
  const std::int64_t buttonHeight = FButtonHeight;
  std::int64_t top = 2;
  std::int64_t left = 2;
  for (const std::unique_ptr<TNVC>& entry : FNVCs) {
    TNVC& record = *entry;
    TSpeedButton& button = *record.Button;
    const std::string& currentName = record.Component->Name();
    if (currentName != record.Name) {
      // A title that still showed the old name follows the rename; one the user chose stays.
      if (record.Title == record.Name) record.Title = currentName;
      record.Name = currentName;
    }
    if (FShowPicture && button.Glyph()->Handle() == 0) button.Glyph()->SetHandle(GetPaletteBitmap(record.Component));
    button.SetCaption(FShowTitles ? record.Title : NoCaption());
    button.SetBounds(ClampToInt(left), ClampToInt(top), FButtonWidth, FButtonHeight);

    // The test decides where the next button goes, so the first of a column or row is always
    // placed there; equal sides keep the next button in the same column or row.
    switch (FAttachSide) {
      case asLeft: {
        top += buttonHeight;
        const std::int64_t clientHeight = form ? form->ClientHeight() : 0;
        if (clientHeight < top + buttonHeight + FTabSet->Height()) {
          top = 2;
          left += buttonWidth;
        }
        break;
      }
      case asTop:
      case asNone: {
        left += buttonWidth;
        const std::int64_t clientWidth = FAttachSide == asTop ? (form ? form->ClientWidth() : 0) : ClientWidth();
        if (clientWidth < left + buttonWidth) {
          left = 2;
          top += buttonHeight;
        }
        break;
      }
    }
    // Keep the walk itself within range, so that a long list with huge buttons cannot overflow.
    top = ClampToInt(top);
    left = ClampToInt(left);
  }
}

int TTrovebar::GetButtonHeight() const {
  if (!FShowPicture) return 20;
  return FLayout == blGlyphTop || FLayout == blGlyphBottom ? 46 : 28;
}

HBITMAP TTrovebar::GetPaletteBitmap(TComponent* component) const {
  if (component == nullptr) return 0;
  // The most derived class first, so that a class without a picture of its own shows its
  // nearest ancestor's.
  for (const TClassInfo* cls = &component->ClassType(); cls != nullptr; cls = cls->Parent) {
    for (TLibModule* module = LibModuleList(); module != nullptr; module = module->Next) {
      if (HBITMAP bitmap = LoadBitmapA(module->ResInstance, cls->Name.c_str())) return bitmap;
    }
  }
  return 0;
}

void TTrovebar::SetShowTitles(bool value) {
  if (value == FShowTitles) return;
  for (const std::unique_ptr<TNVC>& record : FNVCs) record->Button->SetCaption(value ? record->Title : NoCaption());
  FShowTitles = value;
}

void TTrovebar::SetMargin(int value) {
  if (value == FMargin) return;
  for (const std::unique_ptr<TNVC>& record : FNVCs) record->Button->SetMargin(value);
  FMargin = value;
}

void TTrovebar::SetSpacing(int value) {
  if (value == FSpacing) return;
  for (const std::unique_ptr<TNVC>& record : FNVCs) record->Button->SetSpacing(value);
  FSpacing = value;
}

void TTrovebar::SetShowPicture(bool value) {
  if (value == FShowPicture) return;
  for (const std::unique_ptr<TNVC>& record : FNVCs) {
    TBitmap& glyph = *record->Button->Glyph();
    // The glyph owns its bitmap: take it back and delete it before a new one comes in.
    if (HBITMAP old = glyph.ReleaseHandle()) DeleteObject(old);
    glyph.SetHandle(value && record->Component ? GetPaletteBitmap(record->Component) : 0);
  }
  FShowPicture = value;
  SetButtonHeight(GetButtonHeight());
}

void TTrovebar::SetButtonLayout(TButtonLayout value) {
  if (value == FLayout) return;
  for (const std::unique_ptr<TNVC>& record : FNVCs) record->Button->SetLayout(value);
  FLayout = value;
  SetButtonHeight(GetButtonHeight());
}

void TTrovebar::SetButtonHeight(int value) {
  if (value == FButtonHeight) return;
  FButtonHeight = value;
  ComponentRefUpd();
  Paint();
}

void TTrovebar::SetButtonWidth(int value) {
  if (value == FButtonWidth) return;
  FButtonWidth = value;
  ComponentRefUpd();
  Paint();
}

void TTrovebar::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(client);
  canvas.SetFont(*Font());
  // Both edges on the same rectangle: the second call must not see a rectangle moved in by the
  // first, or the bottom and right edges would land a pixel inside.
  canvas.DrawEdge(client, BDR_RAISEDINNER, BF_TOPLEFT);
  canvas.DrawEdge(client, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
}

void TTrovebar::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The frame the user sees is the edge that Paint draws.
  params.Style &= ~WS_BORDER;
}
