#include "platform/classes/component_filer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "platform/classes/exceptions.h"
#include "platform/classes/form_drivers.h"
#include "platform/classes/identifiers.h"
#include "platform/classes/name_map.h"
#include "platform/classes/packed_values.h"
#include "platform/classes/slot_values.h"

namespace {

constexpr int kMaxComponentNesting = 256;

// Same meaning, whatever kind each was stored as.
bool SameValue(const TFormValue& a, const TFormValue& b) {
  if (IsIntegerType(a.Type) && IsIntegerType(b.Type)) return a.Integer == b.Integer;
  if (IsStringType(a.Type) && IsStringType(b.Type)) return a.Text == b.Text;
  if (a.Type == vaIdent && b.Type == vaIdent) return SameText(a.Text, b.Text);
  if (a.Type == vaIdent && IsIntegerType(b.Type)) {
    auto c = AnyIdentToInt(a.Text);
    return c && *c == b.Integer;
  }
  if (b.Type == vaIdent && IsIntegerType(a.Type)) return SameValue(b, a);
  if (a.Type == vaSet && b.Type == vaSet) {
    auto x = a.SetElements, y = b.SetElements;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
  }
  if (a.Type == vaList && b.Type == vaList)
    return std::equal(a.Items.begin(), a.Items.end(), b.Items.begin(), b.Items.end(), SameValue);
  return a == b;
}

struct Declared {
  std::string Name;
  TFiler::TReaderProc Read;
  TFiler::TWriterProc Write;
  bool HasData = false;
  bool Done = false;
};

// What one component's DefineProperties declared; a name declared again replaces the first.
struct DeclaredList {
  void Add(const std::string& name, TFiler::TReaderProc read, TFiler::TWriterProc write, bool hasData) {
    if (Declared* d = Find(name)) *d = {name, std::move(read), std::move(write), hasData};
    else Items.push_back({name, std::move(read), std::move(write), hasData});
  }
  Declared* Find(std::string_view name) {
    for (Declared& d : Items)
      if (SameText(d.Name, name)) return &d;
    return nullptr;
  }
  std::vector<Declared> Items;
};

std::string PathOf(const TComponent& c) {
  std::string path = c.Name().empty() ? "<" + c.ClassName() + ">" : c.Name();
  for (const TComponent* o = c.Owner(); o; o = o->Owner())
    path = (o->Name().empty() ? o->ClassName() : o->Name()) + "." + path;
  return path;
}

TStreamedState& StateFor(TComponent& component) {
  if (!component.StreamedState) component.StreamedState.reset(new TStreamedState());
  return *component.StreamedState;
}

// What a component's own record holds becomes the newest of its ancestors' records: a later
// stream reads on top of it, or the stream turned out to be its ancestor's.
void KeepAsAncestors(TStreamedState& state) {
  if (state.Own.size()) state.AncestorsToChange().insert(state.AncestorsToChange().begin(), std::move(state.Own));
  state.Own = {};
}

// Whether a property of this kind takes values of this type at all; Apply checks the value itself.
bool Takes(const TPropertyInfo& p, TValueType t) {
  switch (p.Kind) {
    case TPropKind::Integer: return IsIntegerType(t) || t == vaIdent;
    case TPropKind::Boolean: return t == vaTrue || t == vaFalse;
    case TPropKind::Enumeration: return t == vaIdent;
    case TPropKind::Set: return t == vaSet;
    case TPropKind::String: return IsStringType(t) || (p.Ident && (t == vaIdent || t == vaNil));
    case TPropKind::Float: return t == vaExtended || t == vaDouble || t == vaSingle || t == vaDate || IsIntegerType(t);
    case TPropKind::Class: return false;
  }
  return false;
}

// What Takes accepts, for a message.
std::string TakenValues(const TPropertyInfo& p) {
  switch (p.Kind) {
    case TPropKind::Integer: return p.Idents ? "an integer or an identifier" : "an integer";
    case TPropKind::Boolean: return "True or False";
    case TPropKind::Enumeration: return "an identifier";
    case TPropKind::Set: return "a set";
    case TPropKind::String: return "a string";
    case TPropKind::Float: return "a number";
    case TPropKind::Class: break;
  }
  return "its properties, one by one";
}

// The value names of an enumeration or a set, for a message.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

// Applies a value to a property; where names it for an error, and is only worked out then.
template <class Where>
void Apply(const TPropertyInfo& p, TObject& object, const TFormValue& v, const Where& where);
template <class Find>
bool ResolveWith(TObject& object, std::string_view path, TObject*& target, const TPropertyInfo*& property, Find&& find);

// A streamed value that went to a published property, for the baseline of its component.
struct TAppliedValue {
  const TObject* Target;
  const TPropertyInfo* Property;
  std::size_t At;        // where the value starts among its component's packed values
  std::int64_t Integer;  // the value, when both it and the property are integers
  bool IsInteger;
};

// FindProperty's answers for the classes of one read, from a table per class: a form file names
// the same few properties of the same few classes over and over.
class TPropertyLookup {
 public:
  const TPropertyInfo* Find(const TClassInfo& cls, std::string_view name) {
    const TPropertyInfo* const* found = TableOf(cls).ByName.Find(name);
    return found ? *found : nullptr;
  }

 private:
  struct Table {
    const TClassInfo* Class;
    TNameMap<const TPropertyInfo*> ByName;  // keyed by the properties' own names
  };
  const Table& TableOf(const TClassInfo& cls) {
    if (FLast && FLast->Class == &cls) return *FLast;
    for (const std::unique_ptr<Table>& t : FTables)
      if (t->Class == &cls) return *(FLast = t.get());
    // As FindProperty searches: from the class up, each class's own in declaration order; the
    // first of a name is the one found.
    std::size_t count = 0;
    for (const TClassInfo* c = &cls; c; c = c->Parent) count += c->Properties.size();
    auto t = std::make_unique<Table>(Table{&cls, {}});
    t->ByName.Reserve(count);
    for (const TClassInfo* c = &cls; c; c = c->Parent)
      for (const TPropertyInfo& p : c->Properties) t->ByName.TryAdd(p.Name, &p);
    FTables.push_back(std::move(t));
    return *(FLast = FTables.back().get());
  }
  std::vector<std::unique_ptr<Table>> FTables;
  Table* FLast = nullptr;
};

// How the baseline looks at each published property of a class (AllProperties, in order), kept
// once per class of a read in a few bytes a property: the walk over every property of every
// component reads these, and of a property's own large record only the getter it calls.
//
// A property with a plain default (an ordinal's, or a string's) that holds it is not written
// while it keeps it, and a value that leaves it differs from it as the writer compares them: such
// a property needs no baseline when its stream lacks it. An identifier's default must be empty,
// since identifiers compare ignoring letter case where the default does not.
//
// Of such a property kept in a slot (TPropertyInfo::Slot), an object whose slot values hold
// nothing there has the default without its getter being asked: most of a stand-in's properties
// are, and its values hold the few its stream or its class set.
class TBaselineLayouts {
 public:
  enum class TTest : std::uint8_t {
    Sub,      // a sub-object, whose own properties are looked at
    Ordinal,  // needs no baseline while GetOrd gives Default
    Text,     // needs no baseline while GetString gives *TextDefault
    Kept,     // always kept, unless its stream gave it as it stands
  };
  struct TEntry {
    const TPropertyInfo* Property;
    TTest Test;
    std::int64_t Default;
    const std::string* TextDefault;
    int Slot = -1;  // the property's, for an Ordinal or a Text test
  };

  struct TLayout {
    const TClassInfo* Class;
    std::vector<TEntry> Entries;
    // A bit for each entry (by its place) that is looked at for every object: all but those kept
    // in a slot, which are looked at only for an object whose slot values hold them or whose
    // stream gave them.
    std::vector<std::uint64_t> Always;
    // The places of the entries kept in a slot by slot, and of every entry by property, sorted.
    std::vector<std::pair<int, std::uint32_t>> BySlot;
    std::vector<std::pair<const TPropertyInfo*, std::uint32_t>> ByProperty;
    // The place of the entry of that slot, or of that property; -1 for none.
    std::int64_t PlaceOfSlot(int slot) const {
      auto it = std::lower_bound(BySlot.begin(), BySlot.end(), std::pair<int, std::uint32_t>{slot, 0});
      return it != BySlot.end() && it->first == slot ? it->second : -1;
    }
    std::int64_t PlaceOf(const TPropertyInfo* p) const {
      auto it = std::lower_bound(ByProperty.begin(), ByProperty.end(), p,
                                 [](const auto& entry, const TPropertyInfo* q) { return entry.first < q; });
      return it != ByProperty.end() && it->first == p ? it->second : -1;
    }
  };

  const TLayout& Of(const TClassInfo& cls) {
    if (FLast && FLast->Class == &cls) return *FLast;
    for (const std::unique_ptr<TLayout>& l : FLayouts)
      if (l->Class == &cls) return *(FLast = l.get());
    auto l = std::make_unique<TLayout>(TLayout{&cls, {}, {}, {}, {}});
    for (const TPropertyInfo* p : cls.AllProperties()) {
      if (p->Kind == TPropKind::Class) {
        if (p->ReadObject) l->Entries.push_back({p, TTest::Sub, 0, nullptr});
        continue;
      }
      const bool plain = !p->NeverStored && !p->IsStored;
      if (plain && p->Default && p->GetOrd) l->Entries.push_back({p, TTest::Ordinal, *p->Default, nullptr, p->Slot});
      else if (plain && p->TextDefault && p->GetString && (!p->Ident || p->TextDefault->empty()))
        l->Entries.push_back({p, TTest::Text, 0, &*p->TextDefault, p->Slot});
      else l->Entries.push_back({p, TTest::Kept, 0, nullptr});
    }
    l->Always.assign((l->Entries.size() + 63) / 64, 0);
    for (std::uint32_t i = 0; i < l->Entries.size(); ++i) {
      const TEntry& e = l->Entries[i];
      l->ByProperty.emplace_back(e.Property, i);
      if (e.Slot >= 0) l->BySlot.emplace_back(e.Slot, i);
      else l->Always[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    std::sort(l->ByProperty.begin(), l->ByProperty.end());
    std::sort(l->BySlot.begin(), l->BySlot.end());
    FLayouts.push_back(std::move(l));
    return *(FLast = FLayouts.back().get());
  }

 private:
  std::vector<std::unique_ptr<TLayout>> FLayouts;
  TLayout* FLast = nullptr;
};

// Whether a property's current value is the one packed at at, as SameValue compares the two, told
// without making either whole for the kinds forms stream most (a flag, a choice, a text, a name);
// nullopt for any other.
std::optional<bool> SameAsPacked(const TPropertyInfo& p, const TObject& object, std::string_view values,
                                 std::size_t at) {
  TPackedValueReader packed(values, at);
  const TValueType type = packed.NextValue();
  switch (p.Kind) {
    case TPropKind::Boolean:
      if (type == vaTrue || type == vaFalse) return (p.GetOrd(object) != 0) == (type == vaTrue);
      break;
    case TPropKind::Enumeration:
      if (type == vaIdent) {
        const auto ord = static_cast<std::size_t>(p.GetOrd(object));
        if (ord < p.Names.size()) return SameText(packed.ReadIdent(), p.Names[ord]);
      }
      break;
    case TPropKind::String:
      if (!p.Ident && IsStringType(type)) return packed.ReadStringView() == p.GetString(object);
      if (p.Ident && type == vaIdent) return SameText(packed.ReadIdent(), p.GetString(object));
      break;
    default: break;
  }
  return std::nullopt;
}

// The published values worth remembering once the stream has been read: a value the stream holds
// as it stands is compared with the stream's own, and one whose default covers it (see
// TBaselineLayouts) is left out; everything else is kept. applied are the component's streamed
// published values.
void CollectBaseline(const TObject& object, const std::string& prefix, const TStreamedState& state,
                     std::span<const TAppliedValue> applied, std::vector<TFormProperty>& baseline, int depth,
                     TBaselineLayouts& layouts) {
  using TTest = TBaselineLayouts::TTest;
  // The streamed values of this object itself, looked at for each of its properties; when there
  // are too many to list here, each property looks at all of them. A bit a property marks those
  // that may be among them, so that most properties look at none.
  auto mark = [](const TPropertyInfo* p) {
    return std::uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> 58);
  };
  const TAppliedValue* own[16];
  std::size_t owned = 0;
  std::uint64_t marks = 0;
  for (const TAppliedValue& a : applied)
    if (a.Target == &object) {
      marks |= mark(a.Property);
      if (owned < std::size(own)) own[owned] = &a;
      ++owned;
    }
  const bool listed = owned <= std::size(own);
  // Which entries to look at: those looked at for every object, those the stream gave, and those
  // the object's slot values hold; an entry kept in a slot that is none of these is at its default.
  const TBaselineLayouts::TLayout& layout = layouts.Of(object.ClassType());
  std::array<std::uint64_t, 4> few;  // room enough for the entries of most classes
  std::vector<std::uint64_t> many;
  std::span<std::uint64_t> look(few.data(), layout.Always.size());
  if (look.size() > few.size()) look = many = layout.Always;
  else std::copy(layout.Always.begin(), layout.Always.end(), look.begin());
  auto lookAt = [look](std::int64_t place) {
    if (place >= 0) look[static_cast<std::size_t>(place) / 64] |= std::uint64_t{1} << (place % 64);
  };
  for (std::size_t i = 0, n = listed ? owned : applied.size(); i < n; ++i)
    if (const TAppliedValue& a = listed ? *own[i] : applied[i]; a.Target == &object) lookAt(layout.PlaceOf(a.Property));
  if (const CatalogueValues* slots = object.AsCatalogueValues()) {
    auto held = [&](const auto& values, TTest test) {
      for (const auto& [slot, value] : values) {
        const std::int64_t place = layout.PlaceOfSlot(slot);
        if (place >= 0 && layout.Entries[static_cast<std::size_t>(place)].Test == test) lookAt(place);
      }
    };
    held(slots->Ordinals, TTest::Ordinal);
    held(slots->Texts, TTest::Text);
  }
  TFormValue now;  // the property's current value, once it is made
  for (std::size_t word = 0; word < look.size(); ++word)
    for (std::uint64_t bits = look[word]; bits; bits &= bits - 1) {
      const TBaselineLayouts::TEntry& entry =
          layout.Entries[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
      const TPropertyInfo* p = entry.Property;
      if (entry.Test == TTest::Sub) {
        if (depth > 4) continue;
        if (const TPersistent* sub = p->ReadObject(object))
          CollectBaseline(*sub, prefix + p->Name + ".", state, applied, baseline, depth + 1, layouts);
        continue;
      }
      bool streamed = false, same = false, made = false;
      for (std::size_t i = 0, n = !(marks & mark(p)) ? 0 : listed ? owned : applied.size(); i < n; ++i) {
        const TAppliedValue& a = listed ? *own[i] : applied[i];
        if (a.Target != &object || a.Property != p) continue;
        streamed = true;
        if (a.IsInteger) {
          same = p->GetOrd(object) == a.Integer;  // as SameValue compares two integers
        } else if (std::optional<bool> told = made ? std::nullopt : SameAsPacked(*p, object, state.Own.Values, a.At)) {
          same = *told;
        } else {
          if (!made) now = PropertyValue(*p, object);
          made = true;
          same = SameValue(TPackedValueReader(state.Own.Values, a.At).ReadValue(), now);
        }
        if (same) break;
      }
      if (same) continue;
      if (!streamed && entry.Test == TTest::Ordinal && p->GetOrd(object) == entry.Default) continue;
      if (!streamed && entry.Test == TTest::Text && p->GetString(object) == *entry.TextDefault) continue;
      baseline.push_back({prefix + p->Name, made ? std::move(now) : PropertyValue(*p, object)});
    }
}

// Lists kept once each for a read, found by their hash and then compared whole, so that sharing
// never changes what is kept: a form's components of one class mostly end their read with the
// same values of what their streams did not say, and name the same properties in their streams.
template <class T>
class TSharingPool {
 public:
  // The kept list equal to items, else a copy of them kept from now on; null for none.
  std::shared_ptr<const std::vector<T>> Share(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    // Components of a few classes take turns in a form (a label, then its edit): the lists shared
    // last are compared first, which spares hashing the items. Kept lists differ from each other,
    // so whichever equal one is found is the one.
    for (const auto& recent : FRecent)
      if (recent && *recent == items) return recent;
    std::vector<std::shared_ptr<const std::vector<T>>>& alike = FByHash[HashOf(items)];
    for (const auto& kept : alike)
      if (*kept == items) return Remember(kept);
    return Remember(alike.emplace_back(std::make_shared<const std::vector<T>>(items)));
  }

 private:
  const std::shared_ptr<const std::vector<T>>& Remember(const std::shared_ptr<const std::vector<T>>& kept) {
    FRecent[FNextRecent] = kept;
    FNextRecent = (FNextRecent + 1) % FRecent.size();
    return kept;
  }
  std::array<std::shared_ptr<const std::vector<T>>, 4> FRecent;
  std::size_t FNextRecent = 0;

  // Over what operator== compares, so that equal lists hash alike.
  static std::size_t HashOf(const std::vector<T>& items) {
    std::size_t h = items.size();
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const std::hash<std::string> text;
    for (const T& item : items) {
      mix(text(item.Name));
      if constexpr (std::is_same_v<T, TFormProperty>) {
        const TFormValue& v = item.Value;
        mix(static_cast<std::size_t>(v.Type));
        mix(text(v.Text));
        if (IsIntegerType(v.Type) || v.Type == vaCurrency) mix(static_cast<std::size_t>(v.Integer));
        for (const std::string& e : v.SetElements) mix(text(e));
      } else {
        mix(item.Defined + 2 * item.Raw);
      }
    }
    return h;
  }
  std::unordered_map<std::size_t, std::vector<std::shared_ptr<const std::vector<T>>>> FByHash;
};

const TFormValue* BaselineOf(const TStreamedState* state, std::string_view path) {
  if (!state) return nullptr;
  if (!state->Baseline) return nullptr;
  for (const TFormProperty& p : *state->Baseline)
    if (SameText(p.Name, path)) return &p.Value;
  return nullptr;
}

// Everything root owns is written, and of the components those own what came from a stream (a
// collector's menus and the like stay out). The walk calls visit for each of them, those an owner
// owns one after another, and then goes into each of those from the last to the first; what it
// holds is one step per level of ownership, so that a form of many components is not listed
// again beside itself.
template <class Visit>
void ForEachWritten(TComponent& root, Visit&& visit) {
  auto writes = [&root](TComponent& owner, TComponent& c) { return &owner == &root || StreamedStateOf(c); };
  struct Step {
    TComponent* Owner;
    int Next;  // the next of its components to go into, from the last
  };
  std::vector<Step> steps;
  auto enter = [&](TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
      if (TComponent* c = owner.Components(i); writes(owner, *c)) visit(*c);
    steps.push_back({&owner, owner.ComponentCount() - 1});
  };
  enter(root);
  while (!steps.empty()) {
    Step& step = steps.back();
    while (step.Next >= 0 && !writes(*step.Owner, *step.Owner->Components(step.Next))) --step.Next;
    if (step.Next < 0) {
      steps.pop_back();
      continue;
    }
    enter(*step.Owner->Components(step.Next--));
  }
}

// Whether c is written with root: root owns it, or it came from a stream and its owner is written.
bool WrittenWith(const TComponent& root, const TComponent& c) {
  for (const TComponent* k = &c;;) {
    const TComponent* owner = k->Owner();
    if (!owner) return false;
    if (owner == &root) return true;
    if (!StreamedStateOf(*k)) return false;
    k = owner;
  }
}

// Components of a scope by the component they nest in.
using ChildMap = std::unordered_map<const TComponent*, std::vector<TComponent*>>;

// Each written component goes inside the component it nests in: its parent component, else the
// object it stood in, else its owner. The lists take the room they need, counted first.
void MapTree(TComponent& root, ChildMap& map) {
  // What is written, by serial, for the objects components stood in; made when first wanted,
  // since most forms have none.
  std::vector<std::pair<std::uint64_t, TComponent*>> bySerial;
  bool sorted = false;
  auto written = [&](std::uint64_t serial) -> TComponent* {
    if (!sorted) {
      ForEachWritten(root, [&bySerial](TComponent& c) { bySerial.emplace_back(c.Serial(), &c); });
      std::sort(bySerial.begin(), bySerial.end());
      sorted = true;
    }
    auto it = std::lower_bound(bySerial.begin(), bySerial.end(), serial,
                               [](const auto& entry, std::uint64_t s) { return entry.first < s; });
    return it != bySerial.end() && it->first == serial ? it->second : nullptr;
  };
  auto nest = [&](TComponent& c) -> const TComponent* {
    TComponent* parent = c.GetParentComponent();
    if (parent && parent != &root && !WrittenWith(root, *parent)) parent = nullptr;
    if (!parent) {
      const TStreamedState* state = StreamedStateOf(c);
      if (state && state->StreamedParent()) {
        TComponent* streamed = written(state->StreamedParent());
        if (streamed != &c) parent = streamed;
      }
    }
    return parent ? parent : c.Owner();
  };
  std::unordered_map<const TComponent*, std::size_t> counts;
  ForEachWritten(root, [&](TComponent& c) { ++counts[nest(c)]; });
  for (const auto& [parent, count] : counts) map[parent].reserve(count);
  ForEachWritten(root, [&](TComponent& c) { map[nest(c)].push_back(&c); });
}

// Whether children, in component order, are already in the order the stream gave them: each
// stands where the stream had it, as far as both go, so that those the stream did not name all
// come after.
bool InStreamedOrder(const std::vector<TComponent*>& children, const TCompactList<std::uint64_t>& streamed) {
  const std::size_t n = std::min(children.size(), streamed.size());
  for (std::size_t i = 0; i < n; ++i)
    if (children[i]->Serial() != streamed[i]) return false;
  return true;
}

// The reading walk. Every component is loading and reading until the whole stream is read;
// then its baseline is taken and each gets Loaded, in the order read. To DefineProperties it is
// the TReader: a declared property's value is read whole into the component's record first, and
// the property's reader then takes it from there, so that the record keeps it as the stream had
// it.
class TComponentReader final : public TReader {
 public:
  TComponentReader(TAbstractObjectReader& driver, const TComponentFactory& factory, const TReadOptions& options)
      : FDriver(&driver), FFactory(factory), FOptions(options) {}

  void ReadRoot(TComponent& root, std::string_view resourceHeader) {
    Track(root);
    root.SetComponentState(csLoading, true);
    root.SetComponentState(csReading, true);
    // The ancestors first, the oldest first; each later stream reads on top of them.
    bool onAncestor = false;
    for (const TAncestorStream& ancestor : FOptions.Ancestors) {
      ReadStream(ancestor, root, true, onAncestor, {});
      onAncestor = true;
    }
    TAncestorStream own{FDriver, FOptions.SourceName, FOptions.ObjectPlace};
    ReadStream(own, root, false, onAncestor, resourceHeader);
    // One walk over the components takes every baseline and ends reading: each pass over all of
    // them costs, the components being too many to stay in the cache.
    TSharingPool<TFormProperty> pool;
    std::vector<TFormProperty> baseline;
    for (std::size_t i = 0; i < FRead.size(); ++i) {
      TComponent* c = FRead[i];
      c->SetComponentState(csReading, false);
      c->ReadingEnded();
      TStreamedState& state = StateFor(*c);
      state.Baseline.reset();
      // What only an ancestor's stream said of a component is its ancestor's: it is not written
      // as the stream had it, so every value of it is remembered.
      FAppliedNow.clear();
      if (state.Omitted) {
        KeepAsAncestors(state);
        const bool isInline = state.Flags.Contains(ffInline);
        state.Flags = {ffInherited};
        if (isInline) state.Flags.Include(ffInline);
        state.SetChildPos(std::nullopt);
        state.ChildPosType = vaNull;
      } else {
        AppliedValues(*c, state.Own);
      }
      baseline.clear();
      CollectBaseline(*c, "", state, FAppliedNow, baseline, 0, FBaselineLayouts);
      state.Baseline = pool.Share(baseline);
    }
    for (TComponent* c : FRead) c->Loaded();
  }

  void DefineProperty(const std::string& name, TReaderProc read, TWriterProc write, bool hasData) override {
    FDeclared.Add(name, std::move(read), std::move(write), hasData);
  }
  void ReadListBegin() override {
    if (Next("a list") != vaList) Fail("a list");
    FDefinedValue->ReadListBegin();
    ++FLevels;
  }
  bool EndOfList() override { return FLevels == 0 || FDefinedValue->EndOfList(); }
  void ReadListEnd() override {
    if (FLevels == 0 || !FDefinedValue->EndOfList()) Fail("the end of the list");
    FDefinedValue->ReadListEnd();
    --FLevels;
  }
  std::string ReadString() override {
    if (!IsStringType(Next("a string"))) Fail("a string");
    return FDefinedValue->ReadString();
  }
  std::int64_t ReadInteger() override {
    if (!IsIntegerType(Next("an integer"))) Fail("an integer");
    return FDefinedValue->ReadInteger();
  }
  bool ReadBoolean() override {
    const TValueType kind = Next("a boolean");
    if (kind != vaTrue && kind != vaFalse) Fail("a boolean");
    return FDefinedValue->ReadBoolean();
  }
  std::string ReadIdent() override {
    switch (Next("an identifier")) {
      case vaIdent:
      case vaTrue:
      case vaFalse:
      case vaNil: return std::string(FDefinedValue->ReadIdent());
      default: Fail("an identifier");
    }
  }

 private:
  // Starts the record of a component read. It is reading until the whole read ends, which is how
  // a later stream reading on top of it knows it for one of this read.
  void Track(TComponent& c) { FRead.push_back(&c); }

  // The values of c's record that went to published properties, into FAppliedNow: found again by
  // their names once the stream is read rather than listed as they are read, so that a form of a
  // million values holds no list of them beside their records.
  void AppliedValues(TComponent& c, const TStreamedRecord& record) {
    if (!record.size()) return;
    auto find = [this](const TClassInfo& cls, std::string_view name) { return FProperties.Find(cls, name); };
    const std::vector<const TPropertyInfo*>& resolved = ResolvedOwn(*record.Names, c.ClassType());
    TPackedValueReader values(record.Values);
    for (std::size_t i = 0; i < record.size(); ++i) {
      const TStreamedName& e = (*record.Names)[i];
      const std::size_t at = values.offset();
      TObject* target = &c;
      const TPropertyInfo* info = resolved[i];
      // What was neither declared nor kept raw was applied, when it names a published property.
      if (info == &kResolveHere ? ResolveWith(c, e.Name, target, info, find) : info != nullptr) {
        if (info->Kind == TPropKind::Integer && IsIntegerType(values.NextValue())) {
          FAppliedNow.push_back({target, info, at, values.ReadInteger(), true});
          continue;
        }
        FAppliedNow.push_back({target, info, at, 0, false});
      }
      values.SkipValue();
    }
  }

  // What the names of a list resolve to on a component of that class, found once for each list
  // and class of the read: a name without a dot its published property (nullptr for none, for a
  // sub-object, and for a declared or raw value), a dotted one kResolveHere, since the sub-object
  // it goes through is the component's own.
  static inline const TPropertyInfo kResolveHere{};
  const std::vector<const TPropertyInfo*>& ResolvedOwn(const std::vector<TStreamedName>& names, const TClassInfo& cls) {
    auto [it, added] = FResolved.try_emplace({&names, &cls});
    if (added)
      for (const TStreamedName& e : names) {
        const TPropertyInfo* p = nullptr;
        if (e.Defined || e.Raw) p = nullptr;
        else if (e.Name.find('.') != std::string::npos) p = &kResolveHere;
        else if ((p = FProperties.Find(cls, e.Name)) && p->Kind == TPropKind::Class) p = nullptr;
        it->second.push_back(p);
      }
    return it->second;
  }

  // Reads a whole stream into c (the root, or an inline frame): its root object's values, then
  // its objects. ancestor: what it makes comes from an ancestor; onAncestor: c was read from
  // an earlier stream, so that its inherited objects name components made there.
  void ReadStream(const TAncestorStream& source, TComponent& c, bool ancestor, bool onAncestor,
                  std::string_view resourceHeader) {
    TAbstractObjectReader* driver = FDriver;
    const TAncestorStream* was = FSource;
    const std::size_t objects = FObjects;
    const bool wasAncestor = FAncestor;
    const std::size_t objectAt = FObjectAt;
    FDriver = source.Reader;
    FSource = &source;
    FObjects = 0;
    FAncestor = ancestor;
    try {
      FObjectAt = FDriver->offset();
      const TFormObjectHeader header = FDriver->ReadObjectBegin();
      ++FObjects;
      if (&c == FRead.front() && !ancestor && !header.Name.empty()) c.SetName(std::string(header.Name));
      ReadProperties(c, header, resourceHeader);
      ReadChildren(c, c, 1, onAncestor);
      FDriver->ReadObjectEnd();
    } catch (const EClassNotFound& e) {
      if (!ancestor || e.Message().find(source.SourceName) != std::string::npos) throw;
      throw EClassNotFound(source.SourceName + ": " + e.Message());
    } catch (const EReadError& e) {
      if (!ancestor || e.Message().find(source.SourceName) != std::string::npos) throw;
      throw EReadError(source.SourceName + ": " + e.Message());
    }
    FDriver = driver;
    FSource = was;
    FObjects = objects;
    FAncestor = wasAncestor;
    FObjectAt = objectAt;
  }

  // Where the object just begun stands, for a message: "FILE (line 12)" or "FILE".
  std::string ObjectPlace() const {
    std::string place = FSource ? FSource->SourceName : std::string();
    std::string line = FSource && FSource->ObjectPlace
                           ? FSource->ObjectPlace(FObjects - 1, TAncestorStream::NoProperty, FObjectAt)
                           : std::string();
    if (!line.empty()) place += (place.empty() ? "" : " ") + ("(" + line + ")");
    return place;
  }

  void ReadProperties(TComponent& c, const TFormObjectHeader& header, std::string_view resourceHeader) {
    bool declared = false;  // DefineProperties is asked only when a property is not published
    TStreamedState& state = StateFor(c);
    // Read before from an ancestor's stream: that one's values stay for showing, not for writing.
    KeepAsAncestors(state);
    state.Omitted = FAncestor;
    state.Flags = header.Flags;
    state.SetChildPos(header.ChildPos);
    state.ChildPosType = header.ChildPosType;
    state.SetResourceHeader(resourceHeader);
    FNames.clear();
    FValues.clear();
    while (!FDriver->EndOfList()) {
      // Each value is packed as it is read, and applied from what was read.
      const std::size_t index = FNames.size();
      TStreamedName& e = FNames.emplace_back();
      const std::size_t at = FDriver->offset();
      e.Name = FDriver->ReadPropName();
      try {
        ReadProperty(c, e, declared);
      } catch (const EStreamError&) {
        throw;  // the reader told its own place
      } catch (const EReadError& error) {
        // A bad value is told with its place: its line, or its byte offset in a binary file.
        const std::size_t object = FObjects - 1;
        std::string line = FSource && FSource->ObjectPlace ? FSource->ObjectPlace(object, index, at) : std::string();
        if (line.empty() || error.Message().find(" (" + line + ")") != std::string::npos) throw;
        throw EReadError(error.Message() + " (" + line + ")");
      }
    }
    FDriver->ReadPropertiesEnd();
    state.Own.Names = FNamesRead.Share(FNames);
    state.Own.Values.Assign(FValues);  // a copy of its own size; FValues keeps its room for the next
    state.ChildOrder.clear();
  }

  // One property of c's stream, its name read into e: its value read, packed and applied.
  void ReadProperty(TComponent& c, TStreamedName& e, bool& declared) {
    auto where = [&] { return PathOf(c) + "." + e.Name; };
    TObject* target = nullptr;
    const TPropertyInfo* info = nullptr;
    const bool published = ResolveWith(c, e.Name, target, info, [&](const TClassInfo& cls, std::string_view name) {
      return FProperties.Find(cls, name);
    });
    // A value that its property cannot take is refused before it is built, so that a list of
    // millions of items costs no more than its first byte.
    if (published && !FOptions.OnMisfit && !Takes(*info, FDriver->NextValue()))
      throw EReadError("Invalid property value of " + where() + ": expected " + TakenValues(*info) + ", got " +
                       std::string(ValueTypeName(FDriver->NextValue())));
    const std::size_t at = FValues.size();
    if (!published) {
      // Packed straight from the stream: no value of it is built.
      CopyValue(*FDriver, FPacker);
      if (!declared) {
        FDeclared.Items.clear();
        c.DefineProperties(*this);
        declared = true;
      }
      if (Declared* d = FDeclared.Find(e.Name)) {
        e.Defined = true;
        if (d->Read) ReadDefined(*d, at, where());
      }
      return;
    }
    TAbstractObjectReader::ClearValue(FWhole);
    FDriver->ReadValueInto(FWhole);
    FPacker.WriteValue(FWhole);
    if (FOptions.OnMisfit) {
      try {
        Apply(*info, *target, FWhole, where);
      } catch (const EReadError& error) {
        FOptions.OnMisfit(std::string(error.what()) + " (kept as the file has it)");
        e.Raw = true;
        return;
      }
    } else {
      Apply(*info, *target, FWhole, where);
    }
  }

  // A declared property's reader takes its value from where it was packed, at.
  void ReadDefined(const Declared& d, std::size_t at, std::string where) {
    TPackedValueReader value(FValues, at);
    FDefinedValue = &value;
    FValueTaken = false;
    FLevels = 0;
    FWhere = std::move(where);
    d.Read(*this);
    FDefinedValue = nullptr;
    if (!FValueTaken || FLevels != 0) throw EReadError("Invalid property value of " + FWhere + ": more than was read");
  }

  [[noreturn]] void Fail(const char* expected) const {
    throw EReadError("Invalid property value of " + FWhere + ": expected " + expected);
  }

  // The kind of the next value of the declared property being read, in stream order; the value
  // is then taken.
  TValueType Next(const char* expected) {
    if (!FDefinedValue) throw EReadError(std::string("Nothing to read: expected ") + expected);
    if (FLevels == 0) {
      if (FValueTaken) Fail(expected);
      FValueTaken = true;
    } else if (FDefinedValue->EndOfList()) {
      Fail(expected);
    }
    return FDefinedValue->NextValue();
  }

  void ReadChildren(TComponent& parent, TComponent& owner, int depth, bool onAncestor) {
    if (depth > kMaxComponentNesting) throw EReadError("Objects nest too deeply at " + PathOf(parent));
    while (!FDriver->EndOfList()) {
      FObjectAt = FDriver->offset();
      const TFormObjectHeader child = FDriver->ReadObjectBegin();
      ++FObjects;
      if (onAncestor && child.Flags.Contains(ffInherited)) {
        ReadInherited(parent, owner, child, depth);
        continue;
      }
      TComponent* c = nullptr;
      try {
        c = FFactory(
            Preview(child, *FDriver, FAncestor && FSource ? std::string_view(FSource->SourceName) : std::string_view()),
            &owner);
      } catch (const EAbort&) {
        FDriver->SkipObject();  // the class refused to be made here; the object is left out with all it holds
        continue;
      }
      if (!c)
        throw EReadError("Class " + std::string(child.ClassName) + " not found (object " + std::string(child.Name) +
                         " in " + PathOf(parent) + ")");
      c->SetComponentState(csLoading, true);
      c->SetComponentState(csReading, true);
      if (FAncestor) c->SetComponentState(csAncestor, true);
      Track(*c);
      if (!child.Name.empty()) {
        const std::string name(child.Name);
        try {
          c->SetName(name);
        } catch (const EComponentError&) {
          // Names are unique per owner: a name its owner already has belongs to the object this
          // one stands in (a frame's component inside an inherited form).
          if (&parent == &owner) throw;
          parent.InsertComponent(c);
          c->SetName(name);
        }
      }
      c->SetParentComponent(&parent);
      // An inline frame is its class's form first, then what this object says of it.
      bool frameRead = false;
      if (child.Flags.Contains(ffInline) && FOptions.FrameStreams) {
        for (const std::string& held : FFrames)
          if (SameText(held, child.ClassName))
            throw EReadError(ObjectPlace() + ": the inline frame " + std::string(child.Name) + ": " +
                             std::string(child.ClassName) + " holds itself");
        FFrames.emplace_back(child.ClassName);
        const std::vector<TAncestorStream> frame = FOptions.FrameStreams(Preview(
            child, *FDriver, FAncestor && FSource ? std::string_view(FSource->SourceName) : std::string_view()));
        bool onFrame = false;
        for (const TAncestorStream& s : frame) {
          ReadStream(s, *c, true, onFrame, {});
          onFrame = true;
        }
        frameRead = onFrame;
        FFrames.pop_back();
      }
      if (child.Flags.Contains(ffInline)) c->SetComponentState(csInline, true);
      ReadProperties(*c, child, {});
      if (child.ChildPos) parent.SetChildOrder(c, *child.ChildPos);
      StateFor(parent).ChildOrder.push_back(c->Serial());
      if (&parent != &owner && c->GetParentComponent() != &parent) StateFor(*c).SetStreamedParent(parent.Serial());
      bool ownsChildren = child.Flags.Contains(ffInline);
      ReadChildren(*c, ownsChildren ? *c : owner, depth + 1, frameRead);
      FDriver->ReadObjectEnd();
    }
  }

  // An inherited object: the component of that name that an earlier stream made, read on top.
  void ReadInherited(TComponent& parent, TComponent& owner, const TFormObjectHeader& child, int depth) {
    TComponent* c = child.Name.empty() ? nullptr : owner.FindComponent(child.Name);
    if (!c || !c->InState(csReading)) {
      const std::string place = ObjectPlace();
      throw EReadError((place.empty() ? std::string() : place + ": ") + "inherited object " +
                       (child.Name.empty() ? std::string("<unnamed>") : std::string(child.Name)) + ": " +
                       std::string(child.ClassName) + " is not in the ancestor of " + PathOf(owner));
    }
    ReadProperties(*c, child, {});
    if (child.ChildPos) parent.SetChildOrder(c, *child.ChildPos);
    StateFor(parent).ChildOrder.push_back(c->Serial());
    const bool ownsChildren = child.Flags.Contains(ffInline) || c->InState(csInline);
    ReadChildren(*c, ownsChildren ? *c : owner, depth + 1, true);
    FDriver->ReadObjectEnd();
  }

  // The object as the factory sees it; looking at its properties or children reads ahead on a
  // reader of its own.
  class Preview final : public TFormObjectPreview {
   public:
    Preview(const TFormObjectHeader& h, const TAbstractObjectReader& properties, std::string_view source)
        : FProperties(properties) {
      ClassName = h.ClassName;
      Name = h.Name;
      Flags = h.Flags;
      SourceName = source;
    }
    bool HasChildren() const override {
      std::unique_ptr<TAbstractObjectReader> r = FProperties.Clone();
      while (!r->EndOfList()) {
        r->ReadPropName();
        r->SkipValue();
      }
      r->ReadPropertiesEnd();
      return !r->EndOfList();
    }
    bool HasProperty(std::string_view name) const override {
      std::unique_ptr<TAbstractObjectReader> r = FProperties.Clone();
      while (!r->EndOfList()) {
        if (SameText(r->ReadPropName(), name)) return true;
        r->SkipValue();
      }
      return false;
    }

   private:
    const TAbstractObjectReader& FProperties;  // standing at the object's properties
  };

  TAbstractObjectReader* FDriver;  // of the stream being read
  const TAncestorStream* FSource = nullptr;
  std::size_t FObjects = 0;          // the objects begun in that stream
  std::size_t FObjectAt = 0;         // where the last of them begins in it
  bool FAncestor = false;            // whether that stream is an ancestor's
  std::vector<std::string> FFrames;  // the classes of the inline frames being read, outermost first
  const TComponentFactory& FFactory;
  const TReadOptions& FOptions;
  TPropertyLookup FProperties;
  TBaselineLayouts FBaselineLayouts;
  // ResolvedOwn's answers, by list of names and class.
  struct TPairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& p) const {
      return TPointerHash{}(p.first) ^ (TPointerHash{}(p.second) << 1);
    }
  };
  std::unordered_map<std::pair<const void*, const void*>, std::vector<const TPropertyInfo*>, TPairHash> FResolved;
  std::vector<TComponent*> FRead;          // in the order first read
  std::vector<TAppliedValue> FAppliedNow;  // of the component whose baseline is being taken
  DeclaredList FDeclared;
  // The properties of the object being read, their values packed, and a value read whole.
  std::vector<TStreamedName> FNames;
  std::string FValues;
  TPackedValueWriter FPacker{FValues};
  TFormValue FWhole;
  TSharingPool<TStreamedName> FNamesRead;
  // The declared property being read.
  TPackedValueReader* FDefinedValue = nullptr;
  bool FValueTaken = false;
  int FLevels = 0;  // the lists begun in it
  std::string FWhere;
};

// The writing walk: what root owns, each component inside the component it nests in. An
// unchanged component writes what its stream held, in the places it held it, and a changed one
// its current values there; then come the stored properties the stream did not hold, unless
// they still have the value they had when it had been read, and the declared ones. To
// DefineProperties it is the TWriter: a declared property's value is gathered whole, so that it
// can be compared with what the stream held, and then written.
class TComponentWriter final : public TWriter {
 public:
  explicit TComponentWriter(TAbstractObjectWriter& driver) : FDriver(driver) {}

  void WriteRoot(TComponent& root) {
    MapTree(root, FChildren);
    WriteObject(root, 0);
  }

  void DefineProperty(const std::string& name, TReaderProc read, TWriterProc write, bool hasData) override {
    FDeclared.Add(name, std::move(read), std::move(write), hasData);
  }
  void WriteListBegin() override { FLists.push_back(TFormValue::FromList({})); }
  void WriteListEnd() override {
    if (FLists.empty()) throw EWriteError("A list ends that was not begun");
    TFormValue list = std::move(FLists.back());
    FLists.pop_back();
    Put(std::move(list));
  }
  void WriteString(const std::string& value) override { Put(TFormValue::FromString(value)); }
  void WriteInteger(std::int64_t value) override { Put(TFormValue::FromInteger(value)); }
  void WriteBoolean(bool value) override { Put(TFormValue::FromBoolean(value)); }
  void WriteIdent(const std::string& value) override { Put(TFormValue::FromIdent(value)); }

 private:
  void Put(TFormValue value) {
    if (FLists.empty()) FValue = std::move(value);
    else FLists.back().Items.push_back(std::move(value));
  }

  // What a declared property's writer writes; an unfinished list counts as written up to where
  // it stands.
  TFormValue ValueOf(const Declared& d) {
    FLists.clear();
    FValue = {};
    d.Write(*this);
    if (!FLists.empty()) return std::move(FLists.front());
    return std::move(FValue);
  }

  // A value as the stream had it, of its kinds: an 8-bit string whose characters the writer's code
  // page cannot hold (a form read in UTF-8, saved in Windows-1252) takes the conventional kind.
  void WriteProperty(std::string_view name, const TFormValue& value) {
    if (FDry) {
      ++FDryCount;
      return;
    }
    FDriver.WritePropName(name);
    if (FitsCodePage(value)) {
      FDriver.WriteValue(value);
      return;
    }
    TFormValue fitted = value;
    Refit(fitted);
    FDriver.WriteValue(fitted);
  }
  bool FitsCodePage(const TFormValue& v) {
    return FitsCodePage(v.Text, v.Type) &&
           std::all_of(v.Items.begin(), v.Items.end(), [this](const TFormValue& item) { return FitsCodePage(item); });
  }
  bool FitsCodePage(std::string_view text, TValueType kind) {
    if ((kind != vaString && kind != vaLString) || IsAscii(text)) return true;
    FScratch.clear();
    return EncodeCodePage(text, FDriver.CodePage(), FScratch, true);
  }
  // A packed value as the stream had it, of its kinds, as WriteProperty writes one made whole.
  void WriteRecorded(std::string_view name, TPackedValueReader& value) {
    if (FDry) {
      ++FDryCount;
      return;
    }
    FDriver.WritePropName(name);
    CopyValue(value, FDriver, [this](std::string_view text, TValueType kind) {
      return FitsCodePage(text, kind) ? kind : StringTypeFor(text, FDriver.CodePage());
    });
  }
  void Refit(TFormValue& v) {
    if (!FitsCodePage(v) && IsStringType(v.Type)) v.Type = StringTypeFor(v.Text, FDriver.CodePage());
    for (TFormValue& item : v.Items) Refit(item);
  }

  // A value as it stands now: its strings take the conventional kinds of the writer's code page,
  // which need not be the one PropertyValue and the TWriter calls assume.
  void WriteCurrent(std::string_view name, TFormValue value) {
    Rekind(value);
    WriteProperty(name, value);
  }
  void Rekind(TFormValue& v) {
    if (IsStringType(v.Type)) v.Type = StringTypeFor(v.Text, FDriver.CodePage());
    for (TFormValue& item : v.Items) Rekind(item);
  }

  void WriteObject(TComponent& c, int depth) {
    if (depth > kMaxComponentNesting) throw EWriteError("Objects nest too deeply at " + PathOf(c));
    const TStreamedState* state = StreamedStateOf(c);
    // An inherited component that its stream did not name is written only when it differs.
    if (state && state->Omitted && !Differs(c, depth)) return;
    if (state)
      FDriver.WriteObjectBegin(state->Flags,
                               state->ChildPos() ? std::optional<std::int64_t>(*state->ChildPos()) : std::nullopt,
                               c.ClassName(), c.Name(), state->ChildPosType);
    else FDriver.WriteObjectBegin({}, std::nullopt, c.ClassName(), c.Name());
    WriteProperties(c);
    FDriver.WritePropertiesEnd();

    std::vector<TComponent*> children;
    if (auto it = FChildren.find(&c); it != FChildren.end()) children = std::move(it->second);
    // Children as the stream had them first, then the new ones in component order. Mostly the
    // components stand in the stream's order already, and are written as they stand.
    std::vector<TComponent*> ordered;
    if (!state || InStreamedOrder(children, state->ChildOrder)) {
      ordered = std::move(children);
      children.clear();
    } else {
      ordered.reserve(children.size());
      // Each child's place by its serial, sorted: as small as the list of children itself.
      std::vector<std::pair<std::uint64_t, std::size_t>> place;
      place.reserve(children.size());
      for (std::size_t i = 0; i < children.size(); ++i) place.emplace_back(children[i]->Serial(), i);
      std::sort(place.begin(), place.end());
      for (std::uint64_t serial : state->ChildOrder) {
        auto it = std::lower_bound(place.begin(), place.end(), std::pair<std::uint64_t, std::size_t>(serial, 0));
        if (it == place.end() || it->first != serial || !children[it->second]) continue;
        ordered.push_back(children[it->second]);
        children[it->second] = nullptr;
      }
    }
    for (TComponent* k : children)
      if (k) ordered.push_back(k);
    for (TComponent* k : ordered) WriteObject(*k, depth + 1);
    FDriver.WriteObjectEnd();
  }

  // Whether an inherited component that its stream did not name has anything to write: a value
  // that differs from its ancestor's, or a child that is to be written.
  bool Differs(TComponent& c, int depth) {
    if (depth > kMaxComponentNesting) return true;
    const std::size_t counted = FDryCount;
    const bool dry = FDry;
    FDry = true;
    WriteProperties(c);
    FDry = dry;
    const bool written = FDryCount != counted;
    FDryCount = counted;
    if (written) return true;
    auto it = FChildren.find(&c);
    if (it == FChildren.end()) return false;
    for (TComponent* k : it->second) {
      const TStreamedState* state = StreamedStateOf(*k);
      if (!state || !state->Omitted || Differs(*k, depth + 1)) return true;
    }
    return false;
  }

  std::optional<std::int64_t> AncestorInteger(const std::string& name) const override {
    if (!FState) return std::nullopt;
    for (const TStreamedRecord& r : FState->Ancestors()) {
      TPackedValueReader values(r.Values);
      for (std::size_t i = 0; i < r.size(); ++i) {
        const TStreamedName& e = (*r.Names)[i];
        if (e.Defined && SameText(e.Name, name) && IsIntegerType(values.NextValue())) return values.ReadInteger();
        values.SkipValue();
      }
    }
    return std::nullopt;
  }

  void WriteProperties(TComponent& c) {
    const TStreamedState* state = StreamedStateOf(c);
    FState = state && c.InState(csAncestor) ? state : nullptr;
    FDeclared.Items.clear();
    c.DefineProperties(*this);
    FState = nullptr;
    DeclaredList defined = std::move(FDeclared);
    bool whole = false;
    for (const TClassInfo* cls = &c.ClassType(); cls && !whole; cls = cls->Parent) whole = cls->ModelledWhole;
    std::vector<std::string> written;
    if (state) {
      TPackedValueReader values(state->Own.Values);
      for (std::size_t i = 0; i < state->Own.size(); ++i) {
        const TStreamedName& e = (*state->Own.Names)[i];
        TPackedValueReader value = values;  // this property's value; values goes on to the next
        values.SkipValue();
        if (e.Defined) {
          Declared* d = defined.Find(e.Name);
          if (!d || d->Done) continue;
          d->Done = true;
          if (!d->Write) continue;
          TFormValue now = ValueOf(*d);
          const TFormValue recorded = value.ReadValue();
          if (SameValue(now, recorded)) WriteProperty(e.Name, recorded);
          else if (d->HasData) WriteCurrent(e.Name, std::move(now));
          continue;
        }
        TObject* target = nullptr;
        const TPropertyInfo* info = nullptr;
        if (e.Raw || !ResolvePropertyPath(c, e.Name, target, info)) {
          if (e.Raw) written.push_back(e.Name);
          WriteRecorded(e.Name, value);
          continue;
        }
        written.push_back(e.Name);
        if (info->Kind == TPropKind::Class) continue;
        TFormValue now = PropertyValue(*info, *target);
        const TFormValue recorded = value.ReadValue();
        if (whole) {
          if (!info->Stored(*target)) continue;
          if (SameValue(recorded, now)) WriteProperty(e.Name, recorded);
          else WriteCurrent(e.Name, std::move(now));
          continue;
        }
        const TFormValue* before = BaselineOf(state, e.Name);
        if ((before && SameValue(*before, now)) || SameValue(recorded, now)) {
          WriteProperty(e.Name, recorded);
          continue;
        }
        if (!info->Stored(*target) && !info->KeepWhenStreamed) continue;
        WriteCurrent(e.Name, std::move(now));
      }
    }
    // A package class is written by its stored values, unless it comes from an ancestor: then
    // only what differs from the ancestor's.
    WriteStored(c, "", written, whole && !c.InState(csAncestor) ? nullptr : state, 0);
    for (Declared& d : defined.Items)
      if (!d.Done && d.HasData && d.Write) WriteCurrent(d.Name, ValueOf(d));
  }

  // The stored properties the stream did not hold, unless they still have the value they had
  // when the stream had been read.
  void WriteStored(const TObject& object, const std::string& prefix, const std::vector<std::string>& written,
                   const TStreamedState* state, int depth) {
    for (const TPropertyInfo* p : object.ClassType().AllProperties()) {
      std::string name = prefix + p->Name;
      if (std::any_of(written.begin(), written.end(), [&](const std::string& w) { return SameText(w, name); }))
        continue;
      if (p->Kind == TPropKind::Class) {
        if (!p->Stored(object) || !p->ReadObject || depth > 4) continue;
        if (const TPersistent* sub = p->ReadObject(object)) WriteStored(*sub, name + ".", written, state, depth + 1);
        continue;
      }
      if (!p->Stored(object)) continue;
      TFormValue now = PropertyValue(*p, object);
      if (const TFormValue* before = BaselineOf(state, name); before && SameValue(*before, now)) continue;
      WriteCurrent(name, std::move(now));
    }
  }

  TAbstractObjectWriter& FDriver;
  // Counting what would be written instead of writing it (Differs).
  bool FDry = false;
  std::size_t FDryCount = 0;
  const TStreamedState* FState = nullptr;  // of the component from an ancestor asked to declare
  ChildMap FChildren;
  DeclaredList FDeclared;
  std::vector<TFormValue> FLists;  // the open lists of a declared property's value
  TFormValue FValue;
  std::string FScratch;
};
}  // namespace

void TStreamedStateDeleter::operator()(TStreamedState* state) const { delete state; }

const TStreamedState* StreamedStateOf(const TComponent& component) { return component.StreamedState.get(); }

namespace {
// ResolvePropertyPath with the property lookup of a class given.
template <class Find>
bool ResolveWith(TObject& object, std::string_view path, TObject*& target, const TPropertyInfo*& property,
                 Find&& find) {
  TObject* current = &object;
  for (int depth = 0; depth < 8; ++depth) {
    std::size_t dot = 0;
    while (dot < path.size() && path[dot] != '.') ++dot;  // names are short: no call for this
    if (dot == path.size()) dot = std::string_view::npos;
    std::string_view head = path.substr(0, dot);
    const TPropertyInfo* p = find(current->ClassType(), head);
    if (!p) return false;
    if (dot == std::string_view::npos) {
      target = current;
      property = p;
      return p->Kind != TPropKind::Class;
    }
    if (p->Kind != TPropKind::Class || !p->GetObject) return false;
    TPersistent* sub = p->GetObject(*current);
    if (!sub) return false;
    current = sub;
    path.remove_prefix(dot + 1);
  }
  return false;
}
}  // namespace

bool ResolvePropertyPath(TObject& object, std::string_view path, TObject*& target, const TPropertyInfo*& property) {
  return ResolveWith(object, path, target, property,
                     [](const TClassInfo& cls, std::string_view name) { return cls.FindProperty(name); });
}

namespace {
// What a stream held of a property: the reader stands at its packed value.
struct TStreamedProperty {
  TPackedValueReader Value;
  bool Defined;
};

// What the object's own stream said, else what its ancestors' streams said (the newest first).
std::optional<TStreamedProperty> StreamedProperty(const TComponent& component, std::string_view name) {
  const TStreamedState* state = StreamedStateOf(component);
  if (!state) return std::nullopt;
  auto find = [name](const TStreamedRecord& r) -> std::optional<TStreamedProperty> {
    TPackedValueReader values(r.Values);
    for (std::size_t i = 0; i < r.size(); ++i) {
      const TStreamedName& e = (*r.Names)[i];
      if (SameText(e.Name, name)) return TStreamedProperty{values, e.Defined};
      values.SkipValue();
    }
    return std::nullopt;
  };
  if (auto found = find(state->Own)) return found;
  for (const TStreamedRecord& r : state->Ancestors())
    if (auto found = find(r)) return found;
  return std::nullopt;
}
}  // namespace

std::optional<TFormValue> StreamedValue(const TComponent& component, std::string_view name) {
  std::optional<TStreamedProperty> found = StreamedProperty(component, name);
  if (!found) return std::nullopt;
  return found->Value.ReadValue();
}

bool HasAnyStreamedValue(const TComponent& component, std::span<const std::string_view> names) {
  const TStreamedState* state = StreamedStateOf(component);
  if (!state) return false;
  // A bit for each length of the names asked (the last one for every length from 63 on): most
  // streamed names are told apart by their length alone, without a look at any name.
  auto bit = [](std::size_t size) { return std::uint64_t{1} << std::min<std::size_t>(size, 63); };
  std::uint64_t sizes = 0;
  for (std::string_view name : names) sizes |= bit(name.size());
  auto holds = [names, sizes, &bit](const TStreamedRecord& r) {
    if (!r.Names) return false;
    for (const TStreamedName& e : *r.Names)
      if (sizes & bit(e.Name.size()))
        for (std::string_view name : names)
          if (e.Name.size() == name.size() && SameText(e.Name, name)) return true;
    return false;
  };
  return holds(state->Own) || std::any_of(state->Ancestors().begin(), state->Ancestors().end(), holds);
}

bool HasStreamedValue(const TComponent& component, std::string_view name) {
  return HasAnyStreamedValue(component, {&name, 1});
}

bool StreamedInsideAnother(const TComponent& component) {
  const TStreamedState* state = StreamedStateOf(component);
  return state && state->StreamedParent() != 0;
}

std::optional<TFormValue> ReadPropertyValue(TObject& object, std::string_view path) {
  TObject* target = nullptr;
  const TPropertyInfo* property = nullptr;
  if (ResolvePropertyPath(object, path, target, property)) return PropertyValue(*property, *target);
  auto* component = dynamic_cast<TComponent*>(&object);
  std::optional<TStreamedProperty> found = component ? StreamedProperty(*component, path) : std::nullopt;
  if (found && !found->Defined) return found->Value.ReadValue();
  return std::nullopt;
}

TFormValue PropertyValue(const TPropertyInfo& p, const TObject& object) {
  switch (p.Kind) {
    case TPropKind::Integer: {
      const std::int64_t v = p.GetOrd(object);
      if (p.Idents)
        if (auto ident = IntToIdent(*p.Idents, v)) return TFormValue::FromIdent(std::string(*ident));
      return TFormValue::FromInteger(v);
    }
    case TPropKind::Boolean: return TFormValue::FromBoolean(p.GetOrd(object) != 0);
    case TPropKind::Enumeration: {
      auto ord = static_cast<std::size_t>(p.GetOrd(object));
      return ord < p.Names.size() ? TFormValue::FromIdent(p.Names[ord])
                                  : TFormValue::FromInteger(static_cast<std::int64_t>(ord));
    }
    case TPropKind::Set: {
      std::vector<std::string> elements;
      auto bits = static_cast<std::uint64_t>(p.GetOrd(object));
      for (std::size_t i = 0; i < p.Names.size() && i < 64; ++i)
        if (bits & (std::uint64_t{1} << i)) elements.push_back(p.Names[i]);
      return TFormValue::FromSet(std::move(elements));
    }
    case TPropKind::String:
      return p.Ident ? TFormValue::FromIdent(p.GetString(object)) : TFormValue::FromString(p.GetString(object));
    case TPropKind::Float: return TFormValue::FromExtended(p.GetFloat(object));
    case TPropKind::Class: return TFormValue::FromNil();
  }
  return {};
}

namespace {
template <class Where>
void Apply(const TPropertyInfo& p, TObject& object, const TFormValue& v, const Where& where) {
  auto fail = [&](const std::string& why) { throw EReadError("Invalid property value of " + where() + ": " + why); };
  if (!Takes(p, v.Type)) fail("expected " + TakenValues(p) + ", got " + std::string(ValueTypeName(v.Type)));
  switch (p.Kind) {
    case TPropKind::Integer:
      // An Integer is 32 bits: a wider value is refused, never cut to its low bits.
      if (IsIntegerType(v.Type)) {
        if (v.Integer < std::numeric_limits<std::int32_t>::min() ||
            v.Integer > std::numeric_limits<std::int32_t>::max())
          throw EReadError("Invalid property value of " + where() + ": " + std::to_string(v.Integer) +
                           " is outside the range of Integer");
        p.SetOrd(object, v.Integer);
        return;
      }
      if (!p.Idents) throw EReadError("Invalid property value of " + where() + ": " + v.Text + " is not a number");
      if (auto c = IdentToInt(*p.Idents, v.Text)) p.SetOrd(object, *c);
      else throw EReadError("Invalid property value of " + where() + ": " + v.Text + " is not a " + p.Idents->Type);
      return;
    case TPropKind::Boolean: p.SetOrd(object, v.Type == vaTrue ? 1 : 0); return;
    case TPropKind::Enumeration: {
      for (std::size_t i = 0; i < p.Names.size(); ++i)
        if (SameText(p.Names[i], v.Text)) {
          p.SetOrd(object, static_cast<std::int64_t>(i));
          return;
        }
      fail("expected one of " + NameList(p.Names) + ", got '" + v.Text + "'");
      return;
    }
    case TPropKind::Set: {
      std::uint64_t bits = 0;
      for (const std::string& e : v.SetElements) {
        auto it = std::find_if(p.Names.begin(), p.Names.end(), [&](const std::string& n) { return SameText(n, e); });
        if (it == p.Names.end()) fail("expected a set of " + NameList(p.Names) + ", got '" + e + "'");
        bits |= std::uint64_t{1} << (it - p.Names.begin());
      }
      p.SetOrd(object, static_cast<std::int64_t>(bits));
      return;
    }
    case TPropKind::String: p.SetString(object, v.Type == vaNil ? std::string() : v.Text); return;
    case TPropKind::Float: p.SetFloat(object, IsIntegerType(v.Type) ? static_cast<double>(v.Integer) : v.Float); return;
    case TPropKind::Class: return;
  }
}
}  // namespace

void ApplyPropertyValue(const TPropertyInfo& p, TObject& object, const TFormValue& v, const std::string& where) {
  Apply(p, object, v, [&] { return where; });
}

void ReadComponentStream(TAbstractObjectReader& reader, std::string_view resourceHeader, TComponent& root,
                         const TComponentFactory& factory, const TReadOptions& options) {
  TComponentReader(reader, factory, options).ReadRoot(root, resourceHeader);
}

void WriteComponentStream(TComponent& root, TAbstractObjectWriter& writer) {
  writer.WriteSignature();
  TComponentWriter(writer).WriteRoot(root);
}
