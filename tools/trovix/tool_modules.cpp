#include "tools/trovix/tool_modules.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

DrawingModule* gDrawing = nullptr;
ServingModule* gServing = nullptr;

// Loads a module from the folder of the running program, where the build puts the modules beside
// it; its static objects provide it. Symbols are bound at once, so that a module that does not
// fit the program fails here and not halfway through a command; they are global, so that the
// serving module finds the drawing module's.
void Load(const char* file, const char* what) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string path = (ec ? std::filesystem::path(file) : program.parent_path() / file).string();
  if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    const char* reason = dlerror();
    throw EToolModule(std::string("the ") + what + " module cannot be loaded (" + (reason ? reason : path) +
                      "); it belongs beside the trovix program");
  }
}

}  // namespace

void ProvideDrawingModule(DrawingModule& module) { gDrawing = &module; }
void ProvideServingModule(ServingModule& module) { gServing = &module; }

DrawingModule& Drawing() {
  if (!gDrawing) Load("trovix-drawing.so", "drawing");
  if (!gDrawing) throw EToolModule("trovix-drawing.so is not trovix's drawing module");
  return *gDrawing;
}

ServingModule& Serving() {
  Drawing();
  if (!gServing) Load("trovix-serving.so", "serving");
  if (!gServing) throw EToolModule("trovix-serving.so is not trovix's serving module");
  return *gServing;
}

void ReleaseToolModules() {
  if (gDrawing) gDrawing->ReleaseProcessState();
}
