#pragma once
// A vector that costs one pointer while it holds nothing. A form value has room for a list, a
// set and a collection but holds at most one of them, and a form holds millions of values: three
// empty vectors would take most of each value's size.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TCompactList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  TCompactList() = default;
  explicit TCompactList(std::vector<T> items) { *this = std::move(items); }
  TCompactList(std::initializer_list<T> items) : TCompactList(std::vector<T>(items)) {}
  TCompactList(const TCompactList& other) : TCompactList(other.Vector()) {}
  TCompactList(TCompactList&&) noexcept = default;
  TCompactList& operator=(const TCompactList& other) {
    if (this != &other) *this = other.Vector();
    return *this;
  }
  TCompactList& operator=(TCompactList&&) noexcept = default;
  TCompactList& operator=(std::vector<T> items) {
    if (items.empty()) FItems.reset();
    else FItems = std::make_unique<std::vector<T>>(std::move(items));
    return *this;
  }
  TCompactList& operator=(std::initializer_list<T> items) { return *this = std::vector<T>(items); }

  // The items as a vector; the mutable one is made when it is asked for.
  const std::vector<T>& Vector() const { return FItems ? *FItems : Empty(); }
  std::vector<T>& Vector() {
    if (!FItems) FItems = std::make_unique<std::vector<T>>();
    return *FItems;
  }
  operator const std::vector<T>&() const { return Vector(); }  // NOLINT: used where a vector is
  operator std::vector<T>&() { return Vector(); }              // NOLINT

  std::size_t size() const { return FItems ? FItems->size() : 0; }
  bool empty() const { return !FItems || FItems->empty(); }
  const_iterator begin() const { return Vector().begin(); }
  const_iterator end() const { return Vector().end(); }
  // An empty list hands out the iterators of a vector that stays empty, so that walking it makes
  // nothing.
  iterator begin() { return FItems ? FItems->begin() : Empty().begin(); }
  iterator end() { return FItems ? FItems->end() : Empty().end(); }
  const T& operator[](std::size_t i) const { return (*FItems)[i]; }
  T& operator[](std::size_t i) { return (*FItems)[i]; }
  const T& front() const { return FItems->front(); }
  T& front() { return FItems->front(); }
  const T& back() const { return FItems->back(); }
  T& back() { return FItems->back(); }

  void push_back(const T& item) { Vector().push_back(item); }
  void push_back(T&& item) { Vector().push_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return Vector().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { FItems->pop_back(); }
  void reserve(std::size_t n) {
    if (n) Vector().reserve(n);
  }
  void shrink_to_fit() {
    if (FItems) FItems->shrink_to_fit();
  }
  // Keeps what the vector has room for, for a value read into again and again.
  void clear() {
    if (FItems) FItems->clear();
  }

  friend bool operator==(const TCompactList& a, const TCompactList& b) { return a.Vector() == b.Vector(); }
  friend bool operator==(const TCompactList& a, const std::vector<T>& b) { return a.Vector() == b; }

 private:
  static std::vector<T>& Empty() {
    static std::vector<T> empty;
    return empty;
  }
  std::unique_ptr<std::vector<T>> FItems;
};
