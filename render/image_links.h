#pragma once
// The image lists that controls name (Images, SmallImages, LargeImages), and their images drawn
// by index, each decoded once for a picture.

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/classes/component.h"
#include "platform/system/win_types.h"
#include "render/picture_data.h"

// The component a reference property of component names, of the component's own form; nullptr
// when the property is empty or names none.
const TComponent* LinkedComponent(const TComponent& component, std::string_view property);

class ListImages {
 public:
  // list may be nullptr: then there are no images.
  explicit ListImages(const TComponent* list);
  bool Present() const { return FList != nullptr; }
  // The size the list draws its images at (its Width and Height).
  TPoint Size() const { return FSize; }
  // The image at index, or nullptr when the list has none there.
  const DecodedPicture* At(std::int64_t index);

 private:
  const TComponent* FList;
  TPoint FSize{0, 0};
  std::map<std::int64_t, DecodedPicture> FDecoded;  // an empty picture where there is none
};
