#pragma once
// Stand-ins: objects of the standard library's classes that the platform does not implement
// itself. A stand-in is built on the nearest natively implemented ancestor of its class and reports
// the catalogue class as its own, so that the class test and the class chain are the real ones.
// What a stand-in does not model of its form file, the filer keeps in StreamedState.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/classes/component.h"

// The values of a stand-in's properties of one kind, by slot: a sorted array of exactly as many
// entries as are set, since an object sets few of its properties, seldom after it has been read,
// and a form may hold a great many objects (16 bytes, and nothing more while none is set).
template <class T>
class StandInValues {
 public:
  using Entry = std::pair<int, T>;
  using const_iterator = const Entry*;
  const_iterator find(int slot) const {
    const Entry* it = Lower(slot);
    return it != end() && it->first == slot ? it : end();
  }
  const_iterator end() const { return FEntries.get() + FCount; }
  T& operator[](int slot) {
    const auto at = static_cast<std::size_t>(Lower(slot) - FEntries.get());
    if (at < FCount && FEntries[at].first == slot) return FEntries[at].second;
    auto grown = std::make_unique<Entry[]>(FCount + 1);
    std::move(FEntries.get(), FEntries.get() + at, grown.get());
    std::move(FEntries.get() + at, FEntries.get() + FCount, grown.get() + at + 1);
    grown[at] = Entry(slot, T{});
    FEntries = std::move(grown);
    ++FCount;
    return FEntries[at].second;
  }

 private:
  const Entry* Lower(int slot) const {
    return std::lower_bound(FEntries.get(), FEntries.get() + FCount, slot,
                            [](const Entry& e, int s) { return e.first < s; });
  }
  std::unique_ptr<Entry[]> FEntries;
  std::uint32_t FCount = 0;
};

// The values of the catalogue's properties that no native class implements, by the property's
// slot: a property that has none here has its default.
class CatalogueValues {
 public:
  virtual ~CatalogueValues() = default;
  StandInValues<std::int64_t> Ordinals;
  StandInValues<std::string> Texts;
  StandInValues<double> Floats;
};

// Marks an object as a stand-in, whatever native class it is built on, and holds its values of
// the catalogue's properties.
class StandIn : public CatalogueValues {};

template <class Base>
class TStandIn final : public Base, public StandIn {
 public:
  TStandIn(TComponent* owner, const TClassInfo& cls) : Base(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }
  const StandIn* AsStandIn() const override { return this; }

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

 protected:
  bool KeepsBaseNotification() const override {
    return this->template IsBaseNotification<decltype(&TRuntimeClassOf::Notification)>;
  }

 private:
  const TClassInfo* FClass;
};

inline bool IsStandIn(const TObject& object) { return object.AsStandIn() != nullptr; }
