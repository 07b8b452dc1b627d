#include "tools/trovix/tool_modules.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

DrawingModule* gDrawing = nullptr;
ServingModule* gServing = nullptr;

}  // namespace

namespace tool_modules {

std::string BesideProgram(const char* file) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(file) : program.parent_path() / file).string();
}

void RunProgramBeside(const char* file, const char* what, int argc, const char* const* argv) {
  const std::string path = BesideProgram(file);
  std::vector<char*> args;
  // execv takes the arguments as char* const[] for C's sake; it does not change them.
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);
  execv(path.c_str(), args.data());
  throw EToolModule(std::string("the ") + what + " program cannot be run (" + path + ": " + std::strerror(errno) +
                    "); it belongs beside the trovix program");
}

}  // namespace tool_modules

void ProvideDrawingModule(DrawingModule& module) { gDrawing = &module; }
void ProvideServingModule(ServingModule& module) { gServing = &module; }

DrawingModule& Drawing() {
  if (!gDrawing) tool_modules::LoadDrawingModule();
  if (!gDrawing) throw EToolModule("trovix-drawing.so is not trovix's drawing module");
  return *gDrawing;
}

ServingModule& Serving(int argc, const char* const* argv) {
  if (!gServing) tool_modules::RunProgramBeside("trovix-serve", "serving", argc, argv);
  return *gServing;
}

std::string_view CommandThatMayDraw(int argc, const char* const* argv) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i)
    if (std::string_view(argv[i]) == "--") return {};
  if (i == argc) return {};
  const std::string_view command = argv[i];
  if (command == "demo" || command == "run") return command;
  if (command != "open") return {};
  for (++i; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--render" || arg.starts_with("--render=")) return command;
  }
  return {};
}

void ReleaseToolModules() {
  if (gDrawing) gDrawing->ReleaseProcessState();
}
