#include "trovix/shared_name_list.h"

#include <algorithm>

#include "platform/classes/lists.h"

void TSharedNameList::Storage::Reserve(std::size_t count) {
  FNext.reserve(count);
  FFirst.Reserve(count);
}

void TSharedNameList::Storage::Append(const std::string& name) {
  const int place = Count();
  const std::string& kept = FNames.emplace_back(name);
  FNext.push_back(-1);
  if (int* first = FFirst.Find(kept)) {
    int last = *first;
    while (FNext[static_cast<std::size_t>(last)] >= 0) last = FNext[static_cast<std::size_t>(last)];
    FNext[static_cast<std::size_t>(last)] = place;
  } else {
    FFirst.TryAdd(kept, place);
  }
}

int TSharedNameList::Storage::First(std::string_view name) const {
  const int* first = FFirst.Find(name);
  return first ? *first : -1;
}

int TSharedNameList::Storage::Find(std::string_view name, int from, int to) const {
  for (int place = First(name); place >= 0 && place < to; place = Next(place))
    if (place >= from) return place;
  return -1;
}

int TSharedNameList::Storage::FindExact(const std::string& name) const {
  for (int place = First(name); place >= 0; place = Next(place))
    if ((*this)[place] == name) return place;
  return -1;
}

std::size_t TSharedNameList::RunOf(int index) const {
  auto after = std::upper_bound(FRuns.begin(), FRuns.end(), index, [](int i, const Run& run) { return i < run.At; });
  return static_cast<std::size_t>(after - FRuns.begin()) - 1;
}

const std::string& TSharedNameList::Strings(int index) const {
  if (index < 0 || index >= FCount) ListIndexError(index);
  const Run& run = FRuns[RunOf(index)];
  return (*run.Store)[run.Begin + index - run.At];
}

int TSharedNameList::IndexOf(std::string_view name) const {
  // The name's first place in each storage is looked up once: a list keeps few storages, but may
  // keep many runs of one.
  struct Seen {
    const Storage* Store;
    int First;
  };
  Seen seen[4];
  std::size_t known = 0;
  for (const Run& run : FRuns) {
    const Storage* store = run.Store.get();
    int first = -2;
    for (std::size_t i = 0; i < known; ++i)
      if (seen[i].Store == store) first = seen[i].First;
    if (first == -2) {
      first = store->First(name);
      if (known < std::size(seen)) seen[known++] = {store, first};
    }
    for (int place = first; place >= 0 && place < run.End; place = store->Next(place))
      if (place >= run.Begin) return run.At + place - run.Begin;
  }
  return -1;
}

std::vector<std::string> TSharedNameList::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(FCount));
  for (const Run& run : FRuns)
    for (int place = run.Begin; place < run.End; ++place) items.push_back((*run.Store)[place]);
  return items;
}

bool TSharedNameList::EndsOwnStorage() const {
  return !FRuns.empty() && FOwn && FRuns.back().Store == FOwn && FRuns.back().End == FOwn->Count();
}

int TSharedNameList::Add(const std::string& name, const TSharedNameList* related) {
  ++FChanges;
  const int index = FCount++;
  if (!FRuns.empty()) {
    // The name that follows the last run in its storage, or the end of this list's own storage,
    // which grows there: the runs of other lists end where they ended.
    Run& last = FRuns.back();
    if (last.End < last.Store->Count() && (*last.Store)[last.End] == name) {
      ++last.End;
      return index;
    }
    if (EndsOwnStorage()) {
      FOwn->Append(name);
      ++last.End;
      return index;
    }
  }
  // A list of many runs would be slow to look up in: its further names go into its own storage.
  if (related && related != this && FRuns.size() < MaxRuns && related->FRuns.size() <= MaxRuns)
    for (const Run& run : related->FRuns)
      if (int place = run.Store->FindExact(name); place >= 0) {
        FRuns.push_back({run.Store, place, place + 1, index});
        return index;
      }
  if (!FOwn) FOwn = std::make_shared<Storage>();
  FOwn->Append(name);
  const int place = FOwn->Count() - 1;
  FRuns.push_back({FOwn, place, place + 1, index});
  return index;
}

void TSharedNameList::AddRun(const std::shared_ptr<const Storage>& names, int begin, int end) {
  if (begin >= end) return;
  ++FChanges;
  if (!FRuns.empty() && FRuns.back().Store == names && FRuns.back().End == begin) FRuns.back().End = end;
  else FRuns.push_back({names, begin, end, FCount});
  FCount += end - begin;
  CompactWhenScattered();
}

void TSharedNameList::Delete(int index) {
  if (index < 0 || index >= FCount) ListIndexError(index);
  ++FChanges;
  const std::size_t at = RunOf(index);
  Run& run = FRuns[at];
  const int place = run.Begin + index - run.At;
  if (place == run.Begin || place == run.End - 1) {
    // The run loses its first or last name.
    if (place == run.Begin) ++run.Begin;
    else --run.End;
    if (run.Begin == run.End) FRuns.erase(FRuns.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    Run tail{run.Store, place + 1, run.End, index + 1};
    run.End = place;
    FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(tail));
  }
  for (Run& later : FRuns)
    if (later.At > index) --later.At;
  --FCount;
  CompactWhenScattered();
}

void TSharedNameList::CompactWhenScattered() {
  // A run costs about as much as a few names of one's own; so many runs that they outweigh the
  // names are put into one.
  if (FRuns.size() > MaxRuns && FRuns.size() * 8 > static_cast<std::size_t>(FCount)) Compact();
}

void TSharedNameList::Compact() {
  auto own = std::make_shared<Storage>();
  own->Reserve(static_cast<std::size_t>(FCount));
  for (const Run& run : FRuns)
    for (int place = run.Begin; place < run.End; ++place) own->Append((*run.Store)[place]);
  FRuns.clear();
  if (FCount > 0) FRuns.push_back({own, 0, FCount, 0});
  FOwn = std::move(own);
}

void TSharedNameList::Clear() {
  ++FChanges;
  FRuns.clear();
  FOwn.reset();
  FCount = 0;
}

void TSharedNameList::Share(const TSharedNameList& other) {
  ++FChanges;
  FRuns = other.FRuns;
  FOwn.reset();
  FCount = other.FCount;
}
