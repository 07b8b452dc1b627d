// The refresh that keeps the buttons in line with the collected list and the form, the button
// height rule, the palette-picture lookup, the appearance writers, and the bar's face.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/system/win_api.h"
#include "trovix/form_shared.h"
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
  const auto* form = dynamic_cast<const TControl*>(FForm);
  const int formClientWidth = form ? form->ClientWidth() : 0;
  const int formClientHeight = form ? form->ClientHeight() : 0;
  const int clientWidth = ClientWidth();
  const int tabHeight = FTabSet ? FTabSet->Height() : 0;

  // Since the last refresh, when no component of the form was renamed or removed, the records
  // were only added to, and nothing the layout reads changed, the records refreshed then would
  // come out as they are: resolved, named as their components, captioned and placed. Only the
  // glyphs that stayed empty are looked up again, and the new records refreshed from where the
  // walk stopped.
  const std::optional<Refreshed> last = std::move(FRefreshed);
  FRefreshed.reset();
  const bool settled = last && last->Form == FForm && last->FormRemovals == (FForm ? FForm->OwnedRemovals() : 0) &&
                       last->FormNamesGivenUp == (FForm ? FForm->NamesGivenUp() : 0) &&
                       last->Records == FNVCs.Changes() && last->RecordCount <= FNVCs.Count() &&
                       last->ButtonWidth == FButtonWidth && last->ButtonHeight == FButtonHeight &&
                       last->FormClientWidth == formClientWidth && last->FormClientHeight == formClientHeight &&
                       last->ClientWidth == clientWidth && last->TabHeight == tabHeight && last->Side == FAttachSide &&
                       last->ShowTitles == FShowTitles && last->ShowPicture == FShowPicture;
  const int first = settled ? last->RecordCount : 0;

  // Resolve or drop, from the end, so that packing the list after a drop leaves the records
  // still to be visited where they were.
  for (int i = std::as_const(FNVCs).Count() - 1; i >= first; --i) {
    TNVC& record = *std::as_const(FNVCs)[i];
    if (record.Component == nullptr) {
      TComponent* found = FForm ? FForm->FindComponent(record.Name) : nullptr;
      // A stored list may name a component that no collector may hold (a field, say, or this
      // very collector); such a record goes as if its component did not exist.
      record.Component = MayHold(found) ? found : nullptr;
    }
    if (record.Component == nullptr) {
      // Such a record held nothing that a pass takes: a record of no component holds only what
      // its name finds.
      const std::uint64_t before = SharedState().RecordLists;
      FreeNVC(FNVCs[i]);
      FNVCs.Put(i, nullptr);
      FNVCs.Pack();
      SharedState().IdleRecordChanges += SharedState().RecordLists - before;
    }
  }

  Refreshed now;
  if (settled)
    for (int i : last->EmptyGlyphs) {
      TNVC& record = *std::as_const(FNVCs)[i];
      if (record.Button->Glyph()->Handle() == 0) record.Button->Glyph()->SetHandle(GetPaletteBitmap(record.Component));
      if (record.Button->Glyph()->Handle() == 0) now.EmptyGlyphs.push_back(i);
    }
  const std::int64_t buttonWidth = FButtonWidth;
  const std::int64_t buttonHeight = FButtonHeight;
  std::int64_t top = settled ? last->Top : 2;
  std::int64_t left = settled ? last->Left : 2;
  for (int i = first; i < std::as_const(FNVCs).Count(); ++i) {
    TNVC& record = *std::as_const(FNVCs)[i];
    TSpeedButton& button = *record.Button;
    const std::string& currentName = record.Component->Name();
    if (currentName != record.Name) {
      // A record's name is what the collection pass compares, so a record that follows a rename
      // counts as a change of the list (through the list's own access).
      TNVC& renamed = *FNVCs[i];
      // A title that still showed the old name follows the rename; one the user chose stays.
      if (renamed.Title == renamed.Name) renamed.Title = currentName;
      renamed.Name = currentName;
    }
    if (FShowPicture && button.Glyph()->Handle() == 0) button.Glyph()->SetHandle(GetPaletteBitmap(record.Component));
    if (FShowPicture && button.Glyph()->Handle() == 0) now.EmptyGlyphs.push_back(i);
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
  // What the walk read must have stayed as it was for the next refresh to start from here.
  if (formClientWidth != (form ? form->ClientWidth() : 0) || formClientHeight != (form ? form->ClientHeight() : 0) ||
      clientWidth != ClientWidth() || tabHeight != (FTabSet ? FTabSet->Height() : 0))
    return;
  now.Form = FForm;
  now.FormRemovals = FForm ? FForm->OwnedRemovals() : 0;
  now.FormNamesGivenUp = FForm ? FForm->NamesGivenUp() : 0;
  now.Records = FNVCs.Changes();
  now.RecordCount = FNVCs.Count();
  now.ButtonWidth = FButtonWidth;
  now.ButtonHeight = FButtonHeight;
  now.FormClientWidth = formClientWidth;
  now.FormClientHeight = formClientHeight;
  now.ClientWidth = clientWidth;
  now.TabHeight = tabHeight;
  now.Side = FAttachSide;
  now.ShowTitles = FShowTitles;
  now.ShowPicture = FShowPicture;
  now.Top = top;
  now.Left = left;
  FRefreshed = std::move(now);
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
