#pragma once
// The platform's one hash table: open addressing with linear probing, at most half full (or as
// full as its instance says, in eighths, where the room counts more than a probe or two), erasing
// by moving back the entries after the hole, so that a look-up is one probe into one array in the
// common case. A slot holds 32 bits of the key's hash (never zero; zero marks a free slot), the
// value and the key, so that a small value packs beside the hash and an empty value takes no room. TNameMap is its
// case-insensitive instance for names, folded as SameText folds them; component names, property names and the
// collector's names use it, and the icon windows use the same table keyed by component.
//
// A string_view key is the caller's text: it must stay alive and unchanged while it is in the map.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/classes/component.h"

// The hash and the equality of names ignoring letter case.
struct TFoldedNameHash {
  std::size_t operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : name) h = (h ^ FoldCase(c)) * 1099511628211ull;
    return h ^ (h >> 29);
  }
};
struct TFoldedNameEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// Pointers, by Fibonacci hashing (the table uses the low bits, so the high bits of the product
// are folded down).
struct TPointerHash {
  std::size_t operator()(const void* p) const {
    const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

template <class K, class V, class H, class E, std::size_t MaxLoadEighths = 4>
class THashTable {
  static_assert(MaxLoadEighths >= 1 && MaxLoadEighths <= 7, "a table keeps a free slot to end its probes");

 public:
  std::size_t Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }

  template <class Q>
  V* Find(const Q& key) {
    const std::size_t at = Locate(key);
    return at == Missing ? nullptr : &FSlots[at].Val;
  }
  template <class Q>
  const V* Find(const Q& key) const {
    const std::size_t at = Locate(key);
    return at == Missing ? nullptr : &FSlots[at].Val;
  }
  template <class Q>
  bool Contains(const Q& key) const {
    return Locate(key) != Missing;
  }
  // The key in the table that equals this one, or nullptr.
  template <class Q>
  const K* FindKey(const Q& key) const {
    const std::size_t at = Locate(key);
    return at == Missing ? nullptr : &FSlots[at].Key;
  }

  // Adds the key with that value unless the key is there already (which then keeps its value);
  // whether it was added.
  bool TryAdd(K key, V value) {
    if ((FCount + 1) * 8 > FSlots.size() * MaxLoadEighths) Rehash(FSlots.empty() ? MinimumSlots : FSlots.size() * 2);
    const std::uint32_t h = HashOf(key);
    for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
      Slot& s = FSlots[i];
      if (s.Hash == 0) {
        s.Hash = h;
        s.Val = std::move(value);
        s.Key = std::move(key);
        ++FCount;
        return true;
      }
      if (s.Hash == h && E{}(s.Key, key)) return false;
    }
  }
  void Set(K key, V value) {
    if (V* there = Find(key)) *there = std::move(value);
    else TryAdd(std::move(key), std::move(value));
  }
  // Whether the key was there.
  template <class Q>
  bool Erase(const Q& key) {
    std::size_t i = Locate(key);
    if (i == Missing) return false;
    for (std::size_t j = (i + 1) & Mask(); FSlots[j].Hash != 0; j = (j + 1) & Mask()) {
      const std::size_t home = FSlots[j].Hash & Mask();
      const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (between) continue;
      FSlots[i] = std::move(FSlots[j]);
      i = j;
    }
    FSlots[i] = Slot{};
    --FCount;
    return true;
  }
  // Room for count entries without growing.
  void Reserve(std::size_t count) {
    std::size_t slots = FSlots.empty() ? MinimumSlots : FSlots.size();
    while (count * 8 > slots * MaxLoadEighths) slots *= 2;
    if (slots != FSlots.size()) Rehash(slots);
  }
  void Clear() {
    FSlots.clear();
    FCount = 0;
  }

 private:
  struct Slot {
    std::uint32_t Hash = 0;  // zero while free
    [[no_unique_address]] V Val{};
    K Key{};
  };
  static constexpr std::size_t MinimumSlots = 16;
  static constexpr std::size_t Missing = static_cast<std::size_t>(-1);
  std::size_t Mask() const { return FSlots.size() - 1; }

  // The low 32 bits of the key's hash (the hashes fold their high bits down), the lowest choosing
  // the slot; zero is kept for free slots.
  template <class Q>
  static std::uint32_t HashOf(const Q& key) {
    const auto h = static_cast<std::uint32_t>(H{}(key));
    return h != 0 ? h : 1;
  }
  template <class Q>
  std::size_t Locate(const Q& key) const {
    if (FSlots.empty()) return Missing;
    const std::uint32_t h = HashOf(key);
    for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
      const Slot& s = FSlots[i];
      if (s.Hash == 0) return Missing;
      if (s.Hash == h && E{}(s.Key, key)) return i;
    }
  }
  void Rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(FSlots);
    FSlots.assign(slots, Slot{});
    for (Slot& s : old) {
      if (s.Hash == 0) continue;
      std::size_t i = s.Hash & Mask();
      while (FSlots[i].Hash != 0) i = (i + 1) & Mask();
      FSlots[i] = std::move(s);
    }
  }

  std::vector<Slot> FSlots;  // a power of two in size, or empty
  std::size_t FCount = 0;
};

// Names ignoring letter case, to values; and a set of them.
template <class Value, class Name = std::string_view>
using TNameMap = THashTable<Name, Value, TFoldedNameHash, TFoldedNameEqual>;
template <class Name = std::string_view>
using TNameSet = TNameMap<bool, Name>;
