#pragma once
// The image lists that controls name (Images, SmallImages, LargeImages), and their images drawn
// by index, each decoded once for a picture.
//
// A reference names a component of the referring component's own form ("Icons"), or one of
// another form by that form's root ("MainForm.Icons"): that one is found by the picture's
// lookup of other forms, when it has one.

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "platform/classes/component.h"
#include "platform/system/win_types.h"
#include "render/picture_data.h"

// The root of another form by the name the references give it, or nullptr.
using OtherFormLookup = std::function<const TComponent*(std::string_view rootName)>;

// The component that a reference ("Icons", "MainForm.Icons") made by component names; nullptr
// when it names none (or another form that others, when given, does not find).
const TComponent* ReferencedComponent(const TComponent& component, std::string_view reference,
                                      const OtherFormLookup* others);
// The component a reference property of component names (ReferencedComponent).
const TComponent* LinkedComponent(const TComponent& component, std::string_view property,
                                  const OtherFormLookup* others = nullptr);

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
