#pragma once
// The palette pictures of the standard library's classes, built in from the .bmp files of this
// folder. Each is named after its class in upper case ("TTABLE"); the pictures of TDATASET,
// TCOMMONDIALOG and TBASICACTION serve the descendants that have none of their own (an action of
// a list, off the palette), since the lookup walks the class chain.

#include <span>

#include "platform/designer/palette/embedded_resource.h"

// The pictures in file-name order.
std::span<const EmbeddedResource> StandardPaletteResources();
