#include "platform/designer/catalogue.h"

#include <map>
#include <stdexcept>

#include "platform/classes/exceptions.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/tabs.h"
#include "platform/designer/stand_in.h"

// The catalogue's bytes, made from catalogue.txt at build time.
extern const unsigned char TrovixCatalogueText[];
extern const std::size_t TrovixCatalogueText_size;

namespace {

struct Native {
  const TClassInfo* Class;
  TComponent* (*Make)(TComponent* owner);                                // an object of the class itself
  TComponent* (*MakeStandIn)(TComponent* owner, const TClassInfo& cls);  // one of a class derived from it
};

template <class T>
TComponent* MakeNative(TComponent* owner) {
  return new T(owner);
}

template <class Base>
TComponent* MakeStandIn(TComponent* owner, const TClassInfo& cls) {
  return new TStandIn<Base>(owner, cls);
}

const std::vector<Native>& Natives() {
  // A class directly under TControl has no window of its own, so it stands in as a graphic control.
  static const std::vector<Native> natives = {
      {&TComponent::StaticClass(), MakeNative<TComponent>, MakeStandIn<TComponent>},
      {&TControl::StaticClass(), MakeNative<TGraphicControl>, MakeStandIn<TGraphicControl>},
      {&TWinControl::StaticClass(), MakeNative<TWinControl>, MakeStandIn<TWinControl>},
      {&TCustomControl::StaticClass(), MakeNative<TCustomControl>, MakeStandIn<TCustomControl>},
      {&TGraphicControl::StaticClass(), MakeNative<TGraphicControl>, MakeStandIn<TGraphicControl>},
      {&TSpeedButton::StaticClass(), MakeNative<TSpeedButton>, MakeStandIn<TSpeedButton>},
      {&TMenu::StaticClass(), MakeNative<TMenu>, MakeStandIn<TMenu>},
      {&TMainMenu::StaticClass(), MakeNative<TMainMenu>, MakeStandIn<TMainMenu>},
      {&TPopupMenu::StaticClass(), MakeNative<TPopupMenu>, MakeStandIn<TPopupMenu>},
      {&TMenuItem::StaticClass(), MakeNative<TMenuItem>, MakeStandIn<TMenuItem>},
      {&TCustomForm::StaticClass(), MakeNative<TForm>, MakeStandIn<TForm>},
      {&TForm::StaticClass(), MakeNative<TForm>, MakeStandIn<TForm>},
      {&TDataModule::StaticClass(), MakeNative<TDataModule>, MakeStandIn<TDataModule>},
      {&TTabSet::StaticClass(), MakeNative<TTabSet>, MakeStandIn<TTabSet>},
  };
  return natives;
}

const Native* FindNative(const TClassInfo* cls) {
  for (const Native& n : Natives())
    if (n.Class == cls) return &n;
  return nullptr;
}

struct CatalogueState {
  bool Made = false;
  std::map<std::string, const TClassInfo*, std::less<>> Classes;  // the runtime classes, by exact name
  std::vector<const TClassInfo*> InOrder;
};

CatalogueState& State() {
  static CatalogueState state;
  return state;
}

// Classes made for names that only form files and opened forms know, by exact name.
std::map<std::string, const TClassInfo*, std::less<>>& MadeForNames() {
  static std::map<std::string, const TClassInfo*, std::less<>> made;
  return made;
}

// A stand-in of the class, built on its nearest native ancestor.
TComponent* ConstructStandIn(const TClassInfo& cls, TComponent* owner) {
  for (const TClassInfo* c = cls.Parent; c; c = c->Parent)
    if (const Native* native = FindNative(c)) return native->MakeStandIn(owner, cls);
  throw EClassNotFound("Class " + cls.Name + " cannot be constructed");
}

TClassInfo& MakeStandInClass(const std::string& name, const TClassInfo* parent) {
  TClassInfo& cls = MakeRuntimeClass(name, parent);
  const TClassInfo* self = &cls;
  cls.Create = [self](TComponent* owner) { return ConstructStandIn(*self, owner); };
  return cls;
}

std::string Trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<CatalogueEntry> ParseCatalogue(std::string_view text) {
  std::vector<CatalogueEntry> entries;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    std::size_t first = line.find_first_of(" \t");
    std::string rest = first == std::string::npos ? std::string{} : Trim(std::string_view(line).substr(first));
    std::size_t second = rest.find_first_of(" \t");
    CatalogueEntry e;
    e.Class = line.substr(0, first);
    e.Parent = rest.substr(0, second);
    e.Page = second == std::string::npos ? std::string{} : Trim(std::string_view(rest).substr(second));
    if (e.Parent.empty())
      throw std::invalid_argument("catalogue line " + std::to_string(number) + " names no parent: " + line);
    entries.push_back(std::move(e));
  }
  return entries;
}

std::string_view StandardCatalogueText() {
  return {reinterpret_cast<const char*>(TrovixCatalogueText), TrovixCatalogueText_size};
}

const std::vector<CatalogueEntry>& StandardCatalogue() {
  static const std::vector<CatalogueEntry> entries = ParseCatalogue(StandardCatalogueText());
  return entries;
}

const TClassInfo* NativeClass(std::string_view name) {
  for (const Native& n : Natives())
    if (n.Class->Name == name) return n.Class;
  return nullptr;
}

const TClassInfo* CatalogueClass(std::string_view name) {
  if (const TClassInfo* native = NativeClass(name)) return native;
  auto& classes = State().Classes;
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : it->second;
}

void LoadStandardCatalogue() {
  CatalogueState& state = State();
  if (!state.Made) {
    // Check the whole file before making any class, so that bad data leaves nothing half made.
    std::map<std::string, std::string, std::less<>> parents;
    for (const CatalogueEntry& e : StandardCatalogue()) {
      if (const TClassInfo* native = NativeClass(e.Class)) {
        if (!native->Parent || native->Parent->Name != e.Parent)
          throw std::logic_error("catalogue: native class " + e.Class + " does not derive from " + e.Parent);
        continue;
      }
      if (parents.count(e.Class)) throw std::logic_error("catalogue: " + e.Class + " is listed twice");
      if (!NativeClass(e.Parent) && !parents.count(e.Parent))
        throw std::logic_error("catalogue: the parent " + e.Parent + " of " + e.Class + " is not known");
      parents[e.Class] = e.Parent;
    }
    for (const CatalogueEntry& e : StandardCatalogue()) {
      if (NativeClass(e.Class)) continue;
      TClassInfo& cls = MakeStandInClass(e.Class, CatalogueClass(e.Parent));
      state.Classes[e.Class] = &cls;
      state.InOrder.push_back(&cls);
    }
    state.Made = true;
  }
  for (const TClassInfo* cls : state.InOrder) RegisterClass(*cls);
  // The native roots too, so that every class of a chain can be found by name; those of them
  // that have no Create are made through ConstructComponent.
  for (const Native& n : Natives()) RegisterClass(*n.Class);
}

bool IsControlClass(const TClassInfo& cls) { return cls.InheritsFromName("TControl"); }
bool IsWindowedControlClass(const TClassInfo& cls) { return cls.InheritsFromName("TWinControl"); }

bool IsStandInClass(const TClassInfo& cls) {
  if (FindNative(&cls)) return false;
  for (const TClassInfo* c = &cls; c; c = c->Parent)
    if (FindNative(c)) return true;
  return false;
}

bool IsStandInControlClass(const TClassInfo& cls) { return IsStandInClass(cls) && IsControlClass(cls); }

TComponent* ConstructComponent(const TClassInfo& cls, TComponent* owner) {
  if (cls.Create) return cls.Create(owner);
  if (const Native* native = FindNative(&cls)) return native->Make(owner);
  return ConstructStandIn(cls, owner);
}

const TClassInfo& StandInClassFor(const std::string& name, bool hasChildren, bool hasWidthAndHeight) {
  if (const TClassInfo* known = FindClass(name)) return *known;
  auto& made = MadeForNames();
  if (auto it = made.find(name); it != made.end()) {
    RegisterClass(*it->second);
    return *it->second;
  }
  bool control = hasChildren || hasWidthAndHeight;
  TClassInfo& cls = MakeStandInClass(name, control ? &TWinControl::StaticClass() : &TComponent::StaticClass());
  made[name] = &cls;
  RegisterClass(cls);
  return cls;
}

namespace {
template <class Base>
const TClassInfo& RootClassFor(const std::string& name, const TClassInfo& family) {
  const TClassInfo& base = Base::StaticClass();
  if (name == base.Name) return base;
  for (const TClassInfo* known : {CatalogueClass(name), FindClass(name)})
    if (known && known->InheritsFrom(family) && (known->Create || FindNative(known))) return *known;
  auto& made = MadeForNames();
  if (auto it = made.find(name); it != made.end() && it->second->InheritsFrom(family)) return *it->second;
  // A name that some other kind of class already took gets a root class of its own all the same:
  // the form being designed decides what its class is.
  TClassInfo& cls = MakeRuntimeClass(name, &base);
  const TClassInfo* self = &cls;
  cls.Create = [self](TComponent* owner) -> TComponent* { return new TRuntimeClassOf<Base>(owner, *self); };
  made[name] = &cls;
  return cls;
}
}  // namespace

const TClassInfo& FormClassFor(const std::string& name) {
  return RootClassFor<TForm>(name, TCustomForm::StaticClass());
}

const TClassInfo& DataModuleClassFor(const std::string& name) {
  return RootClassFor<TDataModule>(name, TDataModule::StaticClass());
}
