#include "platform/classes/component.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/classes/code_pages.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/format.h"
#include "platform/classes/lists.h"
#include "platform/classes/name_map.h"
#include "platform/system/window_system.h"

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TComponent", &TPersistent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TComponent, std::int32_t>("Tag", &TComponent::Tag, &TComponent::SetTag, 0));
    return c;
  }();
  return info;
}

bool IsValidIdent(std::string_view name) { return name.size() <= MaxIdentLength && IsIdentifier(name); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

namespace {

// The owned components' index holds the components themselves and hashes and compares them by
// their names, so that a name is kept once, in its component.
struct ComponentNameHash {
  std::size_t operator()(const TComponent* c) const { return TFoldedNameHash{}(c->Name()); }
  std::size_t operator()(std::string_view name) const { return TFoldedNameHash{}(name); }
};
struct ComponentNameEqual {
  bool operator()(const TComponent* a, const TComponent* b) const { return SameText(a->Name(), b->Name()); }
  bool operator()(const TComponent* a, std::string_view b) const { return SameText(a->Name(), b); }
};
struct Indexed {};

std::uint64_t designInfoChanges = 0;

}  // namespace

struct TComponent::Owned {
  std::vector<TComponent*> Components;  // in insertion order
  // The owned components that may hear notifications, in Components order.
  std::vector<Listener> Listeners;
  // The named owned components by name, letter case folded as SameText folds it. A root of a big
  // form owns thousands of components, and its index is looked up for every one of them while the
  // form is read. A component is out of the index while its name changes. A slot holds the
  // component's hash, so that a probe reads no component but the one it finds; the index may be
  // three quarters full, since a form of many components holds it all the time.
  THashTable<TComponent*, Indexed, ComponentNameHash, ComponentNameEqual, 6> ByName;
  std::uint64_t NamesGivenUp = 0;
  std::uint64_t Removals = 0;
};

TComponent::Owned& TComponent::OwnedNeeded() {
  if (!FOwned) FOwned = std::make_unique<Owned>();
  return *FOwned;
}

int TComponent::ComponentCount() const { return FOwned ? static_cast<int>(FOwned->Components.size()) : 0; }
std::uint64_t TComponent::NamesGivenUp() const { return FOwned ? FOwned->NamesGivenUp : 0; }
std::uint64_t TComponent::OwnedRemovals() const { return FOwned ? FOwned->Removals : 0; }

TComponent::TComponent(TComponent* owner) {
  static std::uint64_t serials = 0;
  FSerial = ++serials;
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  DestroyComponents();
  if (FOwner) {
    // A receiver of the removal notice may throw; a destructor lets nothing out.
    try {
      FOwner->RemoveComponent(this);
    } catch (...) {
      WindowSystem::Current().HandleException(std::current_exception());
    }
  }
}

void TComponent::SetDesignInfo(std::int32_t value) {
  if (value == FDesignInfo) return;
  FDesignInfo = value;
  ++designInfoChanges;
}

std::uint64_t TComponent::DesignInfoChanges() { return designInfoChanges; }

void TComponent::SetName(const std::string& name) {
  if (name == FName) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(Format("'%s' is not a valid component name", name));
  if (FOwner && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this) throw EComponentError(Format("A component named %s already exists", name));
  }
  if (FOwner) FOwner->UnindexName(this);
  FName = name;
  if (FOwner) FOwner->IndexName(this);
}

void TComponent::IndexName(TComponent* component) {
  if (component->FName.empty()) return;
  // A name already indexed stays with the component that has it.
  OwnedNeeded().ByName.TryAdd(component, {});
}

void TComponent::UnindexName(TComponent* component) {
  if (component->FName.empty() || !FOwned) return;
  if (TComponent* const* indexed = FOwned->ByName.FindKey(component->FName); indexed && *indexed == component)
    FOwned->ByName.Erase(component->FName);
  ++FOwned->NamesGivenUp;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) ListIndexError(index);
  return FOwned->Components[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || !FOwned) return nullptr;
  TComponent* const* found = FOwned->ByName.FindKey(name);
  return found ? *found : nullptr;
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FOwned->Components;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentState(TComponentStateItem s, bool on) {
  const bool deaf = DeafToInsertions();
  if (on) FComponentState.Include(s);
  else FComponentState.Exclude(s);
  if (deaf != DeafToInsertions()) UpdateDeafness();
}

void TComponent::IgnoreInsertionsWhileLoading() {
  FIgnoresInsertionsWhileLoading = true;
  UpdateDeafness();
}

void TComponent::UpdateDeafness() {
  if (!FOwner || !FListening) return;
  // Mostly the component just read, the owner's last.
  auto& listeners = FOwner->FOwned->Listeners;
  auto it = std::find_if(listeners.rbegin(), listeners.rend(), [&](const Listener& l) { return l.Component == this; });
  if (it != listeners.rend()) it->Deaf = DeafToInsertions();
}

void TComponent::SetDesigning(bool designing) {
  SetComponentState(csDesigning, designing);
  if (FOwned)
    for (TComponent* c : FOwned->Components) c->SetDesigning(designing);
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  // Names stay unique among an owner's components; a refused component keeps its old owner.
  if (!component->FName.empty() && FindComponent(component->FName))
    throw EComponentError(Format("A component named %s already exists", component->FName));
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  Owned& owned = OwnedNeeded();
  owned.Components.push_back(component);
  component->FOwner = this;
  IndexName(component);
  // Appended last, so the listeners stay in list order.
  owned.Listeners.push_back({component, owned.Components.size() - 1, component->DeafToInsertions()});
  component->FListening = true;
  // An owner of components passes notifications on, so its own owner must call it again.
  if (FOwner && !FListening) FOwner->AddListener(this);
  if (InState(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::AddListener(TComponent* component) {
  if (!FOwned) return;
  auto& components = FOwned->Components;
  auto& listeners = FOwned->Listeners;
  auto place = std::find(components.begin(), components.end(), component);
  if (place == components.end() || component->FListening) return;
  const auto index = static_cast<std::size_t>(place - components.begin());
  auto at = std::lower_bound(listeners.begin(), listeners.end(), index,
                             [](const Listener& l, std::size_t i) { return l.Index < i; });
  listeners.insert(at, {component, index, component->DeafToInsertions()});
  component->FListening = true;
}

void TComponent::DropListener(TComponent* component) {
  if (!component->FListening) return;
  auto& listeners = FOwned->Listeners;
  auto it =
      std::find_if(listeners.begin(), listeners.end(), [&](const Listener& l) { return l.Component == component; });
  if (it != listeners.end()) listeners.erase(it);
  component->FListening = false;
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  // An owned component means the owner's lists exist.
  Owned& owned = *FOwned;
  ++owned.Removals;
  // The removed component still stands in the list while everyone hears of it. It leaves the
  // list also when a receiver throws, so that no owner keeps a component it no longer holds.
  auto leave = [&] {
    auto& components = owned.Components;
    auto it = std::find(components.begin(), components.end(), component);
    if (it == components.end()) return;
    const auto index = static_cast<std::size_t>(it - components.begin());
    components.erase(it);
    DropListener(component);
    for (Listener& l : owned.Listeners)
      if (l.Index > index) --l.Index;
    UnindexName(component);
    component->FOwner = nullptr;
  };
  try {
    Notification(component, opRemove);
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // From the last owned component to the first; a receiver may remove components meanwhile. The
  // position i is the one a walk over every owned component would be at: the components between
  // two listeners would do nothing there, so the walk goes straight to the next listener at or
  // before i, looked up anew after every call because a receiver may change both lists.
  if (!FOwned) return;
  auto& listeners = FOwned->Listeners;
  int i = ComponentCount() - 1;
  while (i >= 0) {
    auto next = std::upper_bound(listeners.begin(), listeners.end(), static_cast<std::size_t>(i),
                                 [](std::size_t at, const Listener& l) { return at < l.Index; });
    // Those deaf to an insertion are passed over without a call, so nothing changes meanwhile.
    if (operation == opInsert)
      while (next != listeners.begin() && std::prev(next)->Deaf) --next;
    if (next == listeners.begin()) break;
    --next;
    TComponent* receiver = next->Component;
    i = static_cast<int>(next->Index);
    if (receiver->ComponentCount() == 0 && receiver->KeepsBaseNotification()) {
      // It would pass the notification on to nobody, now and until it owns components.
      receiver->FListening = false;
      listeners.erase(next);
      continue;
    }
    receiver->Notification(component, operation);
    --i;
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::Loaded() { SetComponentState(csLoading, false); }

void TComponent::Destroying() {
  if (InState(csDestroying)) return;
  SetComponentState(csDestroying, true);
  if (FOwned)
    for (TComponent* c : FOwned->Components) c->Destroying();
}

void TComponent::DestroyComponents() {
  if (!FOwned) return;
  auto& components = FOwned->Components;
  auto& listeners = FOwned->Listeners;
  while (!components.empty()) {
    TComponent* last = components.back();
    components.pop_back();
    if (!listeners.empty() && listeners.back().Component == last) listeners.pop_back();
    last->FListening = false;
    UnindexName(last);
    last->FOwner = nullptr;
    delete last;
  }
}

void TComponent::DefineProperties(TFiler& filer) {
  // The halves are written as the unsigned 16-bit words they are stored as.
  auto low = [](std::int32_t info) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(info) & 0xFFFF); };
  auto high = [](std::int32_t info) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(info) >> 16); };
  filer.DefineProperty(
      "Left",
      [this, high](TReader& r) {
        auto v = static_cast<std::uint16_t>(r.ReadInteger());
        SetDesignInfo(static_cast<std::int32_t>((static_cast<std::uint32_t>(high(FDesignInfo)) << 16) | v));
      },
      [this, low](TWriter& w) { w.WriteInteger(low(FDesignInfo)); },
      low(FDesignInfo) != filer.AncestorInteger("Left").value_or(0));
  filer.DefineProperty(
      "Top",
      [this, low](TReader& r) {
        auto v = static_cast<std::uint16_t>(r.ReadInteger());
        SetDesignInfo(static_cast<std::int32_t>((static_cast<std::uint32_t>(v) << 16) | low(FDesignInfo)));
      },
      [this, high](TWriter& w) { w.WriteInteger(high(FDesignInfo)); },
      high(FDesignInfo) != filer.AncestorInteger("Top").value_or(0));
}
