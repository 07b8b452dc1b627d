#pragma once
// The values an object keeps of the properties that no native member holds, each property by its
// slot (TPropertyInfo::Slot): a property that has no value here has its default. The catalogue's
// classes keep most of their properties this way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

// The values of a stand-in's properties of one kind, by slot: a sorted array of exactly as many
// entries as are set, since an object sets few of its properties, seldom after it has been read,
// and a form may hold a great many objects. The array and its count are one block: a pointer,
// and nothing more while none is set.
template <class T>
class StandInValues {
 public:
  using Entry = std::pair<int, T>;
  using const_iterator = const Entry*;
  static_assert(std::is_nothrow_move_constructible_v<Entry>);

  StandInValues() = default;
  StandInValues(const StandInValues&) = delete;
  StandInValues& operator=(const StandInValues&) = delete;
  ~StandInValues() { Free(FBlock); }

  const_iterator find(int slot) const {
    const Entry* it = Lower(slot);
    return it != end() && it->first == slot ? it : end();
  }
  const_iterator begin() const { return Entries(FBlock); }
  const_iterator end() const { return Entries(FBlock) + Count(); }
  T& operator[](int slot) {
    const std::size_t count = Count();
    Entry* entries = Entries(FBlock);
    const auto at = static_cast<std::size_t>(Lower(slot) - entries);
    if (at < count && entries[at].first == slot) return entries[at].second;
    Block* grown = Allocate(count + 1);
    Entry* to = Entries(grown);
    ::new (static_cast<void*>(to + at)) Entry(slot, T{});
    std::uninitialized_move(entries, entries + at, to);
    std::uninitialized_move(entries + at, entries + count, to + at + 1);
    Free(FBlock);
    FBlock = grown;
    return to[at].second;
  }

 private:
  // The count, and the entries right after it.
  struct alignas(Entry) Block {
    std::size_t Count;
  };
  std::size_t Count() const { return FBlock ? FBlock->Count : 0; }
  static Entry* Entries(Block* block) {
    return block ? reinterpret_cast<Entry*>(reinterpret_cast<unsigned char*>(block) + sizeof(Block)) : nullptr;
  }
  // Room for that many entries, none made yet.
  static Block* Allocate(std::size_t count) {
    return ::new (::operator new(sizeof(Block) + count * sizeof(Entry))) Block{count};
  }
  static void Free(Block* block) noexcept {
    if (!block) return;
    std::destroy_n(Entries(block), block->Count);
    ::operator delete(block);
  }
  const Entry* Lower(int slot) const {
    return std::lower_bound(Entries(FBlock), Entries(FBlock) + Count(), slot,
                            [](const Entry& e, int s) { return e.first < s; });
  }
  Block* FBlock = nullptr;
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
