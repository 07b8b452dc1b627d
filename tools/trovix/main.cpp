// trovix: the command-line form designer.

#include <iostream>

#include "render/cairo_device.h"
#include "tools/trovix/cli.h"

int main(int argc, char** argv) {
  int code = RunCommandLine(argc, argv, std::cin, std::cout, std::cerr);
  std::cout.flush();
  ReleaseRenderingState();
  return code;
}
