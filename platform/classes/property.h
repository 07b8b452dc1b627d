#pragma once
// Published properties: what the form filer and the property editor read and write. Ordinal kinds
// (integers, booleans, enumerations, sets) go through 64-bit values; a set is a bit mask over the
// element names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TObject;
class TPersistent;
struct TIdentMap;

enum class TPropKind { Integer, Boolean, Enumeration, Set, String, Float, Class };

struct TPropertyInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  // Element identifiers of an enumeration or set, by ordinal.
  std::vector<std::string> Names;
  // The identifiers of an integer property's type (a colour's, a charset's); an integer property
  // without them takes numbers only.
  const TIdentMap* Idents = nullptr;
  // A string property that a form file holds as an identifier: a component referred to by name,
  // or an event's method name.
  bool Ident = false;
  std::function<std::int64_t(const TObject&)> GetOrd;
  std::function<void(TObject&, std::int64_t)> SetOrd;  // the property's write accessor
  std::function<std::string(const TObject&)> GetString;
  std::function<void(TObject&, const std::string&)> SetString;
  std::function<double(const TObject&)> GetFloat;
  std::function<void(TObject&, double)> SetFloat;
  // For a class property: the sub-object whose own properties are streamed as Name.Sub, to be
  // changed; one made only when first needed (a control's Margins) is made here.
  std::function<TPersistent*(TObject&)> GetObject;
  // The same sub-object as it stands, to be read: one not made yet answers with an object of its
  // values, shared and never changed. Whatever only reads (a baseline, a written stream, a state
  // shown) asks this one.
  std::function<const TPersistent*(const TObject&)> ReadObject;
  // The stored default of an ordinal property: a value equal to it is not written.
  std::optional<std::int64_t> Default;
  // The stored default of a string property: a text equal to it is not written.
  std::optional<std::string> TextDefault;
  // Overrides the default test when set: whether the current value is written.
  std::function<bool(const TObject&)> IsStored;
  bool NeverStored = false;
  // Written again where a stream held it, even when the stored test says no.
  bool KeepWhenStreamed = false;
  // Where an object keeps the value, when its accessors keep it in the object's slot values
  // (TObject::AsCatalogueValues: an ordinal among the ordinals, a text among the texts, a number
  // among the floats): an object that holds none there, or keeps no slot values, has the default.
  // -1 for a property kept anywhere else.
  int Slot = -1;

  bool Stored(const TObject& object) const;
};

// Builders for the usual shapes of property, over a class's getter and write accessor.
template <class T, class V>
TPropertyInfo IntegerProperty(std::string name, V (T::*get)() const, void (T::*set)(V),
                              std::optional<std::int64_t> def = std::nullopt) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::Integer;
  p.GetOrd = [get](const TObject& o) { return static_cast<std::int64_t>((static_cast<const T&>(o).*get)()); };
  p.SetOrd = [set](TObject& o, std::int64_t v) { (static_cast<T&>(o).*set)(static_cast<V>(v)); };
  p.Default = def;
  return p;
}

template <class T>
TPropertyInfo BooleanProperty(std::string name, bool (T::*get)() const, void (T::*set)(bool),
                              std::optional<bool> def = std::nullopt) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::Boolean;
  p.Names = {"False", "True"};
  p.GetOrd = [get](const TObject& o) { return static_cast<std::int64_t>((static_cast<const T&>(o).*get)()); };
  p.SetOrd = [set](TObject& o, std::int64_t v) { (static_cast<T&>(o).*set)(v != 0); };
  if (def) p.Default = *def ? 1 : 0;
  return p;
}

template <class T, class E>
TPropertyInfo EnumProperty(std::string name, std::vector<std::string> names, E (T::*get)() const, void (T::*set)(E),
                           std::optional<E> def = std::nullopt) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::Enumeration;
  p.Names = std::move(names);
  p.GetOrd = [get](const TObject& o) { return static_cast<std::int64_t>((static_cast<const T&>(o).*get)()); };
  p.SetOrd = [set](TObject& o, std::int64_t v) { (static_cast<T&>(o).*set)(static_cast<E>(v)); };
  if (def) p.Default = static_cast<std::int64_t>(*def);
  return p;
}

template <class T, class G, class S>
TPropertyInfo StringProperty(std::string name, G get, S set) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::String;
  p.GetString = [get](const TObject& o) { return std::string((static_cast<const T&>(o).*get)()); };
  p.SetString = [set](TObject& o, const std::string& v) { (static_cast<T&>(o).*set)(v); };
  return p;
}

template <class T, class C>
TPropertyInfo ClassProperty(std::string name, C* (T::*get)(), const C& (T::*read)() const) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Kind = TPropKind::Class;
  p.GetObject = [get](TObject& o) -> TPersistent* { return (static_cast<T&>(o).*get)(); };
  p.ReadObject = [read](const TObject& o) -> const TPersistent* { return &(static_cast<const T&>(o).*read)(); };
  return p;
}
