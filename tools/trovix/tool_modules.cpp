#include "tools/trovix/tool_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

DrawingModule* gDrawing = nullptr;
ServingModule* gServing = nullptr;

// A file in the folder of the running program, where the build puts the modules and the serving
// program beside it.
std::string BesideProgram(const char* file) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(file) : program.parent_path() / file).string();
}

// Loads a module; its static objects provide it. Symbols are bound at once, so that a module that
// does not fit the program fails here and not halfway through a command.
void Load(const char* file, const char* what) {
  const std::string path = BesideProgram(file);
  if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    const char* reason = dlerror();
    throw EToolModule(std::string("the ") + what + " module cannot be loaded (" + (reason ? reason : path) +
                      "); it belongs beside the trovix program");
  }
}

// Runs the command line again in the serving program, in this process's place.
[[noreturn]] void RunServingProgram(int argc, const char* const* argv) {
  const std::string path = BesideProgram("trovix-serve");
  std::vector<char*> args;
  // execv takes the arguments as char* const[] for C's sake; it does not change them.
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);
  execv(path.c_str(), args.data());
  throw EToolModule("the serving program cannot be run (" + path + ": " + std::strerror(errno) +
                    "); it belongs beside the trovix program");
}

}  // namespace

void ProvideDrawingModule(DrawingModule& module) { gDrawing = &module; }
void ProvideServingModule(ServingModule& module) { gServing = &module; }

DrawingModule& Drawing() {
  if (!gDrawing) Load("trovix-drawing.so", "drawing");
  if (!gDrawing) throw EToolModule("trovix-drawing.so is not trovix's drawing module");
  return *gDrawing;
}

ServingModule& Serving(int argc, const char* const* argv) {
  if (!gServing) RunServingProgram(argc, argv);
  return *gServing;
}

void ReleaseToolModules() {
  if (gDrawing) gDrawing->ReleaseProcessState();
}
