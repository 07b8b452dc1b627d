#pragma once
// The module that holds the palette pictures of the standard library's classes, loaded for a
// design session so that a collector finds a standard class's picture by walking the module list.

#include "platform/system/modules.h"

// Loads the module "trovix_stdpalette" and adds the standard palette pictures to it as bitmap
// resources named after their classes. The caller unloads it.
HINSTANCE LoadStandardPaletteModule();
