// The collection pass: which components a collector takes, the records and their buttons, and the
// foreign names by which the collectors of one form keep out of each other's way.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/classes/name_map.h"
#include "platform/controls/application.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"
#include "trovix/form_shared.h"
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

// What AddComponent asks about the records of the other collectors and of this one, answered by
// look-ups instead of walks, so that a pass costs the same per component on any form. The views
// point into the records' names, which outlive the step that uses them (no record goes during
// it); the part of this collector's own records is kept for the next pass only while they stay
// as they are.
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
    bool Empty() const { return Names.empty() && Components.empty() && Unresolved.Empty(); }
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
  TTrovebar::SharedState();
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
  // The popup menu and its items being made ask for nothing.
  if (!component || FMakingMenu) return;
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
  Shared& shared = SharedState();

  // Since the last pass, when the form's components only grew (none went, no name was given up),
  // and neither this collector's records and foreign names nor any other collector's records
  // changed but by this one's own pass: the named components met then would meet the same
  // answer again (held here, barred or not collectable), every foreign name and record still
  // finds its component, and only the components that had no name then and those that came
  // since need the steps.
  const std::optional<Passed> last = std::move(FPassed);
  FPassed.reset();
  const bool settled = last && last->Form == FForm && last->FormRemovals == FForm->OwnedRemovals() &&
                       last->FormNamesGivenUp == FForm->NamesGivenUp() && last->Components <= FForm->ComponentCount() &&
                       last->Records == FNVCs.Changes() && last->RecordCount <= FNVCs.Count() &&
                       last->Foreign == FForeignNames.Changes() && last->RecordLists == shared.RecordLists;
  // A collector that holds nothing meets every component as the last pass that held nothing and
  // took nothing met it, while the form's components only grew and no record list changed: what
  // it could collect is held elsewhere, and it bars the same names.
  const bool empty = FNVCs.Count() == 0 && FForeignNames.Count() == 0;
  const auto& survey = shared.Surveyed;
  const bool surveyed = !settled && empty && survey && survey->Form == FForm &&
                        survey->FormRemovals == FForm->OwnedRemovals() &&
                        survey->FormNamesGivenUp == FForm->NamesGivenUp() &&
                        survey->Components <= FForm->ComponentCount() && survey->RecordLists == shared.RecordLists;

  // A foreign name is kept only while the form has a component of that name: once the component
  // is gone its name is free again, for a component made later under the same name.
  if (!settled)
    for (int i = FForeignNames.Count() - 1; i >= 0; --i)
      if (!FForm->FindComponent(FForeignNames[i])) FForeignNames.Delete(i);

  const int kept = settled ? last->RecordCount : 0;
  for (int i = std::as_const(FNVCs).Count() - 1; i >= kept; --i) {
    const std::unique_ptr<TNVC>& record = std::as_const(FNVCs)[i];
    if (record && FForm->FindComponent(record->Name)) continue;
    // A record of no component whose name finds none held nothing.
    const bool idle = !record || !record->Component;
    const std::uint64_t before = shared.RecordLists;
    FreeNVC(FNVCs[i]);
    FNVCs.Delete(i);
    if (idle) shared.IdleRecordChanges += shared.RecordLists - before;
  }

  // The components to take, in the form's order: all of them, or those that had no name last
  // time and those that came since.
  const int count = FForm->ComponentCount();
  const bool whole = !settled && !surveyed;
  std::vector<int> places = settled ? last->Unnamed : surveyed ? survey->Unnamed : std::vector<int>{};
  // A collector that alone holds records asks about each component in turn: the census of what
  // every collector holds would answer the same after one more look at each of its records.
  const bool alone = whole && FNVCs.Count() > 0 && AloneHolding();
  const int from = settled ? last->Components : surveyed ? survey->Components : alone ? 0 : count;
  for (int i = from; i < count; ++i) places.push_back(i);
  if (surveyed) FForeignNames.Share(survey->Foreign);
  std::vector<int> unnamed;
  // The other collectors' records do not change while this pass runs; this collector's records
  // and foreign names grow only through AddComponent, which keeps the index in step. The index of
  // this collector's own records lasts from pass to pass while they stay as they are.
  std::shared_ptr<PassIndex> index = settled && last->RecordCount == FNVCs.Count() ? std::move(FOwnIndex) : nullptr;
  FOwnIndex.reset();
  if (!index) index = TakeReadIndex();
  if (!index) {
    index = std::make_shared<PassIndex>();
    BuildPassIndex(*index, true);
  }
  if (whole && !alone) AddEveryComponent(*index, unnamed);
  bool othersIndexed = false;
  for (int i : places) {
    TComponent* component = FForm->Components(i);
    if (component->Name().empty()) {
      unnamed.push_back(i);
      continue;
    }
    if (!CanWeCollect(component)) continue;
    if (!othersIndexed) BuildPassIndex(*index, false);
    othersIndexed = true;
    AddComponent(component->Name(), component->Name(), component->ClassName(), *index);
  }
  index->Others = {};
  index->Related = nullptr;
  // What this pass found, as it stands before the refresh: a record that the refresh renames
  // after its component no longer holds the old name, which a later pass must see.
  Passed passed{
      FForm,           FForm->OwnedRemovals(), FForm->NamesGivenUp(),   FForm->ComponentCount(), std::move(unnamed),
      FNVCs.Changes(), FNVCs.Count(),          FForeignNames.Changes(), shared.RecordLists};
  if ((empty || surveyed) && FNVCs.Count() == 0)
    shared.Surveyed = Shared::Survey{
        FForm,          passed.FormRemovals, passed.FormNamesGivenUp, passed.RecordLists, passed.Components,
        passed.Unnamed, FForeignNames};

  ComponentRefUpd();
  ShowComponents(false);
  UpdateTabList();
  // The index of no records is made again in no time; many collectors of a form hold none.
  if (FNVCs.Count() > 0) FOwnIndex = std::move(index);
  FPassed = std::move(passed);
}

TTrovebar::Shared& TTrovebar::SharedState() { return PlatformContext::Current().Get<Shared>(); }

void TTrovebar::CollectorMade() {
  // The base construction put this collector at the end of its form's components, before it was
  // one: a list that saw the form since then missed it.
  auto& seen = SharedState().Seen;
  if (FForm && seen.Form == FForm && seen.Components == FForm->ComponentCount() &&
      FForm->Components(FForm->ComponentCount() - 1) == this)
    seen.Bars.push_back(this);
}

void TTrovebar::CollectorGone() { ++SharedState().CollectorsGone; }

void TTrovebar::SideChanged() { ++SharedState().Sides; }

void TTrovebar::OwnSideChanged() {
  Shared& shared = SharedState();
  std::optional<Shared::Sayings>& said = shared.Said;
  // What the collectors before it said still holds when this one has not been heard yet, as the
  // last of its form while it is read: it has no say until the next one is made.
  const bool unheard = said && said->Form == FForm && said->Sides == shared.Sides && FForm &&
                       said->Heard < FormCollectors().size() && FormCollectors().back() == this;
  SideChanged();
  if (unheard) said->Sides = shared.Sides;
}

void TTrovebar::AutoHideChanged() { ++SharedState().AutoHides; }

const std::vector<TTrovebar*>& TTrovebar::FormCollectors() const {
  Shared& shared = SharedState();
  auto& seen = shared.Seen;
  const int count = FForm ? FForm->ComponentCount() : 0;
  int from = 0;
  if (seen.Form == FForm && seen.FormRemovals == (FForm ? FForm->OwnedRemovals() : 0) && seen.Components <= count &&
      seen.Collectors == shared.CollectorsGone)
    from = seen.Components;
  else seen.Bars.clear();
  for (int i = from; i < count; ++i)
    if (auto* bar = dynamic_cast<TTrovebar*>(FForm->Components(i))) seen.Bars.push_back(bar);
  seen.Form = FForm;
  seen.FormRemovals = FForm ? FForm->OwnedRemovals() : 0;
  seen.Components = count;
  seen.Collectors = shared.CollectorsGone;
  return seen.Bars;
}

bool TTrovebar::AloneHolding() {
  for (const TTrovebar* other : FormCollectors())
    if (other != this && other->FNVCs.Count() > 0) return false;
  return true;
}

void TTrovebar::BuildPassIndex(PassIndex& index, bool own) {
  if (own) {
    index.Own.Reserve(static_cast<std::size_t>(FNVCs.Count()));
    for (const auto& record : std::as_const(FNVCs))
      if (record) index.Own.Add(*record);
    return;
  }
  std::vector<const TTrovebar*> others;
  std::size_t held = 0;
  for (const TTrovebar* other : FormCollectors()) {
    if (other == this) continue;
    others.push_back(other);
    held += static_cast<std::size_t>(other->FNVCs.Count());
    if (!index.Related && other->FForeignNames.Count() > 0) index.Related = &other->FForeignNames;
  }
  index.Others.Reserve(held);
  for (const TTrovebar* other : others)
    for (const auto& record : other->FNVCs)
      if (record) index.Others.Add(*record);
}

const TTrovebar::Census& TTrovebar::FormCensus() {
  Shared& shared = SharedState();
  std::optional<Census>& census = shared.Counted;
  const std::uint64_t holdings = shared.RecordLists - shared.IdleRecordChanges;
  const void* excluded = Unit().ExcludedClassNames.get();
  // A component may get its first name without any name given up.
  auto stillUnnamed = [&] {
    for (int i : census->Unnamed)
      if (!FForm->Components(i)->Name().empty()) return false;
    return true;
  };
  if (census && census->Form == FForm && census->FormRemovals == FForm->OwnedRemovals() &&
      census->FormNamesGivenUp == FForm->NamesGivenUp() && census->Components == FForm->ComponentCount() &&
      census->Collectors == shared.CollectorsGone && census->Holdings == holdings && census->Excluded == excluded &&
      stillUnnamed())
    return *census;

  // What each record holds, as a pass asks about a component of the form: a record holds the
  // component of exactly its name, the component it resolved to, and, not resolved yet, the
  // component its name finds.
  std::vector<std::pair<const TComponent*, const TTrovebar*>> held;
  for (const TTrovebar* bar : FormCollectors())
    for (const auto& record : std::as_const(bar->FNVCs)) {
      if (!record) continue;
      const TComponent* named = FForm->FindComponent(record->Name);
      if (named && (!record->Component || named->Name() == record->Name)) held.emplace_back(named, bar);
      else named = nullptr;
      if (record->Component && record->Component != named) held.emplace_back(record->Component, bar);
    }
  std::sort(held.begin(), held.end(),
            [](const auto& a, const auto& b) { return std::less<const TComponent*>{}(a.first, b.first); });

  census.emplace();
  census->Form = FForm;
  census->FormRemovals = FForm->OwnedRemovals();
  census->FormNamesGivenUp = FForm->NamesGivenUp();
  census->Components = FForm->ComponentCount();
  census->Collectors = shared.CollectorsGone;
  census->Holdings = holdings;
  census->Excluded = excluded;
  for (int i = 0; i < census->Components; ++i) {
    TComponent* component = FForm->Components(i);
    if (component->Name().empty()) {
      census->Unnamed.push_back(i);
      continue;
    }
    if (!CanWeCollect(component)) continue;
    auto first = std::lower_bound(held.begin(), held.end(), component, [](const auto& entry, const TComponent* c) {
      return std::less<const TComponent*>{}(entry.first, c);
    });
    if (first == held.end() || first->first != component) {
      census->Unheld.push_back(i);
      continue;
    }
    const TTrovebar* holder = first->second;
    for (auto it = first; it != held.end() && it->first == component; ++it)
      if (it->second != holder) holder = nullptr;
    census->HeldComponents.push_back(component);
    census->Holders.push_back(holder);
  }
  census->Held = std::make_shared<TSharedNameList::Storage>();
  census->Held->Reserve(census->HeldComponents.size());
  for (const TComponent* component : census->HeldComponents) census->Held->Append(component->Name());
  return *census;
}

void TTrovebar::AddEveryComponent(PassIndex& index, std::vector<int>& unnamed) {
  const Census& census = FormCensus();
  unnamed = census.Unnamed;
  // What nobody holds this collector takes, unless it bars the name.
  for (int i : census.Unheld) {
    TComponent* component = FForm->Components(i);
    if (FForeignNames.IndexOf(component->Name()) >= 0) continue;
    index.Own.Add(AppendRecord(component->Name(), component->Name(), component->ClassName(), component));
  }
  // What is held it bars, in the form's order, apart from what it alone holds and the names it
  // bars already.
  const int heldCount = static_cast<int>(census.HeldComponents.size());
  std::vector<int> passed;
  auto passOver = [&](const TComponent* component) {
    if (!component) return;
    const int place = census.Held->Find(component->Name(), 0, heldCount);
    if (place >= 0 && census.HeldComponents[static_cast<std::size_t>(place)] == component &&
        census.Holders[static_cast<std::size_t>(place)] == this)
      passed.push_back(place);
  };
  for (const auto& record : std::as_const(FNVCs)) {
    if (!record) continue;
    const TComponent* named = FForm->FindComponent(record->Name);
    if (named && (!record->Component || named->Name() == record->Name)) passOver(named);
    passOver(record->Component);
  }
  for (int i = 0; i < FForeignNames.Count(); ++i)
    if (const int place = census.Held->Find(FForeignNames[i], 0, heldCount); place >= 0) passed.push_back(place);
  std::sort(passed.begin(), passed.end());
  int begin = 0;
  for (int place : passed) {
    FForeignNames.AddRun(census.Held, begin, place);
    begin = std::max(begin, place + 1);
  }
  FForeignNames.AddRun(census.Held, begin, heldCount);
}

void TTrovebar::AddComponents(const NextTriple& next) {
  Shared& shared = SharedState();
  const std::optional<Shared::Reading>& read = shared.Read;
  // The stored lists read before this one made records that are indexed already, while no record
  // list changed since and this collector holds none.
  const bool indexed = read && read->Form == FForm && FForm && read->FormRemovals == FForm->OwnedRemovals() &&
                       read->FormNamesGivenUp == FForm->NamesGivenUp() && read->Collectors == shared.CollectorsGone &&
                       read->RecordLists == shared.RecordLists && FNVCs.Count() == 0;
  std::shared_ptr<PassIndex> index = indexed ? shared.Read->Held : std::make_shared<PassIndex>();
  const TTrovebar* sole = indexed ? shared.Read->Sole : nullptr;
  shared.Read.reset();
  if (!indexed) {
    BuildPassIndex(*index, true);
    BuildPassIndex(*index, false);
  }
  std::string name, title, className;
  while (next(name, title, className)) AddComponent(name, title, className, *index);
  if (!FForm) return;
  // What this collector took is held by another for the next one. While the others held nothing,
  // its own part of the index is that part as it stands, and stays this collector's own for its
  // first pass.
  if (FNVCs.Count() > 0) {
    if (index->Others.Empty()) {
      index->Others = std::move(index->Own);
      sole = this;
    } else {
      for (const auto& record : std::as_const(FNVCs))
        if (record) index->Others.Add(*record);
      sole = nullptr;
    }
  }
  index->Own = {};
  if (!index->Related && FForeignNames.Count() > 0) index->Related = &FForeignNames;
  shared.Read = Shared::Reading{
      FForm, FForm->OwnedRemovals(), FForm->NamesGivenUp(), shared.CollectorsGone, shared.RecordLists, std::move(index),
      sole};
}

std::shared_ptr<TTrovebar::PassIndex> TTrovebar::TakeReadIndex() {
  std::optional<Shared::Reading>& read = SharedState().Read;
  // The records of the stored list, untouched since and none resolved yet, are indexed as they
  // would be anew: by their names alone.
  if (!read || read->Form != FForm || read->Sole != this || read->RecordLists != SharedState().RecordLists)
    return nullptr;
  for (const auto& record : std::as_const(FNVCs))
    if (!record || record->Component) return nullptr;
  auto index = std::make_shared<PassIndex>();
  index->Own = std::move(read->Held->Others);
  read.reset();
  return index;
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

  for (const TTrovebar* other : FormCollectors()) {
    if (other == this) continue;
    for (const auto& record : std::as_const(other->FNVCs)) {
      if (holds(record)) {
        FForeignNames.Add(name);
        return;
      }
    }
  }
  for (const auto& record : std::as_const(FNVCs))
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
  record->ClassName = TSharedText(className);
  record->Title = title;
  record->Component = nullptr;

  auto button = std::make_unique<TSpeedButton>(nullptr);
  button->SetVisible(true);
  button->SetParent(this);
  button->SetWidth(FButtonWidth);
  button->SetHeight(FButtonHeight);
  if (!FButtonMouseDown) {
    FButtonMouseDown = [this](TObject* sender, TMouseButton mouseButton, TShiftState shift, int x, int y) {
      BtnClick(sender, mouseButton, shift, x, y);
    };
    FButtonDblClick = [this](TObject* sender) { BtnDblClick(sender); };
  }
  button->OnMouseDown() = FButtonMouseDown;
  button->OnDblClick() = FButtonDblClick;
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
  // An empty list stays as it is, untouched.
  if (FNVCs.Count() == 0) return;
  // The buttons leave the bar from the last, each from the end of the bar's control list, before
  // the records are freed from the first.
  for (int i = FNVCs.Count() - 1; i >= 0; --i)
    if (FNVCs[i] && FNVCs[i]->Button) FNVCs[i]->Button->SetParent(nullptr);
  for (auto& record : FNVCs)
    if (record) FreeNVC(record);
  FNVCs.Clear();
}
