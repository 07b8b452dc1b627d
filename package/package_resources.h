#pragma once
// The package's resources, built in from the files of package/: each palette/NAME.bmp is the
// bitmap NAME (the palette picture of a component, named after its class in upper case), each
// data/NAME.bin the raw data NAME.

#include <span>

#include "platform/designer/palette/embedded_resource.h"

// The bitmaps, in file-name order.
std::span<const EmbeddedResource> PackageBitmapResources();
// The raw-data resources, in file-name order.
std::span<const EmbeddedResource> PackageDataResources();
