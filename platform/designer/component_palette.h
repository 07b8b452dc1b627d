#pragma once
// The component palette: pages of registered classes, in the order they were first registered.

#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/class_info.h"

struct PalettePage {
  std::string Name;
  std::vector<const TClassInfo*> Classes;  // in registration order
};

class ComponentPalette {
 public:
  // Puts the classes on the page (made when new) and registers them for construction by name.
  // A class already on the palette moves to the end of that page.
  void Register(const std::string& page, const std::vector<const TClassInfo*>& classes);
  // Takes the classes off the palette; a page left empty goes.
  void Unregister(const std::vector<const TClassInfo*>& classes);
  const std::vector<PalettePage>& Pages() const { return FPages; }
  // The class of that name on the palette, ignoring letter case; nullptr if none.
  const TClassInfo* Find(std::string_view name) const;
  // The page the class is on, nullptr if none.
  const PalettePage* PageOf(const TClassInfo& cls) const;

 private:
  std::vector<PalettePage> FPages;
};
