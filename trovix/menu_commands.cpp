// The commands of the buttons' popup menu, dispatched on the clicked item's Tag.
//
// Tags: 0..999 editor verbs; -1 About; -2 the Move To holder (never clicked); -3 Change Title;
// -4 Delete; -5 move back; -6 move forward; -100..-199 Move To targets. Any other tag does nothing.
#include <string>

#include "platform/controls/dialogs.h"
#include "trovix/trovebar.h"

namespace {

constexpr int TagAbout = -1;
constexpr int TagChangeTitle = -3;
constexpr int TagDelete = -4;
constexpr int TagMoveBack = -5;
constexpr int TagMoveForward = -6;

bool IsVerbTag(int tag) { return tag >= 0 && tag <= 999; }
bool IsMoveToTag(int tag) { return tag >= -199 && tag <= -100; }

bool Holds(const TList<std::unique_ptr<TNVC>>& records, const TNVC* record) {
  for (const auto& r : records)
    if (r.get() == record) return true;
  return false;
}

// Lines of the system's message texts are joined by a lone carriage return.
constexpr char LineBreak = '\r';

}  // namespace

void TTrovebar::PopupVerbMenuClick(TObject* sender) {
  if (!FDesigning || !FDesigner) return;
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;

  // The current record is found from the selection before every command. Reading element 0 of
  // an empty selection raises the list's index error, but only when there are records to match.
  int index = -1;
  {
    TComponentList selection;
    FDesigner->GetSelections(selection);
    if (FNVCs.Count() > 0) {
      TComponent* selected = selection[0];
      for (int i = 0; i < FNVCs.Count(); ++i) {
        if (selected && FNVCs[i] && FNVCs[i]->Component == selected) {
          index = i;
          break;
        }
      }
    }
  }

  const int tag = item->Tag();

  if (IsVerbTag(tag)) {
    if (FEditor && FEditor->Component()) FEditor->ExecuteVerb(tag);
    return;
  }

  switch (tag) {
    case TagAbout: {
      const TNVC& record = *FNVCs[index];
      const TClassInfo* parent = record.Component ? record.Component->ClassParent() : nullptr;
      std::string text = "Title: " + record.Title;
      text += LineBreak;
      text += "Name:  " + record.Name;
      text += LineBreak;
      text += "Class: " + record.ClassName.Text();
      text += LineBreak;
      text += "Inherited Class: " + (parent ? parent->Name : std::string());
      ShowMessage(text);
      return;
    }

    case TagChangeTitle: {
      TNVC* record = FNVCs[index].get();
      bool again = true;
      while (again) {
        again = false;
        std::string value = record->Title;
        InputQuery("Title of " + record->Name, "Title", value);
        // A modal dialog runs the message loop: the record may have been dropped meanwhile.
        if (!Holds(FNVCs, record)) return;
        if (value == record->Title) return;
        for (const auto& other : FNVCs) {
          if (other && other->Title == value) {
            MessageDlg(value + " is allready assigned to " + other->Name + ", please enter another title", mtError,
                       TMsgDlgButtons{mbOK}, 0);
            value = record->Title;
            again = true;
            break;
          }
        }
        if (!Holds(FNVCs, record)) return;
        if (value != record->Title) {
          FDesigner->Modified();
          record->Title = value;
        }
      }
      return;
    }

    case TagDelete:
      // The designer deletes its selection, which is the pressed button's component; the
      // collection pass then drops the record. Nothing of this collector is touched afterwards,
      // since the selection may have been the collector itself.
      if (auto* form = dynamic_cast<TControl*>(FForm)) form->Perform(WM_KEYDOWN, VK_DELETE, 0);
      return;

    case TagMoveBack: FNVCs.Exchange(index, index - 1); return;

    case TagMoveForward: FNVCs.Exchange(index, index + 1); return;

    default: break;
  }

  if (!IsMoveToTag(tag)) return;

  std::unique_ptr<TNVC>& slot = FNVCs[index];
  // The form may have changed while the menu was open: a caption that no longer names another
  // collector leaves the record where it is.
  auto* target = dynamic_cast<TTrovebar*>(FForm->FindComponent(item->Caption()));
  if (!target || target == this) return;

  const std::string name = slot->Name;
  const std::string title = slot->Title;
  const std::string className = slot->ClassName.Text();
  FreeNVC(slot);
  FNVCs.Delete(index);
  FNVCs.Pack();
  FForeignNames.Add(name);
  ComponentRefUpd();

  const int foreign = target->FForeignNames.IndexOf(name);
  if (foreign >= 0) target->FForeignNames.Delete(foreign);
  target->AddComponent(name, title, className);
  target->ComponentRefUpd();
}
