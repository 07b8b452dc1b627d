#include "render/image_links.h"

#include <algorithm>

#include "render/property_values.h"
#include "render/stand_in_look.h"

const TComponent* LinkedComponent(const TComponent& component, std::string_view property) {
  const std::string name = PropertyValues(component).Text(property);
  if (name.empty() || name.find('.') != std::string::npos || !component.Owner()) return nullptr;
  return component.Owner()->FindComponent(name);
}

ListImages::ListImages(const TComponent* list) : FList(list) {
  if (!list) return;
  const PropertyValues values(*list);
  FSize = {static_cast<int>(std::clamp<std::int64_t>(values.Integer("Width", 16), 1, 256)),
           static_cast<int>(std::clamp<std::int64_t>(values.Integer("Height", 16), 1, 256))};
}

const DecodedPicture* ListImages::At(std::int64_t index) {
  if (!FList || index < 0) return nullptr;
  auto it = FDecoded.find(index);
  if (it == FDecoded.end()) {
    DecodedPicture image;
    TPoint size;
    if (!ImageOfList(*FList, index, image, size)) image = {};
    it = FDecoded.emplace(index, std::move(image)).first;
  }
  return it->second.Width > 0 ? &it->second : nullptr;
}
