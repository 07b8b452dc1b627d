#include "platform/designer/component_palette.h"

#include <algorithm>

#include "platform/classes/component.h"

void ComponentPalette::Register(const std::string& page, const std::vector<const TClassInfo*>& classes) {
  for (const TClassInfo* cls : classes) {
    if (!cls) continue;
    Unregister({cls});
    auto it = std::find_if(FPages.begin(), FPages.end(), [&](const PalettePage& p) { return p.Name == page; });
    if (it == FPages.end()) it = FPages.insert(FPages.end(), PalettePage{page, {}});
    it->Classes.push_back(cls);
    RegisterClass(*cls);
  }
}

void ComponentPalette::Unregister(const std::vector<const TClassInfo*>& classes) {
  for (const TClassInfo* cls : classes)
    for (PalettePage& p : FPages) std::erase(p.Classes, cls);
  std::erase_if(FPages, [](const PalettePage& p) { return p.Classes.empty(); });
}

const TClassInfo* ComponentPalette::Find(std::string_view name) const {
  for (const PalettePage& p : FPages)
    for (const TClassInfo* cls : p.Classes)
      if (SameText(cls->Name, name)) return cls;
  return nullptr;
}

const PalettePage* ComponentPalette::PageOf(const TClassInfo& cls) const {
  for (const PalettePage& p : FPages)
    if (std::find(p.Classes.begin(), p.Classes.end(), &cls) != p.Classes.end()) return &p;
  return nullptr;
}
