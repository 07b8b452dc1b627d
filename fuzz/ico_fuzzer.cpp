// The icon reader on arbitrary bytes, alone and as a picture property's value, the image list
// reader on the same bytes as a list's Bitmap, and the readers of the items that tree views, list
// views and check-list boxes store. A picture either accepts is whole (one pixel per cell, a size
// within the limit), nodes nest no deeper than their limit; refusals come as false with a reason;
// nothing throws.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "render/image_list.h"
#include "render/picture_data.h"
#include "render/stored_items.h"

namespace {

void CheckDecoded(bool decoded, const DecodedPicture& picture, const std::string& error, const char* what) {
  FuzzCheck(decoded == error.empty(), what);
  if (!decoded) return;
  FuzzCheck(picture.Width > 0 && picture.Height > 0, "a decoded picture has a size");
  FuzzCheck(static_cast<std::int64_t>(picture.Width) * picture.Height <= MaxPicturePixels,
            "a decoded picture is within the limit");
  FuzzCheck(picture.Argb.size() == static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height),
            "a decoded picture has one pixel per cell");
}

int Depth(const std::vector<StoredTreeNode>& nodes) {
  int deepest = 0;
  for (const StoredTreeNode& node : nodes) deepest = std::max(deepest, 1 + Depth(node.Children));
  return deepest;
}

void CheckStoredItems(std::string_view bytes) {
  for (const char* property : {"NodeData", "Data"}) {
    std::vector<StoredTreeNode> nodes;
    std::string error;
    const bool read = DecodeTreeNodes(bytes, property, TCodePage::Windows1252, nodes, error);
    FuzzCheck(read == error.empty(), "DecodeTreeNodes gives a reason exactly when it refuses");
    FuzzCheck(!read || Depth(nodes) <= MaxStoredNodeDepth, "stored nodes nest within the limit");
  }
  for (const char* property : {"ItemData", "Data", "LazData"}) {
    std::vector<StoredListItem> items;
    std::string error;
    FuzzCheck(DecodeListItems(bytes, property, TCodePage::Windows1252, items, error) == error.empty(),
              "DecodeListItems gives a reason exactly when it refuses");
  }
  std::vector<std::uint8_t> states;
  std::string error;
  const bool read = DecodeCheckStates(bytes, states, error);
  FuzzCheck(read == error.empty(), "DecodeCheckStates gives a reason exactly when it refuses");
  FuzzCheck(!read || states.size() + 4 <= bytes.size(), "each check state is a byte of the data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    DecodedPicture picture;
    std::string error;
    CheckDecoded(DecodeIco({data, size}, picture, error), picture, error,
                 "DecodeIco gives a reason exactly when it refuses");
    DecodedPicture property;
    std::string propertyError;
    const std::string value = "\x05TIcon" + std::string(reinterpret_cast<const char*>(data), size);
    CheckDecoded(DecodePictureData(value, property, propertyError), property, propertyError,
                 "DecodePictureData gives a reason exactly when it refuses");
    for (const char* kind : {"Li", "Lz"}) {
      std::vector<DecodedPicture> images;
      std::string listError;
      const bool listed =
          DecodeImageList(kind + std::string(reinterpret_cast<const char*>(data), size), images, listError);
      FuzzCheck(listed == listError.empty(), "DecodeImageList gives a reason exactly when it refuses");
      for (const DecodedPicture& image : images) CheckDecoded(true, image, {}, "an image of a list is whole");
    }
    CheckStoredItems(FuzzBytes(data, size));
  } catch (const std::exception& e) {
    FuzzUnexpected("the icon reader", e.what());
  }
  return 0;
}
