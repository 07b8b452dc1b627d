// Presses on the bar's buttons: selection, the component editor, and the popup menu of a right press.
#include "platform/classes/format.h"
#include "trovix/trovebar.h"

namespace {

// The six fixed items made at construction stay at the end of the menu; everything in front of
// them belongs to the last right press.
constexpr int FixedItemCount = 6;

}  // namespace

void TTrovebar::BtnClick(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (!FDesigning || FNVCs.Count() == 0) return;

  // A press on a button that no record claims stands for the first record.
  int index = 0;
  for (int i = 0; i < FNVCs.Count(); ++i) {
    if (FNVCs[i] && FNVCs[i]->Button.get() == sender) {
      index = i;
      break;
    }
  }
  TNVC& record = *FNVCs[index];
  TComponent* component = record.Component;
  // A record the refresh has not resolved yet has nothing to edit or select.
  if (!component) return;

  FEditor.reset();
  FEditor = GetComponentEditor(component, FDesigner);
  if (FDesigner) FDesigner->SelectComponent(component);

  if (button != mbRight) return;

  TMenuItem* items = PopupMenu().Items();
  while (items->Count() > FixedItemCount) items->Delete(0);

  const bool leftSide = FAttachSide == asLeft;
  const int last = FNVCs.Count() - 1;

  items->Items(0)->SetCaption(Format("About \"%s\"", record.Title));

  TMenuItem* moveTo = items->Items(1);
  moveTo->SetCaption("Move To");
  moveTo->OnClick = nullptr;
  InsertGroupList(moveTo);
  moveTo->SetEnabled(moveTo->Count() > 0);

  items->Items(2)->SetCaption(Format("Change Title of \"%s\"", record.Name));
  items->Items(3)->SetCaption(Format("Delete \"%s\"", record.Name));

  TMenuItem* back = items->Items(4);
  back->SetCaption(Format("MOVE %s", leftSide ? "UP" : "LEFT"));
  back->SetEnabled(index != 0);

  TMenuItem* forward = items->Items(5);
  forward->SetCaption(Format("MOVE %s", leftSide ? "DOWN" : "RIGHT"));
  forward->SetEnabled(index != last);

  const int verbs = FEditor->GetVerbCount();
  if (verbs > 0) {
    auto* separator = new TMenuItem(this);
    separator->SetCaption("-");
    separator->SetTag(0);
    items->Insert(0, separator);
  }
  for (int i = 0; i < verbs; ++i) {
    auto* verb = new TMenuItem(this);
    verb->SetCaption(FEditor->GetVerb(i));
    verb->SetTag(i);
    verb->OnClick = [this](TObject* s) { PopupVerbMenuClick(s); };
    items->Insert(i, verb);
  }

  // A right press does not put its button down by itself; doing it here also releases the
  // button of the group that was down before.
  TControl* origin = dynamic_cast<TControl*>(sender);
  if (!origin) origin = record.Button.get();
  if (auto* pressed = dynamic_cast<TSpeedButton*>(origin)) pressed->SetDown(true);

  TPoint at = origin ? origin->ClientToScreen(TPoint{x, y}) : TPoint{x, y};
  FPopupMenu->Popup(at.X, at.Y);
}

void TTrovebar::InsertGroupList(TMenuItem* item) {
  for (int i = item->Count() - 1; i >= 0; --i) item->Delete(i);

  int k = 0;
  for (int i = 0; i < FForm->ComponentCount(); ++i) {
    TComponent* c = FForm->Components(i);
    if (c == this || !c->Is<TTrovebar>()) continue;
    auto* target = new TMenuItem(this);
    target->SetCaption(c->Name());
    target->SetTag(-100 - k);
    target->OnClick = [this](TObject* s) { PopupVerbMenuClick(s); };
    item->Add(target);
    ++k;
  }
}

void TTrovebar::BtnDblClick(TObject* sender) {
  if (!FDesigning) return;
  // The editor forgets its component when the component is destroyed; then there is nothing
  // left to act on.
  if (!FEditor || !FEditor->Component()) return;
  FEditor->Edit();
}
