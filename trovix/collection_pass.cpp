// The collection pass: which components a collector takes, the records and their buttons, and the
// foreign names by which the collectors of one form keep out of each other's way.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/classes/name_map.h"
#include "platform/controls/application.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

namespace {

// The unit's state, the platform context's. The excluded names are compared exactly along the
// whole class chain, in this order.
struct UnitState {
  std::unique_ptr<std::vector<std::string>> ExcludedClassNames;
  int Holders = 0;
};
UnitState& Unit() { return PlatformContext::Current().Get<UnitState>(); }

// The program that links the unit holds it for the whole life of every platform context.
const bool programHold = (PlatformContext::AddProgramUnit({&TrovixUnitInitialization, &TrovixUnitFinalization}), true);

using FoldedNames = TNameSet<>;

}  // namespace

// What AddComponent asks about the records of the other collectors and of this one, and about the
// foreign names, answered by look-ups instead of walks, so that a pass costs the same per
// component on any form. The views point into the records' names, which outlive the step that
// uses them (no record goes during it).
struct TTrovebar::PassIndex {
  struct Holders {
    std::unordered_set<std::string_view> Names;        // exact, as record names compare
    std::unordered_set<const TComponent*> Components;  // of the resolved records
    // Of the records not resolved yet: the form's component of such a name is the one the record
    // will resolve to, and the form's names are unique ignoring case.
    FoldedNames Unresolved;

    void Reserve(std::size_t records) {
      Names.reserve(records);
      Components.reserve(records);
    }
    void Add(const TNVC& record) {
      Names.insert(record.Name);
      if (record.Component) Components.insert(record.Component);
      else Unresolved.TryAdd(record.Name, true);
    }
    bool Hold(const std::string& name, const TComponent* named) const {
      if (Names.contains(name)) return true;
      if (!named) return false;
      return Components.contains(named) || Unresolved.Contains(name);
    }
  };
  Holders Others;
  Holders Own;
  // The foreign names of another collector, whose storage this collector's list may share.
  const TSharedNameList* Related = nullptr;
};

void TrovixUnitInitialization() {
  UnitState& unit = Unit();
  if (unit.Holders++ > 0) return;
  unit.ExcludedClassNames = std::make_unique<std::vector<std::string>>(
      std::vector<std::string>{"TField", "TControl", "TTrovebar", "TMenuItem"});
  RegisterClass(TTrovebar::StaticClass());
}

void TrovixUnitFinalization() {
  UnitState& unit = Unit();
  if (unit.Holders == 0 || --unit.Holders > 0) return;
  UnregisterClass(TTrovebar::StaticClass());
  unit.ExcludedClassNames.reset();
}

bool TrovixUnitInitialized() { return Unit().ExcludedClassNames != nullptr; }

void TTrovebar::Notification(TComponent* component, TOperation operation) {
  if (!component) return;
  // Before anything else: whatever happens next, no record may keep a component that is going.
  if (operation == opRemove) ComponentGone(component);
  if (component->Name() == Name()) return;
  // Only a plainly designed collector asks for a pass: not while reading, being destroyed or
  // inherited from an ancestor form.
  if (ComponentState() == TComponentState{csDesigning})
    PostMessageA(Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(this));
  TCustomControl::Notification(component, operation);
}

void TTrovebar::ComponentGone(TComponent* component) {
  for (auto& record : FNVCs)
    if (record && record->Component == component) record->Component = nullptr;
  if (FEditor && FEditor->Component() == component) FEditor.reset();
}

void TTrovebar::CMCollect(TMessage& message) {
  if (message.LParam != reinterpret_cast<LPARAM>(this)) return;
  // Draining the queue first lets the requests of the other collectors run their passes before
  // this one, so that of several collectors the last to ask takes a new component.
  std::weak_ptr<int> alive = FAliveToken;
  Application().ProcessMessages();
  // A message handled meanwhile may have deleted this collector.
  if (alive.expired()) return;
  Collect();
}

void TTrovebar::Collect() {
  if (InState(csLoading) || !FDesigning || !FForm) return;
  BringToFront();

  // A foreign name is kept only while the form has a component of that name: once the component
  // is gone its name is free again, for a component made later under the same name.
  for (int i = FForeignNames.Count() - 1; i >= 0; --i)
    if (!FForm->FindComponent(FForeignNames[i])) FForeignNames.Delete(i);

  for (int i = FNVCs.Count() - 1; i >= 0; --i) {
    if (FNVCs[i] && FForm->FindComponent(FNVCs[i]->Name)) continue;
    FreeNVC(FNVCs[i]);
    FNVCs.Delete(i);
  }

  // The other collectors' records do not change while this pass runs; this collector's records
  // and foreign names grow only through AddComponent, which keeps the index in step.
  PassIndex index;
  BuildPassIndex(index);

  const int count = FForm->ComponentCount();
  for (int i = 0; i < count; ++i) {
    TComponent* component = FForm->Components(i);
    if (component->Name().empty()) continue;
    if (!CanWeCollect(component)) continue;
    AddComponent(component->Name(), component->Name(), component->ClassName(), index);
  }

  ComponentRefUpd();
  ShowComponents(false);
  UpdateTabList();
}

void TTrovebar::BuildPassIndex(PassIndex& index) const {
  std::vector<const TTrovebar*> others;
  std::size_t held = 0;
  for (int i = 0; FForm && i < FForm->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TTrovebar*>(FForm->Components(i));
    if (!other || other == this) continue;
    others.push_back(other);
    held += static_cast<std::size_t>(other->FNVCs.Count());
    if (!index.Related && other->FForeignNames.Count() > 0) index.Related = &other->FForeignNames;
  }
  index.Others.Reserve(held);
  for (const TTrovebar* other : others)
    for (const auto& record : other->FNVCs)
      if (record) index.Others.Add(*record);
  index.Own.Reserve(static_cast<std::size_t>(FNVCs.Count()));
  for (const auto& record : FNVCs)
    if (record) index.Own.Add(*record);
}

void TTrovebar::AddComponents(const NextTriple& next) {
  PassIndex index;
  BuildPassIndex(index);
  std::string name, title, className;
  while (next(name, title, className)) AddComponent(name, title, className, index);
}

bool TTrovebar::CanWeCollect(TComponent* component) const {
  // Without the unit's state (the unit finalised) nothing is collected.
  const auto& excludedNames = Unit().ExcludedClassNames;
  if (!component || !excludedNames) return false;
  for (const std::string& excluded : *excludedNames)
    for (const TClassInfo* cls = &component->ClassType(); cls; cls = cls->Parent)
      if (cls->Name == excluded) return false;
  return true;
}

bool TTrovebar::MayHold(TComponent* component) const {
  return component && component != this && CanWeCollect(component);
}

void TTrovebar::AddComponent(const std::string& name, const std::string& title, const std::string& className) {
  if (FForeignNames.IndexOf(name) >= 0) return;

  // A rename sends no notification, so a holder's record may still carry the old name: a record
  // already resolved to the very component of that name holds it too. So does a record not yet
  // resolved (a form just read) whose name finds that component, which it will resolve to.
  TComponent* named = FForm ? FForm->FindComponent(name) : nullptr;
  auto holds = [&](const std::unique_ptr<TNVC>& record) {
    if (!record) return false;
    if (record->Name == name) return true;
    if (!named) return false;
    return record->Component ? record->Component == named : FForm->FindComponent(record->Name) == named;
  };

  if (FForm) {
    for (int i = 0; i < FForm->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TTrovebar*>(FForm->Components(i));
      if (!other || other == this) continue;
      for (const auto& record : other->FNVCs) {
        if (holds(record)) {
          FForeignNames.Add(name);
          return;
        }
      }
    }
  }
  for (const auto& record : FNVCs)
    if (holds(record)) return;

  AppendRecord(name, title, className, named);
}

void TTrovebar::AddComponent(const std::string& name, const std::string& title, const std::string& className,
                             PassIndex& index) {
  // The steps of the public AddComponent, in its order.
  if (FForeignNames.IndexOf(name) >= 0) return;
  TComponent* named = FForm ? FForm->FindComponent(name) : nullptr;
  if (index.Others.Hold(name, named)) {
    FForeignNames.Add(name, index.Related);
    return;
  }
  if (index.Own.Hold(name, named)) return;
  index.Own.Add(AppendRecord(name, title, className, named));
}

TNVC& TTrovebar::AppendRecord(const std::string& name, const std::string& title, const std::string& className,
                              TComponent* named) {
  auto record = std::make_unique<TNVC>();
  record->Name = name;
  record->ClassName = className;
  record->Title = title;
  record->Component = nullptr;

  auto button = std::make_unique<TSpeedButton>(nullptr);
  button->SetVisible(true);
  button->SetParent(this);
  button->SetWidth(FButtonWidth);
  button->SetHeight(FButtonHeight);
  button->OnMouseDown = [this](TObject* sender, TMouseButton mouseButton, TShiftState shift, int x, int y) {
    BtnClick(sender, mouseButton, shift, x, y);
  };
  button->OnDblClick = [this](TObject* sender) { BtnDblClick(sender); };
  button->SetGroupIndex(1);
  button->SetLayout(FLayout);
  button->SetMargin(FMargin);
  button->SetSpacing(FSpacing);
  if (FShowTitles) button->SetCaption(title);
  if (FShowPicture) {
    if (HBITMAP old = button->Glyph()->ReleaseHandle()) DeleteObject(old);
    button->Glyph()->SetHandle(named ? GetPaletteBitmap(named) : 0);
  }
  record->Button = std::move(button);
  TNVC& added = *record;
  FNVCs.Add(std::move(record));
  return added;
}

void TTrovebar::FreeNVC(std::unique_ptr<TNVC>& record) {
  if (!record) return;
  record->Button.reset();
  record.reset();
}

void TTrovebar::FreeNVCs() {
  // The buttons leave the bar from the last, each from the end of the bar's control list, before
  // the records are freed from the first.
  for (int i = FNVCs.Count() - 1; i >= 0; --i)
    if (FNVCs[i] && FNVCs[i]->Button) FNVCs[i]->Button->SetParent(nullptr);
  for (auto& record : FNVCs)
    if (record) FreeNVC(record);
  FNVCs.Clear();
}
