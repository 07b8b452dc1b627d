#include "platform/designer/catalogue.h"

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/classes/exceptions.h"
#include "platform/classes/format.h"
#include "platform/classes/identifiers.h"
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
      {&TScrollingWinControl::StaticClass(), MakeNative<TScrollingWinControl>, MakeStandIn<TScrollingWinControl>},
      {&TCustomFrame::StaticClass(), MakeNative<TCustomFrame>, MakeStandIn<TCustomFrame>},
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
  // The properties bound to a native member, whose class default is applied to a new object.
  std::set<const TPropertyInfo*> NativeBound;
  // Of each class a stand-in was made of: those of its properties with such a default, found at
  // its first object (its properties are complete by then), for the objects that follow.
  std::unordered_map<const TClassInfo*, std::vector<const TPropertyInfo*>> NativeDefaults;
  std::mutex NativeDefaultsLock;
  // The LCL's own classes of the classes whose two libraries differ, by the registered class.
  std::map<const TClassInfo*, const TClassInfo*> LclClasses;
  // The properties of a designed form's own class beyond the native TForm's, by library.
  std::vector<TPropertyInfo> FormProperties[2];
  // The properties of a designed data module's own class, the same in both libraries.
  std::vector<TPropertyInfo> DataModuleProperties;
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

// The class's natively implemented properties that have a class default.
const std::vector<const TPropertyInfo*>& NativeDefaultsOf(const TClassInfo& cls) {
  CatalogueState& state = State();
  const std::lock_guard<std::mutex> lock(state.NativeDefaultsLock);
  auto [it, added] = state.NativeDefaults.try_emplace(&cls);
  if (added)
    for (const TPropertyInfo* p : cls.AllProperties())
      if (p->Default && state.NativeBound.count(p)) it->second.push_back(p);
  return it->second;  // a node's value stays where it is
}

// A stand-in of the class, built on its nearest native ancestor, with the class defaults of the
// natively implemented properties.
TComponent* ConstructStandIn(const TClassInfo& cls, TComponent* owner) {
  for (const TClassInfo* c = cls.Parent; c; c = c->Parent)
    if (const Native* native = FindNative(c)) {
      TComponent* made = native->MakeStandIn(owner, cls);
      for (const TPropertyInfo* p : NativeDefaultsOf(cls))
        if (p->GetOrd(*made) != *p->Default) p->SetOrd(*made, *p->Default);
      return made;
    }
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

// Building the published properties of the catalogue's classes.

using TypeMap = std::map<std::string, const CatalogueType*, std::less<>>;

[[noreturn]] void BadProperty(const std::string& cls, const CatalogueProperty& d, const std::string& why) {
  throw std::logic_error("catalogue: " + cls + "." + d.Name + ": " + why);
}

std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::int64_t v = 0;
  int base = 10;
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -v : v;
}

// The object's own store of the catalogue's values: a stand-in's, else a designed root's (a form
// of a class of its own); nullptr for an object that has none.
const CatalogueValues* Store(const TObject& o) { return o.AsCatalogueValues(); }
CatalogueValues* Store(TObject& o) { return const_cast<CatalogueValues*>(Store(std::as_const(o))); }

void BindOrdinal(TPropertyInfo& p, int slot, std::int64_t def) {
  p.Slot = slot;
  p.Default = def;
  p.GetOrd = [slot, def](const TObject& o) {
    const CatalogueValues* s = Store(o);
    if (!s) return def;
    auto it = s->Ordinals.find(slot);
    return it == s->Ordinals.end() ? def : it->second;
  };
  p.SetOrd = [slot](TObject& o, std::int64_t v) {
    if (CatalogueValues* s = Store(o)) s->Ordinals[slot] = v;
  };
}

void BindText(TPropertyInfo& p, int slot, std::string def) {
  p.Slot = slot;
  p.GetString = [slot, def](const TObject& o) {
    const CatalogueValues* s = Store(o);
    if (!s) return def;
    auto it = s->Texts.find(slot);
    return it == s->Texts.end() ? def : it->second;
  };
  p.SetString = [slot](TObject& o, const std::string& v) {
    if (CatalogueValues* s = Store(o)) s->Texts[slot] = v;
  };
  p.TextDefault = std::move(def);
}

// Which of a catalogue property's kind the platform implements natively: none, those of every
// control, or on a designed form only its font (it keeps its other values itself, so that a form
// made invisible or aligned in the inspector still shows in the designer as it was).
enum class NativeBinding { None, Control, Form };

// A property the platform implements on every control, bound to it; false when it has none.
bool BindNative(TPropertyInfo& p, const CatalogueProperty& d, NativeBinding binding) {
  if (binding == NativeBinding::None || (binding == NativeBinding::Form && d.Name != "Font")) return false;
  auto control = [](const TObject& o) -> const TControl& { return static_cast<const TControl&>(o); };
  auto mut = [](TObject& o) -> TControl& { return static_cast<TControl&>(o); };
  if (d.Name == "Align" && p.Kind == TPropKind::Enumeration) {
    p.GetOrd = [control](const TObject& o) { return static_cast<std::int64_t>(control(o).Align()); };
    p.SetOrd = [mut](TObject& o, std::int64_t v) { mut(o).SetAlign(static_cast<TAlign>(v)); };
  } else if (d.Name == "Anchors" && p.Kind == TPropKind::Set && p.Names == AnchorsProperty().Names) {
    TPropertyInfo native = AnchorsProperty();
    p.GetOrd = std::move(native.GetOrd);
    p.SetOrd = std::move(native.SetOrd);
  } else if (d.Name == "AlignWithMargins" && p.Kind == TPropKind::Boolean) {
    p.GetOrd = [control](const TObject& o) { return static_cast<std::int64_t>(control(o).AlignWithMargins()); };
    p.SetOrd = [mut](TObject& o, std::int64_t v) { mut(o).SetAlignWithMargins(v != 0); };
  } else if (d.Name == "Margins" && p.Kind == TPropKind::Class) {
    p.GetObject = [mut](TObject& o) -> TPersistent* { return mut(o).Margins(); };
    p.ReadObject = [control](const TObject& o) -> const TPersistent* { return &control(o).Margins(); };
  } else if (d.Name == "Visible" && p.Kind == TPropKind::Boolean) {
    p.GetOrd = [control](const TObject& o) { return static_cast<std::int64_t>(control(o).Visible()); };
    p.SetOrd = [mut](TObject& o, std::int64_t v) { mut(o).SetVisible(v != 0); };
  } else if (d.Name == "ParentFont" && p.Kind == TPropKind::Boolean) {
    p.GetOrd = [control](const TObject& o) { return static_cast<std::int64_t>(control(o).ParentFont()); };
    p.SetOrd = [mut](TObject& o, std::int64_t v) { mut(o).SetParentFont(v != 0); };
  } else if (d.Name == "Caption" && p.Kind == TPropKind::String) {
    p.GetString = [control](const TObject& o) { return control(o).Caption(); };
    p.SetString = [mut](TObject& o, const std::string& v) { mut(o).SetCaption(v); };
    p.TextDefault = "";
  } else if (d.Name == "Font" && p.Kind == TPropKind::Class) {
    p.GetObject = [mut](TObject& o) -> TPersistent* { return mut(o).Font(); };
    p.ReadObject = [control](const TObject& o) -> const TPersistent* { return &control(o).Font(); };
    p.IsStored = [control](const TObject& o) { return control(o).IsFontStored(); };
  } else {
    return false;
  }
  return true;
}

TPropertyInfo MakeProperty(const std::string& cls, const CatalogueProperty& d, const TypeMap& types, int slot,
                           NativeBinding binding, bool& nativeBound) {
  TPropertyInfo p;
  p.Name = d.Name;
  p.NeverStored = !d.Stored;
  std::int64_t ordinal = 0;
  const std::string& def = d.Default;
  auto ordinalDefault = [&](auto parse) {
    if (def.empty()) return;
    std::optional<std::int64_t> v = parse(def);
    if (!v) BadProperty(cls, d, "the default " + def + " is not a " + d.Type);
    ordinal = *v;
  };
  if (d.Type == "Integer") {
    p.Kind = TPropKind::Integer;
    ordinalDefault(ParseNumber);
  } else if (const TIdentMap* idents = IdentMapOf(d.Type)) {
    p.Kind = TPropKind::Integer;
    p.Idents = idents;
    ordinalDefault([&](const std::string& t) { return ParseNumber(t) ? ParseNumber(t) : IdentToInt(*idents, t); });
  } else if (d.Type == "Boolean") {
    p.Kind = TPropKind::Boolean;
    p.Names = {"False", "True"};
    ordinalDefault([](const std::string& t) -> std::optional<std::int64_t> {
      if (SameText(t, "True")) return 1;
      if (SameText(t, "False")) return 0;
      return std::nullopt;
    });
  } else if (auto it = types.find(d.Type); it != types.end()) {
    const CatalogueType& type = *it->second;
    p.Kind = type.IsSet ? TPropKind::Set : TPropKind::Enumeration;
    p.Names = type.Values;
    auto index = [&](std::string_view name) -> std::optional<std::int64_t> {
      for (std::size_t i = 0; i < type.Values.size(); ++i)
        if (SameText(type.Values[i], name)) return static_cast<std::int64_t>(i);
      return std::nullopt;
    };
    if (!type.IsSet) {
      ordinalDefault(index);
    } else if (!def.empty()) {
      if (def.front() != '[' || def.back() != ']') BadProperty(cls, d, "a set default is written [a,b]");
      std::string_view list = std::string_view(def).substr(1, def.size() - 2);
      while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string element = Trim(list.substr(0, comma));
        auto i = index(element);
        if (!i) BadProperty(cls, d, "no element " + element + " in " + d.Type);
        ordinal |= std::int64_t{1} << *i;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
    }
  } else if (d.Type == "String" || d.Type == "Component" || d.Type == "Event") {
    p.Kind = TPropKind::String;
    p.Ident = d.Type != "String";
  } else if (d.Type == "Float") {
    p.Kind = TPropKind::Float;
  } else if (d.Type == "TFont" || d.Type == "TMargins") {
    p.Kind = TPropKind::Class;
  } else {
    BadProperty(cls, d, "unknown type " + d.Type);
  }
  nativeBound = BindNative(p, d, binding);
  if (nativeBound) {
    if (p.Kind != TPropKind::String && p.Kind != TPropKind::Class) p.Default = ordinal;
    return p;
  }
  switch (p.Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
    case TPropKind::Set: BindOrdinal(p, slot, ordinal); break;
    case TPropKind::String: {
      std::string text = def;
      if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
      else if (!text.empty()) BadProperty(cls, d, "a string default is quoted");
      BindText(p, slot, text);
      break;
    }
    case TPropKind::Float: {
      double value = def.empty() ? 0.0 : std::stod(def);
      p.Slot = slot;
      p.GetFloat = [slot, value](const TObject& o) {
        const CatalogueValues* s = Store(o);
        if (!s) return value;
        auto it = s->Floats.find(slot);
        return it == s->Floats.end() ? value : it->second;
      };
      p.SetFloat = [slot](TObject& o, double v) {
        if (CatalogueValues* s = Store(o)) s->Floats[slot] = v;
      };
      auto get = p.GetFloat;
      p.IsStored = [get, value](const TObject& o) { return get(o) != value; };
      break;
    }
    case TPropKind::Class: BadProperty(cls, d, "only a control's Font and Margins are objects here");
  }
  if (p.NeverStored) p.IsStored = nullptr;
  return p;
}

// Adds a property, a later one of the same name taking the earlier one's place.
void Declare(std::vector<const CatalogueProperty*>& list, const CatalogueProperty& p) {
  for (const CatalogueProperty*& q : list)
    if (SameText(q->Name, p.Name)) {
      q = &p;
      return;
    }
  list.push_back(&p);
}

// Gives one class the properties its entry declares that its library publishes (every one when
// library is empty); the first class of a chain below a native one also gets what the catalogue
// lists under the native classes above it.
void MakeClassProperties(CatalogueState& state, TClassInfo& cls, const CatalogueEntry& e, std::string_view library,
                         const TypeMap& types, const std::map<const TClassInfo*, const CatalogueEntry*>& nativeLists,
                         int& slot) {
  std::vector<const CatalogueProperty*> declared;
  if (FindNative(cls.Parent)) {
    std::vector<const CatalogueEntry*> above;
    for (const TClassInfo* c = cls.Parent; c; c = c->Parent)
      if (auto it = nativeLists.find(c); it != nativeLists.end()) above.push_back(it->second);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
      for (const CatalogueProperty& p : (*it)->Properties) Declare(declared, p);
  }
  for (const CatalogueProperty& p : e.Properties)
    if (p.Library.empty() || library.empty() || p.Library == library) Declare(declared, p);
  const NativeBinding binding = IsControlClass(cls) ? NativeBinding::Control : NativeBinding::None;
  cls.Properties.reserve(cls.Properties.size() + declared.size());  // NativeBound points into it
  for (const CatalogueProperty* d : declared) {
    bool nativeBound = false;
    cls.Properties.push_back(MakeProperty(e.Class, *d, types, slot++, binding, nativeBound));
    if (nativeBound) state.NativeBound.insert(&cls.Properties.back());
  }
}

// Gives every catalogue class its declared properties: a class the two libraries share the VCL's,
// and its LCL class, where it has one, the LCL's.
void MakeProperties(CatalogueState& state) {
  static const std::vector<CatalogueType> typeList = ParseCatalogueTypes(StandardCatalogueText());
  TypeMap types;
  for (const CatalogueType& t : typeList) types[t.Name] = &t;
  std::map<const TClassInfo*, const CatalogueEntry*> nativeLists;
  for (const CatalogueEntry& e : StandardCatalogue())
    if (const TClassInfo* native = NativeClass(e.Class)) nativeLists[native] = &e;
  int slot = 0;
  for (const CatalogueEntry& e : StandardCatalogue()) {
    if (e.Class == TForm::StaticClass().Name) {
      for (TLibrary library : {TLibrary::Vcl, TLibrary::Lcl}) {
        std::vector<const CatalogueProperty*> declared;
        for (const CatalogueProperty& p : e.Properties)
          if (p.Library.empty() || p.Library == (library == TLibrary::Lcl ? "lcl" : "vcl")) Declare(declared, p);
        for (const CatalogueProperty* d : declared) {
          bool nativeBound = false;
          state.FormProperties[static_cast<int>(library)].push_back(
              MakeProperty(e.Class, *d, types, slot++, NativeBinding::Form, nativeBound));
        }
      }
    }
    if (e.Class == TDataModule::StaticClass().Name)
      for (const CatalogueProperty& d : e.Properties) {
        bool nativeBound = false;
        state.DataModuleProperties.push_back(MakeProperty(e.Class, d, types, slot++, NativeBinding::None, nativeBound));
      }
    auto found = state.Classes.find(e.Class);
    if (found == state.Classes.end()) continue;
    auto& cls = const_cast<TClassInfo&>(*found->second);  // made by this file, not yet in use
    MakeClassProperties(state, cls, e, e.Library.empty() ? "vcl" : e.Library, types, nativeLists, slot);
    if (auto lcl = state.LclClasses.find(&cls); lcl != state.LclClasses.end())
      MakeClassProperties(state, const_cast<TClassInfo&>(*lcl->second), e, "lcl", types, nativeLists, slot);
  }
}

}  // namespace

namespace {
// The words of a line, blanks between them.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// "vcl" or "lcl" when the line ends with that word, marking what only one library has.
std::string LibraryMark(std::string_view text) {
  for (const char* library : {"vcl", "lcl"}) {
    if (!text.ends_with(library)) continue;
    const std::size_t before = text.size() - 3;
    if (before == 0 || text[before - 1] == ' ' || text[before - 1] == '\t') return library;
  }
  return {};
}

bool IsTypeLine(const std::string& line) { return line.starts_with("enum ") || line.starts_with("set "); }

// ".Name Type [Default] [nostore]"; a quoted default may hold blanks.
CatalogueProperty ParseProperty(const std::string& line, int number) {
  std::string rest = Trim(std::string_view(line).substr(1));
  CatalogueProperty p;
  for (bool more = true; more;) {
    more = false;
    if (rest.ends_with(" nostore")) {
      p.Stored = false;
      rest = Trim(std::string_view(rest).substr(0, rest.size() - 8));
      more = true;
    }
    if (std::string library = LibraryMark(rest); !library.empty()) {
      p.Library = library;
      rest = Trim(std::string_view(rest).substr(0, rest.size() - 3));
      more = true;
    }
  }
  std::vector<std::string> words = Words(rest);
  if (words.size() < 2)
    throw std::invalid_argument("catalogue line " + std::to_string(number) + " names no property type: " + line);
  p.Name = words[0];
  p.Type = words[1];
  std::size_t at = rest.find(words[1], words[0].size()) + words[1].size();
  p.Default = Trim(std::string_view(rest).substr(at));
  return p;
}
}  // namespace

std::vector<CatalogueType> ParseCatalogueTypes(std::string_view text) {
  std::vector<CatalogueType> types;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!IsTypeLine(line)) continue;
    std::vector<std::string> words = Words(line);
    if (words.size() < 3) throw std::invalid_argument("catalogue type without values: " + line);
    types.push_back({words[1], words[0] == "set", {words.begin() + 2, words.end()}});
  }
  return types;
}

std::vector<CatalogueEntry> ParseCatalogue(std::string_view text) {
  std::vector<CatalogueEntry> entries;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#' || IsTypeLine(line)) continue;
    if (line.front() == '.') {
      if (entries.empty())
        throw std::invalid_argument("catalogue line " + std::to_string(number) + " is a property of no class");
      entries.back().Properties.push_back(ParseProperty(line, number));
      continue;
    }
    std::size_t first = line.find_first_of(" \t");
    std::string rest = first == std::string::npos ? std::string{} : Trim(std::string_view(line).substr(first));
    std::size_t second = rest.find_first_of(" \t");
    CatalogueEntry e;
    e.Class = line.substr(0, first);
    e.Parent = rest.substr(0, second);
    e.Page = second == std::string::npos ? std::string{} : Trim(std::string_view(rest).substr(second));
    e.Library = LibraryMark(e.Page);
    if (!e.Library.empty()) e.Page = Trim(std::string_view(e.Page).substr(0, e.Page.size() - 3));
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
    // A class whose two libraries publish different properties, or whose parent's do, has an LCL
    // class of its own beside the registered one, on the LCL class of its parent; a class of the
    // LCL only is made on that too.
    auto lclOf = [&state](const TClassInfo* cls) {
      auto it = state.LclClasses.find(cls);
      return it == state.LclClasses.end() ? cls : it->second;
    };
    for (const CatalogueEntry& e : StandardCatalogue()) {
      if (NativeClass(e.Class)) continue;
      const TClassInfo* parent = CatalogueClass(e.Parent);
      TClassInfo& cls = MakeStandInClass(e.Class, e.Library == "lcl" ? lclOf(parent) : parent);
      state.Classes[e.Class] = &cls;
      state.InOrder.push_back(&cls);
      const bool differs = lclOf(parent) != parent || std::any_of(e.Properties.begin(), e.Properties.end(),
                                                                  [](const auto& p) { return !p.Library.empty(); });
      if (differs && e.Library.empty()) state.LclClasses[&cls] = &MakeStandInClass(e.Class, lclOf(parent));
    }
    MakeProperties(state);
    state.Made = true;
  }
  for (const TClassInfo* cls : state.InOrder) RegisterClass(*cls);
  // The native roots too, so that every class of a chain can be found by name; those of them
  // that have no Create are made through ConstructComponent.
  for (const Native& n : Natives()) RegisterClass(*n.Class);
}

const TClassInfo& ClassForLibrary(const TClassInfo& cls, TLibrary library) {
  if (library == TLibrary::Vcl) return cls;
  const auto& lcl = State().LclClasses;
  auto it = lcl.find(&cls);
  return it == lcl.end() ? cls : *it->second;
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

TComponent* ConstructForLibrary(const TClassInfo& cls, TLibrary library, TComponent* owner) {
  TComponent* component = ConstructComponent(ClassForLibrary(cls, library), owner);
  if (auto* control = dynamic_cast<TControl*>(component); control && library == TLibrary::Lcl)
    control->ControlStyle().Include(csNoDesignVisible);
  return component;
}

bool ClassNameHoldsWord(std::string_view className, std::string_view word) {
  for (std::size_t at = className.find(word); at != std::string_view::npos; at = className.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if (at > 0 && (end == className.size() || std::isupper(static_cast<unsigned char>(className[end])) ||
                   std::isdigit(static_cast<unsigned char>(className[end]))))
      return true;
  }
  return false;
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
  // Such a control takes its side and its anchors from the file as every control does (the
  // catalogue's plainest control publishes them), so that its neighbours are aligned around it and
  // it follows its parent's size. A bar's side is the one of the bar its name says it extends, as
  // its file leaves it out when it is that one.
  if (const TClassInfo* plain = control ? CatalogueClass("TPanel") : nullptr) {
    const TClassInfo* sided = plain;
    for (const char* bar : {"ToolBar", "StatusBar"})
      if (ClassNameHoldsWord(name, bar))
        if (const TClassInfo* standard = CatalogueClass(std::string("T") + bar)) sided = standard;
    auto& bound = State().NativeBound;
    cls.Properties.reserve(2);  // NativeBound points into it
    for (const TPropertyInfo* p : {sided->FindProperty("Align"), plain->FindProperty("Anchors")}) {
      if (!p) continue;
      cls.Properties.push_back(*p);
      // Bound to the control's own member, its default is where a new one stands.
      if (bound.count(p)) bound.insert(&cls.Properties.back());
    }
  }
  made[name] = &cls;
  RegisterClass(cls);
  return cls;
}

namespace {
// Classes made for a name to derive from an ancestor form's class, by name and ancestor.
std::map<std::pair<std::string, const TClassInfo*>, const TClassInfo*>& MadeForAncestors() {
  static std::map<std::pair<std::string, const TClassInfo*>, const TClassInfo*> made;
  return made;
}

// Root classes made for a name, by name and the library whose properties they publish.
std::map<std::pair<std::string, TLibrary>, const TClassInfo*>& MadeForRoots() {
  static std::map<std::pair<std::string, TLibrary>, const TClassInfo*> made;
  return made;
}

// properties: what a class made for the name publishes beyond Base.
template <class Base>
const TClassInfo& RootClassFor(const std::string& name, const TClassInfo& family, const TClassInfo* ancestor,
                               TLibrary library, const std::vector<TPropertyInfo>& properties) {
  const TClassInfo& base = Base::StaticClass();
  if (ancestor && ancestor->InheritsFrom(family)) {
    if (!IsValidIdent(name)) throw EComponentError(Format("'%s' is not a valid class name", name));
    auto& made = MadeForAncestors();
    if (auto it = made.find({name, ancestor}); it != made.end()) return *it->second;
    TClassInfo& cls = MakeRuntimeClass(name, ancestor);
    const TClassInfo* self = &cls;
    cls.Create = [self](TComponent* owner) -> TComponent* { return new TRuntimeClassOf<Base>(owner, *self); };
    made[{name, ancestor}] = &cls;
    return cls;
  }
  // A root of the library's own class publishes what that class does there, as one of a class
  // of its own would.
  const bool own = name == base.Name;
  if (own && properties.empty()) return base;
  if (!own) {
    // A class is named as a component is, so that the form saves as it was made.
    if (!IsValidIdent(name)) throw EComponentError(Format("'%s' is not a valid class name", name));
    for (const TClassInfo* known : {CatalogueClass(name), FindClass(name)})
      if (known && known->InheritsFrom(family) && (known->Create || FindNative(known))) return *known;
  }
  auto& made = MadeForRoots();
  if (auto it = made.find({name, library}); it != made.end()) return *it->second;
  // A name that some other kind of class already took gets a root class of its own all the same:
  // the form being designed decides what its class is.
  TClassInfo& cls = MakeRuntimeClass(name, &base);
  cls.Properties = properties;
  const TClassInfo* self = &cls;
  cls.Create = [self](TComponent* owner) -> TComponent* { return new TRuntimeClassOf<Base>(owner, *self); };
  made[{name, library}] = &cls;
  return cls;
}
}  // namespace

const TClassInfo& FormClassFor(const std::string& name, const TClassInfo* ancestor, TLibrary library) {
  return RootClassFor<TForm>(name, TCustomForm::StaticClass(), ancestor, library,
                             State().FormProperties[static_cast<int>(library)]);
}

const TClassInfo& DataModuleClassFor(const std::string& name, const TClassInfo* ancestor) {
  return RootClassFor<TDataModule>(name, TDataModule::StaticClass(), ancestor, TLibrary::Vcl,
                                   State().DataModuleProperties);
}

const TClassInfo& FrameClassFor(const std::string& name, const TClassInfo* ancestor) {
  const TClassInfo* frame = CatalogueClass("TFrame");
  if (!frame) throw EClassNotFound("Class TFrame not found");
  if (!ancestor || !ancestor->InheritsFrom(*frame)) ancestor = frame;
  if (name == ancestor->Name) return *ancestor;
  if (!IsValidIdent(name)) throw EComponentError(Format("'%s' is not a valid class name", name));
  auto& made = MadeForAncestors();
  if (auto it = made.find({name, ancestor}); it != made.end()) return *it->second;
  TClassInfo& cls = MakeStandInClass(name, ancestor);
  made[{name, ancestor}] = &cls;
  return cls;
}
