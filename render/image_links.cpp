#include "render/image_links.h"

#include <algorithm>

#include "render/property_values.h"
#include "render/stand_in_look.h"

const TComponent* ReferencedComponent(const TComponent& component, std::string_view reference,
                                      const OtherFormLookup* others) {
  const TComponent* root = component.Owner();
  if (reference.empty() || !root) return nullptr;
  const std::size_t dot = reference.find('.');
  if (dot == std::string_view::npos) return root->FindComponent(reference);
  const std::string_view form = reference.substr(0, dot), name = reference.substr(dot + 1);
  // A form may name its own components by its root's name too.
  while (root->Owner()) root = root->Owner();
  if (!SameText(root->Name(), form)) root = others && *others ? (*others)(form) : nullptr;
  return root && name.find('.') == std::string_view::npos ? root->FindComponent(name) : nullptr;
}

const TComponent* LinkedComponent(const TComponent& component, std::string_view property,
                                  const OtherFormLookup* others) {
  return ReferencedComponent(component, PropertyValues(component).Text(property), others);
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
