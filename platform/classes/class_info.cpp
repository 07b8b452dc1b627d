#include "platform/classes/class_info.h"

#include <algorithm>
#include <deque>

#include "platform/classes/component.h"

namespace {
struct Registry {
  std::vector<const TClassInfo*> Classes;
  std::deque<TClassInfo> Runtime;  // stable addresses
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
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

const TPropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropertyInfo& p : c->Properties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

std::vector<const TPropertyInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  // A class that redeclares an ancestor's property replaces it in the ancestor's place.
  std::vector<const TPropertyInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropertyInfo& p : (*it)->Properties) {
      auto same = std::find_if(result.begin(), result.end(), [&](const TPropertyInfo* q) { return SameText(q->Name, p.Name); });
      if (same != result.end()) *same = &p;
      else result.push_back(&p);
    }
  }
  return result;
}

const TClassInfo& TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, {}, {}};
  return info;
}

void RegisterClass(const TClassInfo& cls) {
  auto& classes = TheRegistry().Classes;
  for (const TClassInfo*& c : classes) {
    if (SameText(c->Name, cls.Name)) {
      c = &cls;
      return;
    }
  }
  classes.push_back(&cls);
}

void UnregisterClass(const TClassInfo& cls) { std::erase(TheRegistry().Classes, &cls); }

const TClassInfo* FindClass(std::string_view name) {
  for (const TClassInfo* c : TheRegistry().Classes)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

std::vector<const TClassInfo*> RegisteredClasses() { return TheRegistry().Classes; }

TClassInfo& MakeRuntimeClass(std::string name, const TClassInfo* parent) {
  TClassInfo& info = TheRegistry().Runtime.emplace_back();
  info.Name = std::move(name);
  info.Parent = parent;
  return info;
}

bool TPropertyInfo::Stored(const TObject& object) const {
  if (NeverStored) return false;
  if (IsStored) return IsStored(object);
  if (Default && GetOrd) return GetOrd(object) != *Default;
  return true;
}
