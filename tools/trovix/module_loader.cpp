// The drawing program's way of drawing, and that of every program but trovix: the drawing module
// is loaded into the process the first time a command draws.

#include <dlfcn.h>

#include "tools/trovix/tool_modules.h"

namespace tool_modules {

// Symbols are bound at once, so that a module that does not fit the program fails here and not
// halfway through a command.
void LoadDrawingModule() {
  const std::string path = BesideProgram("trovix-drawing.so");
  if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    const char* reason = dlerror();
    throw EToolModule(std::string("the drawing module cannot be loaded (") + (reason ? reason : path) +
                      "); it belongs beside the trovix program");
  }
}

}  // namespace tool_modules

void RunWhereDrawing(int, const char* const*) {}
