// The serving module: trovix serve, the live designer and its server. Built into the serving
// program, trovix-serve, with the drawing module's code, and into the tests that serve.

#include "tools/trovix/serve_command.h"
#include "tools/trovix/tool_modules.h"

namespace {

class LiveServing final : public ServingModule {
 public:
  LiveServing() { ProvideServingModule(*this); }
  int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) override {
    return ServeCommand(options, out, err);
  }
};

LiveServing gServing;

}  // namespace
