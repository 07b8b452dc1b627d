#pragma once
// An unsorted list of names, read as the platform's string list reads (IndexOf ignores letter
// case), whose names are kept in storage that the lists of the same names share.
//
// The collectors of one form mostly bar the same names in the same order: each pass meets the
// components of the form in the form's order, and each enters the names that another collector
// holds, apart from those it holds itself. A list is a few runs of names, each a stretch of some
// storage: adding the name that follows its last run in that run's storage makes the run longer;
// a name found in the storage of a related list starts a run there; any other name goes into
// storage of the list's own. A storage only ever grows at its end, so a run never changes under
// the lists that use it.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/name_map.h"

class TSharedNameList {
 public:
  // Names in the order they came, for lists to keep stretches of.
  class Storage {
   public:
    int Count() const { return static_cast<int>(FNames.size()); }
    const std::string& operator[](int place) const { return FNames[static_cast<std::size_t>(place)]; }
    // Room for that many names without growing.
    void Reserve(std::size_t count);
    void Append(const std::string& name);
    // The first place at or after `from` and before `to` of a name ignoring case, or -1.
    int Find(std::string_view name, int from, int to) const;
    // The first place of a name ignoring case, and the next place of the same name after a place
    // (-1 for none).
    int First(std::string_view name) const;
    int Next(int place) const { return FNext[static_cast<std::size_t>(place)]; }
    // The first place of exactly this name, or -1.
    int FindExact(const std::string& name) const;

   private:
    // A deque keeps each name where it is as more come, so that the map may point into them.
    std::deque<std::string> FNames;
    TNameMap<int> FFirst;
    std::vector<int> FNext;
  };

  int Count() const { return FCount; }
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // The first position of a name ignoring letter case, or -1.
  int IndexOf(std::string_view name) const;
  std::vector<std::string> Items() const;

  // Appends a name and returns its position. A name that the storage of `related` holds is kept
  // there, shared, rather than in storage of this list's own.
  int Add(const std::string& name, const TSharedNameList* related = nullptr);
  // Appends the names of a storage in [begin, end), keeping them there.
  void AddRun(const std::shared_ptr<const Storage>& names, int begin, int end);
  void Delete(int index);
  void Clear();
  // Makes this list hold the names of another one, in its storage.
  void Share(const TSharedNameList& other);
  // Counts the changes of the list.
  std::uint64_t Changes() const { return FChanges; }

 private:
  struct Run {
    std::shared_ptr<const Storage> Store;
    int Begin = 0, End = 0;  // the run is the storage's names in [Begin, End)
    int At = 0;              // the run's first position in the list
  };
  // The run that holds a position of the list.
  std::size_t RunOf(int index) const;
  // Puts the names into one run of storage of this list's own, once the runs are so many that
  // looking a name up in them would cost more than a copy of the names.
  void CompactWhenScattered();
  void Compact();
  // Whether the list's last run ends where its storage ends, in storage of this list's own, so
  // that a name appended there extends it.
  bool EndsOwnStorage() const;
  static constexpr std::size_t MaxRuns = 64;

  std::vector<Run> FRuns;
  std::shared_ptr<Storage> FOwn;  // where the names found nowhere else go
  int FCount = 0;
  std::uint64_t FChanges = 0;
};
