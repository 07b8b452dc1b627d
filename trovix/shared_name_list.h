#pragma once
// An unsorted list of names, read as the platform's string list reads (IndexOf ignores letter
// case), whose storage is shared by the lists that hold the same names in the same order.
//
// The collectors of one form mostly bar the same names in the same order: each pass meets the
// components of the form in the form's order, and each enters the names that another collector
// holds. A list that follows another one's names keeps only a reference to the storage and how
// many of its names it holds; it gets storage of its own the moment its names part from it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/name_map.h"

class TSharedNameList {
 public:
  int Count() const { return FCount; }
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // The first position of a name ignoring letter case, or -1.
  int IndexOf(std::string_view name) const;
  std::vector<std::string> Items() const;

  // Appends a name and returns its position. When this list is empty and the storage of
  // `related` starts with the same name, this list shares that storage from then on.
  int Add(const std::string& name, const TSharedNameList* related = nullptr);
  void Delete(int index);
  void Clear();
  // Makes this list hold the names of another one, in its storage.
  void Share(const TSharedNameList& other);
  // Counts the changes of the list.
  std::uint64_t Changes() const { return FChanges; }

 private:
  struct Storage {
    std::vector<std::string> Names;
    TNameMap<int, std::string> First;  // the first position of each name, ignoring case
    void Append(const std::string& name);
  };
  // A storage of this list's own, holding its names.
  void Unshare();

  std::shared_ptr<Storage> FStorage;
  int FCount = 0;  // this list is the first FCount names of the storage
  std::uint64_t FChanges = 0;
};
