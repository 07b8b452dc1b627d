#include "platform/classes/class_info.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/classes/component.h"
#include "platform/system/platform_context.h"

namespace {
// The registered classes: the platform context's.
struct Registry {
  // Classes by name folded to lower case, for FindClass.
  std::unordered_map<std::string, const TClassInfo*> ByName;
};
Registry& TheRegistry() { return PlatformContext::Current().Get<Registry>(); }

// Classes made at run time are the program's, as compiled ones are: they stay for the process
// (stable addresses), whichever context registers them.
std::deque<TClassInfo>& RuntimeClasses() {
  static std::deque<TClassInfo> classes;
  return classes;
}
}  // namespace

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

bool TClassInfo::InheritsFromName(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c->Name == name) return true;
  return false;
}

std::string TClassInfo::RefusalOfOwner(const TComponent& owner) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c->OwnerRefusal) return c->OwnerRefusal(owner);
  return {};
}

const TPropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropertyInfo& p : c->Properties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const std::vector<const TPropertyInfo*>& TClassInfo::AllProperties() const {
  if (FAllPropertiesKnown) return FAllProperties;
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  // A class that redeclares an ancestor's property replaces it in the ancestor's place.
  std::vector<const TPropertyInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropertyInfo& p : (*it)->Properties) {
      auto same =
          std::find_if(result.begin(), result.end(), [&](const TPropertyInfo* q) { return SameText(q->Name, p.Name); });
      if (same != result.end()) *same = &p;
      else result.push_back(&p);
    }
  }
  FAllProperties = std::move(result);
  FAllPropertiesKnown = true;
  return FAllProperties;
}

const TClassInfo& TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, {}, {}};
  return info;
}

namespace {
std::string Folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(FoldCase(c));
  return key;
}
}  // namespace

void RegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  r.ByName.insert_or_assign(Folded(cls.Name), &cls);
}

void UnregisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  if (auto it = r.ByName.find(Folded(cls.Name)); it != r.ByName.end() && it->second == &cls) r.ByName.erase(it);
}

const TClassInfo* FindClass(std::string_view name) {
  const Registry& r = TheRegistry();
  auto it = r.ByName.find(Folded(name));
  return it == r.ByName.end() ? nullptr : it->second;
}

TClassInfo& MakeRuntimeClass(std::string name, const TClassInfo* parent) {
  TClassInfo& info = RuntimeClasses().emplace_back();
  info.Name = std::move(name);
  info.Parent = parent;
  return info;
}

bool TPropertyInfo::Stored(const TObject& object) const {
  if (NeverStored) return false;
  if (IsStored) return IsStored(object);
  if (Default && GetOrd) return GetOrd(object) != *Default;
  if (TextDefault && GetString) return GetString(object) != *TextDefault;
  return true;
}
