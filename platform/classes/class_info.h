#pragma once
// Class information of live objects: every class of the platform and of the system carries a
// TClassInfo with its name, its parent class, its published properties and, for components, how to
// construct one by class name (the form reader needs that). The class test walks the parent chain.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/property.h"

class TObject;
class StandIn;          // a designer's object of a class the platform does not implement
class CatalogueValues;  // slot_values.h
class TComponent;

struct TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  // Published properties declared by this class itself, in declaration order.
  std::vector<TPropertyInfo> Properties;
  // Constructs a component of this class with the given owner; empty for classes that cannot be
  // made by name (abstract ones, non-components).
  std::function<TComponent*(TComponent* owner)> Create;
  // Whether the class models everything its objects store (the package's own classes do): such a
  // component is written by its stored defaults alone, as the IDE writes it, whatever its stream
  // held. Any other keeps what its stream held and leaves out what has not changed since.
  bool ModelledWhole = false;
  // Why an object of this class (and of the classes derived from it) cannot be owned by that
  // owner, as the message to show to whoever tried; empty when it can. Unset: any owner will do.
  std::function<std::string(const TComponent& owner)> OwnerRefusal = {};

  bool InheritsFrom(const TClassInfo& other) const;
  // Whether this class or one of its ancestors is named name, compared exactly.
  bool InheritsFromName(std::string_view name) const;
  // The answer of the nearest OwnerRefusal of this class and its ancestors; empty when none has one.
  std::string RefusalOfOwner(const TComponent& owner) const;
  // The published property of that name (ignoring letter case), searched from this class up.
  const TPropertyInfo* FindProperty(std::string_view name) const;
  // Every published property, the ancestors' first, in declaration order. Worked out once: a
  // class's properties are complete before the first object of it streams.
  const std::vector<const TPropertyInfo*>& AllProperties() const;

  // The answer of AllProperties, kept by it (public only so that the class stays an aggregate).
  mutable std::vector<const TPropertyInfo*> FAllProperties = {};
  mutable bool FAllPropertiesKnown = false;
};

class TObject {
 public:
  virtual ~TObject() = default;
  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().Name; }
  const TClassInfo* ClassParent() const { return ClassType().Parent; }
  bool InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }
  // The values a stand-in holds for the properties its native class lacks, nullptr for every other
  // object. Asked at each read of such a property, so it is one call instead of a cast across the
  // class tree.
  virtual const StandIn* AsStandIn() const { return nullptr; }
  // Where the object keeps the values of its properties that live in slots (TPropertyInfo::Slot),
  // nullptr for an object that keeps none: each of those then has its default. One call for the
  // same reason.
  virtual const CatalogueValues* AsCatalogueValues() const { return nullptr; }
  // The class test: is this object a T or derived from it.
  template <class T>
  bool Is() const {
    return ClassType().InheritsFrom(T::StaticClass());
  }
};

// Declares the class information of a class; define StaticClass in the class's .cpp file.
#define TROVIX_CLASS_INFO                 \
 public:                                  \
  static const TClassInfo& StaticClass(); \
  const TClassInfo& ClassType() const override { return StaticClass(); }

// The registry of classes that can be constructed by name (lookup ignores letter case).
void RegisterClass(const TClassInfo& cls);
void UnregisterClass(const TClassInfo& cls);
const TClassInfo* FindClass(std::string_view name);

// A class made at run time (catalogue classes). The returned object lives for the process.
TClassInfo& MakeRuntimeClass(std::string name, const TClassInfo* parent);
