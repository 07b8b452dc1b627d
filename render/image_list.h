#pragma once
// The images an image list's file holds in its Bitmap: all of one size, in the list's order, as
// the other dialect writes them (raw, "Li", or deflated, "Lz": the count, the width and the
// height, then the pixels of every image one after the other, four bytes each: blue, green, red
// and alpha), or as the system's image list writes itself ("IL": a header, the images as one
// bitmap four to a row, and their mask).

#include <string>
#include <string_view>
#include <vector>

#include "render/picture_data.h"

bool DecodeImageList(std::string_view data, std::vector<DecodedPicture>& images, std::string& error);
