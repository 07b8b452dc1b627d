#pragma once
// Stand-ins: objects of the standard library's classes that the platform does not implement
// itself. A stand-in is built on the nearest natively implemented ancestor of its class and reports
// the catalogue class as its own, so that the class test and the class chain are the real ones.
// What a stand-in does not model of its form file, the filer keeps in StreamedState.

#include "platform/classes/component.h"
#include "platform/classes/slot_values.h"

// Marks an object as a stand-in, whatever native class it is built on, and holds its values of
// the catalogue's properties.
class StandIn : public CatalogueValues {};

template <class Base>
class TStandIn final : public Base, public StandIn {
 public:
  TStandIn(TComponent* owner, const TClassInfo& cls) : Base(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }
  const StandIn* AsStandIn() const override { return this; }
  const CatalogueValues* AsCatalogueValues() const override { return this; }

 protected:
  bool KeepsBaseNotification() const override {
    return this->template IsBaseNotification<decltype(&TStandIn::Notification)>;
  }

 private:
  const TClassInfo* FClass;  // lives for the process (a runtime class)
};

// An object of a class that only the designer or a form file names, such as a form's own class
// "TForm1": built on a native class like a stand-in, but that class models it whole, so it is
// not a stand-in. It holds the values of the catalogue's properties that its class publishes
// beyond the native ones (a form's BorderStyle, Position...).
template <class Base>
class TRuntimeClassOf final : public Base, public CatalogueValues {
 public:
  TRuntimeClassOf(TComponent* owner, const TClassInfo& cls) : Base(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }
  const CatalogueValues* AsCatalogueValues() const override { return this; }

 protected:
  bool KeepsBaseNotification() const override {
    return this->template IsBaseNotification<decltype(&TRuntimeClassOf::Notification)>;
  }

 private:
  const TClassInfo* FClass;
};

inline bool IsStandIn(const TObject& object) { return object.AsStandIn() != nullptr; }
