#include "platform/classes/lists.h"

#include "platform/classes/component.h"
#include "platform/classes/format.h"

void ListIndexError(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

int TStringList::Add(std::string s) {
  FStrings.push_back(std::move(s));
  return Count() - 1;
}

void TStringList::Insert(int index, std::string s) {
  if (index < 0 || index > Count()) ListIndexError(index);
  FStrings.insert(FStrings.begin() + index, std::move(s));
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  FStrings.erase(FStrings.begin() + index);
}

const std::string& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FStrings[static_cast<std::size_t>(index)];
}

int TStringList::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < FStrings.size(); ++i)
    if (SameText(FStrings[i], s)) return static_cast<int>(i);
  return -1;
}
