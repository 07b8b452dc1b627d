#include "platform/designer/component_naming.h"

std::string DesignerBaseName(std::string_view className) {
  // A name that would start with a digit once the T is gone keeps its T, so it stays a valid
  // identifier.
  if (className.size() > 1 && (className[0] == 'T' || className[0] == 't') && IsValidIdent(className.substr(1)))
    return std::string(className.substr(1));
  if (IsValidIdent(className)) return std::string(className);
  return "Component";
}

std::string NextComponentName(const TComponent& root, std::string_view className) {
  std::string base = DesignerBaseName(className);
  // Among count + 2 numbers one is always free.
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (!root.FindComponent(name) && !SameText(root.Name(), name)) return name;
  }
}
