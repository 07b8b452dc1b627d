#include "trovix/shared_name_list.h"

#include "platform/classes/lists.h"

void TSharedNameList::Storage::Append(const std::string& name) {
  First.TryAdd(name, static_cast<int>(Names.size()));
  Names.push_back(name);
}

const std::string& TSharedNameList::Strings(int index) const {
  if (index < 0 || index >= FCount) ListIndexError(index);
  return FStorage->Names[static_cast<std::size_t>(index)];
}

int TSharedNameList::IndexOf(std::string_view name) const {
  if (!FStorage) return -1;
  // A name that this list holds is first met in the storage within this list's part.
  const int* first = FStorage->First.Find(name);
  return first && *first < FCount ? *first : -1;
}

std::vector<std::string> TSharedNameList::Items() const {
  if (!FStorage) return {};
  return {FStorage->Names.begin(), FStorage->Names.begin() + FCount};
}

int TSharedNameList::Add(const std::string& name, const TSharedNameList* related) {
  ++FChanges;
  if (FCount == 0 && related && related != this && related->FStorage && !related->FStorage->Names.empty() &&
      related->FStorage->Names.front() == name)
    FStorage = related->FStorage;
  if (FStorage && static_cast<std::size_t>(FCount) < FStorage->Names.size()) {
    // Following the names of the storage, or parting from them.
    if (FStorage->Names[static_cast<std::size_t>(FCount)] == name) return FCount++;
    Unshare();
  }
  if (!FStorage) FStorage = std::make_shared<Storage>();
  // The lists that share the storage hold fewer names and do not see the new one.
  FStorage->Append(name);
  return FCount++;
}

void TSharedNameList::Delete(int index) {
  if (index < 0 || index >= FCount) ListIndexError(index);
  ++FChanges;
  if (FStorage.use_count() > 1 || static_cast<std::size_t>(FCount) != FStorage->Names.size()) Unshare();
  std::vector<std::string> names = std::move(FStorage->Names);
  names.erase(names.begin() + index);
  FStorage->Names.clear();
  FStorage->First.Clear();
  for (std::string& name : names) {
    FStorage->First.TryAdd(name, static_cast<int>(FStorage->Names.size()));
    FStorage->Names.push_back(std::move(name));
  }
  --FCount;
}

void TSharedNameList::Clear() {
  ++FChanges;
  FStorage.reset();
  FCount = 0;
}

void TSharedNameList::Share(const TSharedNameList& other) {
  ++FChanges;
  FStorage = other.FStorage;
  FCount = other.FCount;
}

void TSharedNameList::Unshare() {
  auto own = std::make_shared<Storage>();
  own->Names.reserve(static_cast<std::size_t>(FCount));
  for (int i = 0; i < FCount; ++i) own->Append(FStorage->Names[static_cast<std::size_t>(i)]);
  FStorage = std::move(own);
}
