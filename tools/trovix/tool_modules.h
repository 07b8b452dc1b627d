#pragma once
// What the tool draws with lives in a module, loaded the first time a command needs it: the
// drawing module (the renderer, with cairo, fontconfig and the image libraries). What serves is a
// program of its own, trovix-serve (the live designer's server, with cpp-httplib and OpenSSL, and
// the drawing code linked in). The HTTP library is a shared library built on the shared C++
// runtime, while the drawing program links its C++ runtime in and lends it to the drawing module,
// so that every process holds one.
//
// trovix itself is linked statically, C library and all, and loads nothing: it starts in about
// half the time a program that binds shared libraries takes (under the sanitizers, which need the
// shared ones, it binds them too). The commands that neither draw nor
// serve (convert, tree, diff, package, open without a picture) run there; a command that may draw
// (demo, run, open with a picture) runs its command line again in the drawing program beside it,
// trovix-draw, and serve in the serving program, each taking trovix's place (exec). Which of the
// two ways a program takes is the part linked into it: drawing_program.cpp in trovix,
// module_loader.cpp everywhere else.
//
// A module provides itself as it loads, from a static object of its own; a program that is linked
// with the modules' code (the serving program, the tests) has them provided before main and loads
// nothing.

#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/win_types.h"
#include "tools/trovix/form_state.h"

class FormRenderer;
class IconWindows;
class TComponent;
class TWinControl;
struct ServeOptions;

// A module that cannot be loaded, or the drawing or serving program that cannot be run: the message
// names its file and the reason.
class EToolModule : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The picture of one form's designer view, kept up to date by the repaints it is asked for.
class FormPicture {
 public:
  virtual ~FormPicture() = default;
  virtual void PaintAll() = 0;
  // Writes the picture as a PNG file; false, with the file and the reason, when it cannot.
  virtual bool WritePng(const std::string& path, std::string& error) = 0;
  // What the last full paint could not draw as the form says, one line each.
  virtual const std::vector<std::string>& Warnings() const = 0;
  // Finds the roots of the other forms that the form's references name ("MainForm.Icons"), by
  // their names, from the next full paint on.
  virtual void SetOtherForms(std::function<const TComponent*(std::string_view rootName)> others) = 0;
  // The renderer behind the picture, for the live designer.
  virtual FormRenderer& Renderer() = 0;
};

// Every repaint of a slide written as a numbered PNG (see FrameRecorder).
class FramePictures {
 public:
  virtual ~FramePictures() = default;
  // The picture whose repaints are written from now on; nullptr for none.
  virtual void Follow(FormPicture* picture) = 0;
  virtual int FramesWritten() const = 0;
  // The first write error, naming the file and the reason, if any.
  virtual const std::string& Error() const = 0;
};

class DrawingModule {
 public:
  virtual ~DrawingModule() = default;
  // The form, and the designer's icon windows when given, must outlive the picture.
  virtual std::unique_ptr<FormPicture> PictureOf(TWinControl& form, const IconWindows* icons) = 0;
  // Writes the picture of a data module (its icons on a plain surface) as a PNG file; throws
  // std::runtime_error, with the file and the reason, when it cannot.
  virtual void WriteModulePicture(const TComponent& module, HWND window, const IconWindows* icons,
                                  const std::string& path) = 0;
  virtual std::unique_ptr<FramePictures> FramesIn(const std::string& directory) = 0;
  // What the picture of a form lays out beyond its controls' own bounds (the state's "picture").
  virtual Json PictureLayout(TWinControl& root) = 0;
  // Releases what the drawing libraries keep for the process, once every picture is gone.
  virtual void ReleaseProcessState() = 0;
};

class ServingModule {
 public:
  virtual ~ServingModule() = default;
  virtual int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) = 0;
};

// Called by each module's own code as it is loaded.
void ProvideDrawingModule(DrawingModule& module);
void ProvideServingModule(ServingModule& module);

// The drawing module, loaded on first use from the folder of the running program; throws
// EToolModule when it cannot be loaded.
DrawingModule& Drawing();
// The serving module where the program has it (the serving program, the tests). Elsewhere the
// command line runs again in the serving program beside this one, which takes this process's
// place (exec); this throws EToolModule when it cannot.
ServingModule& Serving(int argc, const char* const* argv);

// The command a command line names when it is one that may draw: demo, run, or open with a
// picture; none otherwise. The command is the first word that is not an option, as for the command
// line (the tool's own options take no values).
std::string_view CommandThatMayDraw(int argc, const char* const* argv);
// Readies this process for a command that may draw. In trovix, the command line runs again in the
// drawing program beside it, which takes this process's place (exec): this returns only to throw
// EToolModule when it cannot. Elsewhere it does nothing, and the module loads when first used.
void RunWhereDrawing(int argc, const char* const* argv);

// Releases the drawing libraries' process state when the drawing module was loaded.
void ReleaseToolModules();

// The two ways of drawing.
namespace tool_modules {
// Defined by the way linked in (drawing_program.cpp or module_loader.cpp). Loads the drawing
// module, which provides itself; throws EToolModule when it cannot.
void LoadDrawingModule();
// A file in the folder of the running program, where the build puts the modules and the programs.
std::string BesideProgram(const char* file);
// Runs the command line again in the program FILE beside this one, in this process's place;
// throws EToolModule, naming the program as WHAT, when it cannot.
[[noreturn]] void RunProgramBeside(const char* file, const char* what, int argc, const char* const* argv);
}  // namespace tool_modules
