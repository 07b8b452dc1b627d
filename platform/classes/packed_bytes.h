#pragma once
// The bytes of packed values (packed_values.h) as the record of a component's stream keeps them:
// up to 15 in place, more in a block of their own that also holds their count, in 16 bytes
// where a string takes 32. A form keeps one for every component it read.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

class TPackedBytes {
 public:
  TPackedBytes() = default;
  explicit TPackedBytes(std::string_view bytes) { Assign(bytes); }
  TPackedBytes(const TPackedBytes& other) { Assign(other.View()); }
  TPackedBytes(TPackedBytes&& other) noexcept { Swap(other); }
  TPackedBytes& operator=(const TPackedBytes& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  TPackedBytes& operator=(TPackedBytes&& other) noexcept {
    TPackedBytes taken(std::move(other));
    Swap(taken);
    return *this;
  }
  ~TPackedBytes() { Release(); }

  // A copy of the bytes, which may lie in these.
  void Assign(std::string_view bytes);
  std::string_view View() const {
    if (!OnHeap()) return {reinterpret_cast<const char*>(FRaw), FRaw[kTag]};
    const char* block = Block();
    std::size_t count;
    std::memcpy(&count, block, sizeof count);
    return {block + sizeof count, count};
  }
  operator std::string_view() const { return View(); }  // NOLINT: read wherever bytes are
  std::size_t size() const { return View().size(); }
  bool empty() const { return size() == 0; }

 private:
  static constexpr std::size_t kTag = 15;  // the last byte: the count in place, or kOnHeap
  static constexpr unsigned char kOnHeap = 0xFF;
  bool OnHeap() const { return FRaw[kTag] == kOnHeap; }
  char* Block() const {
    char* block;
    std::memcpy(&block, FRaw, sizeof block);
    return block;
  }
  void Release() noexcept;
  void Swap(TPackedBytes& other) noexcept {
    unsigned char raw[sizeof FRaw];
    std::memcpy(raw, FRaw, sizeof FRaw);
    std::memcpy(FRaw, other.FRaw, sizeof FRaw);
    std::memcpy(other.FRaw, raw, sizeof FRaw);
  }

  alignas(8) unsigned char FRaw[16] = {};
};
