#include "platform/designer/component_naming.h"

std::string DesignerBaseName(std::string_view className) {
  // A name that would start with a digit once the T is gone keeps its T, so it stays a valid
  // identifier.
  if (className.size() > 1 && (className[0] == 'T' || className[0] == 't') && IsValidIdent(className.substr(1)))
    return std::string(className.substr(1));
  if (IsValidIdent(className)) return std::string(className);
  return "Component";
}

namespace {
std::string Folded(const std::string& base) {
  std::string key = base;
  for (char& c : key) c = static_cast<char>(FoldCase(c));
  return key;
}
}  // namespace

int TComponentNameHints::Start(const TComponent& root, const std::string& base) const {
  auto it = FByStem.find(Folded(base));
  if (it == FByStem.end()) return 1;
  const Hint& hint = it->second;
  return hint.NamesGivenUp == root.NamesGivenUp() && hint.RootName == root.Name() ? hint.Number : 1;
}

void TComponentNameHints::Found(const TComponent& root, const std::string& base, int number) {
  FByStem[Folded(base)] = Hint{number, root.NamesGivenUp(), root.Name()};
}

std::string NextComponentName(const TComponent& root, std::string_view className, TComponentNameHints* hints) {
  std::string base = DesignerBaseName(className);
  // Among count + 2 numbers one is always free.
  for (int n = hints ? hints->Start(root, base) : 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (!root.FindComponent(name) && !SameText(root.Name(), name)) {
      if (hints) hints->Found(root, base, n);
      return name;
    }
  }
}
