#pragma once
// The platform's list classes. An index outside a list raises EListError with the platform's
// message naming the index.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/classes/exceptions.h"

class TComponent;

[[noreturn]] void ListIndexError(int index);

// A list of pointer-like items (raw pointers, or unique_ptr where the list owns its items).
// A null item is allowed until Pack removes it.
template <class T>
class TList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  int Add(T item) {
    ++FVersion;
    Tally();
    FItems.push_back(std::move(item));
    return Count() - 1;
  }
  void Insert(int index, T item) {
    if (index < 0 || index > Count()) ListIndexError(index);
    ++FChanges;
    Tally();
    FItems.insert(FItems.begin() + index, std::move(item));
  }
  void Delete(int index) {
    Check(index);
    ++FChanges;
    Tally();
    FItems.erase(FItems.begin() + index);
  }
  // Both positions are tested before anything moves.
  void Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    ++FChanges;
    Tally();
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
  }
  T& Get(int index) {
    Check(index);
    ++FChanges;
    Tally();
    return FItems[static_cast<std::size_t>(index)];
  }
  const T& Get(int index) const {
    Check(index);
    return FItems[static_cast<std::size_t>(index)];
  }
  T& operator[](int index) { return Get(index); }
  const T& operator[](int index) const { return Get(index); }
  void Put(int index, T item) { Get(index) = std::move(item); }
  // Removes the null entries; the others keep their order.
  void Pack() {
    ++FChanges;
    Tally();
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [](const T& item) { return item == nullptr; }),
                 FItems.end());
  }
  // The first position of the item; nullptr finds the first empty entry.
  template <class P>
  int IndexOf(const P* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i] == nullptr ? item == nullptr : item != nullptr && &*FItems[i] == item) return static_cast<int>(i);
    }
    return -1;
  }
  int IndexOf(std::nullptr_t) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == nullptr) return static_cast<int>(i);
    return -1;
  }
  void Clear() {
    ++FChanges;
    Tally();
    FItems.clear();
  }
  auto begin() {
    ++FChanges;
    Tally();
    return FItems.begin();
  }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Counts what may have changed the items that the list held already or their places: every
  // change but an Add, and every access that could make one (a mutable Get or walk). While it
  // stays the same, the items counted before are the first ones, untouched through the list.
  std::uint64_t Changes() const { return FChanges; }
  // Counts every change, an Add included (and every access that could make one).
  std::uint64_t Version() const { return FVersion + FChanges; }
  // Also counts every change that Version counts into a tally that other lists may share, so
  // that one look tells whether any of them changed. The tally must outlive the list.
  void SetTally(std::uint64_t* tally) { FTally = tally; }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
  }
  void Tally() {
    if (FTally) ++*FTally;
  }
  std::vector<T> FItems;
  std::uint64_t FChanges = 0;
  std::uint64_t FVersion = 0;  // the Adds
  std::uint64_t* FTally = nullptr;
};

// An unsorted list of strings; IndexOf ignores letter case.
class TStringList {
 public:
  int Count() const { return static_cast<int>(FStrings.size()); }
  int Add(std::string s);
  void Insert(int index, std::string s);
  void Delete(int index);
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  int IndexOf(std::string_view s) const;
  void Clear() { FStrings.clear(); }
  const std::vector<std::string>& Items() const { return FStrings; }

 private:
  std::vector<std::string> FStrings;
};

// A list of components that does not own them.
class TComponentList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  int Add(TComponent* c) {
    FItems.push_back(c);
    return Count() - 1;
  }
  TComponent* Items(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
  }
  TComponent* operator[](int index) const { return Items(index); }
  int IndexOf(const TComponent* c) const {
    auto it = std::find(FItems.begin(), FItems.end(), c);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
  }
  void Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    FItems.erase(FItems.begin() + index);
  }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TComponent*> FItems;
};
