#pragma once
// How the designer names a new component: the class name without its leading T, then the lowest
// number from 1 up that no component of the root (nor the root itself) has yet, ignoring letter
// case: Table1, Table2, Trovebar1.

#include <string>
#include <string_view>

#include "platform/classes/component.h"

#include <cstdint>
#include <unordered_map>

// Where the search for a stem's lowest free number may start: every number below it was taken
// when it was found, and stays taken while the root gives up no name and keeps its own. So
// naming one component after another costs each the same, and a delete or a rename brings the
// search back to 1.
class TComponentNameHints {
 public:
  int Start(const TComponent& root, const std::string& base) const;
  void Found(const TComponent& root, const std::string& base, int number);

 private:
  struct Hint {
    int Number = 1;
    std::uint64_t NamesGivenUp = 0;
    std::string RootName;
  };
  std::unordered_map<std::string, Hint> FByStem;  // by the stem folded to lower case
};

std::string DesignerBaseName(std::string_view className);
std::string NextComponentName(const TComponent& root, std::string_view className, TComponentNameHints* hints = nullptr);
