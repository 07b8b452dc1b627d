#include "platform/designer/standard_palette_module.h"

#include <span>

#include "platform/designer/palette/standard_palette.h"

HINSTANCE LoadStandardPaletteModule() {
  HINSTANCE module = LoadModule("trovix_stdpalette");
  for (const EmbeddedResource& r : StandardPaletteResources())
    AddResource(module, ResourceType::Bitmap, r.Name, std::span<const std::uint8_t>(r.Data, r.Size));
  return module;
}
