// trovix's way of drawing: it is linked statically and loads no module, so a command that may draw
// runs in the drawing program beside it.

#include "tools/trovix/tool_modules.h"

namespace tool_modules {

void LoadDrawingModule() {
  throw EToolModule("trovix draws in the drawing program beside it (trovix-draw), not in itself");
}

}  // namespace tool_modules

void RunWhereDrawing(int argc, const char* const* argv) {
  tool_modules::RunProgramBeside("trovix-draw", "drawing", argc, argv);
}
