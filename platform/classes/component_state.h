#pragma once
// A small set type over an enumeration, for the platform's state and style sets. Its bits are kept
// in an unsigned type wide enough for the enumeration's elements (64 bits unless it is given), as
// every component and control holds several such sets.

#include <cstdint>
#include <initializer_list>

template <class E, class Storage = std::uint64_t>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) Include(e);
  }
  constexpr bool Contains(E e) const { return (FBits >> static_cast<unsigned>(e)) & 1u; }
  constexpr void Include(E e) { FBits = static_cast<Storage>(FBits | Bit(e)); }
  constexpr void Exclude(E e) { FBits = static_cast<Storage>(FBits & ~Bit(e)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint64_t Bits() const { return FBits; }
  constexpr bool operator==(const TSet&) const = default;
  constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
  constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
  constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.FBits = static_cast<Storage>(bits);
    return s;
  }

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  Storage FBits = 0;
};

enum class TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem, std::uint16_t>;
using enum TComponentStateItem;

enum class TOperation { opInsert, opRemove };
using enum TOperation;
