#include "platform/classes/component.h"

#include <algorithm>
#include <cctype>

#include "platform/classes/exceptions.h"
#include "platform/classes/format.h"
#include "platform/classes/lists.h"
#include "platform/system/window_system.h"

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TComponent", &TPersistent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TComponent, std::int32_t>("Tag", &TComponent::Tag, &TComponent::SetTag, 0));
    return c;
  }();
  return info;
}

bool IsValidIdent(std::string_view name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return alpha(c) || std::isdigit(static_cast<unsigned char>(c)); });
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

TComponent::TComponent(TComponent* owner) {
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

void TComponent::SetName(const std::string& name) {
  if (name == FName) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(Format("'%s' is not a valid component name", name));
  if (FOwner && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this) throw EComponentError(Format("A component named %s already exists", name));
  }
  FName = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) ListIndexError(index);
  return FComponents[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentState(TComponentStateItem s, bool on) {
  if (on) FComponentState.Include(s);
  else FComponentState.Exclude(s);
}

void TComponent::SetDesigning(bool designing) {
  SetComponentState(csDesigning, designing);
  for (TComponent* c : FComponents) c->SetDesigning(designing);
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  // Names stay unique among an owner's components; a refused component keeps its old owner.
  if (!component->FName.empty() && FindComponent(component->FName))
    throw EComponentError(Format("A component named %s already exists", component->FName));
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  if (InState(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  // The removed component still stands in the list while everyone hears of it. It leaves the
  // list also when a receiver throws, so that no owner keeps a component it no longer holds.
  try {
    Notification(component, opRemove);
  } catch (...) {
    std::erase(FComponents, component);
    component->FOwner = nullptr;
    throw;
  }
  std::erase(FComponents, component);
  component->FOwner = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // From the last owned component to the first; a receiver may remove components meanwhile.
  int i = ComponentCount() - 1;
  while (i >= 0) {
    FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
    --i;
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::Loaded() { SetComponentState(csLoading, false); }

void TComponent::Destroying() {
  if (InState(csDestroying)) return;
  SetComponentState(csDestroying, true);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    FComponents.pop_back();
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
        FDesignInfo = static_cast<std::int32_t>((static_cast<std::uint32_t>(high(FDesignInfo)) << 16) | v);
      },
      [this, low](TWriter& w) { w.WriteInteger(low(FDesignInfo)); }, low(FDesignInfo) != 0);
  filer.DefineProperty(
      "Top",
      [this, low](TReader& r) {
        auto v = static_cast<std::uint16_t>(r.ReadInteger());
        FDesignInfo = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) << 16) | low(FDesignInfo));
      },
      [this, high](TWriter& w) { w.WriteInteger(high(FDesignInfo)); }, high(FDesignInfo) != 0);
}
