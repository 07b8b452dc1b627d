// trovix: the command-line form designer.

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string_view>

#include "platform/system/output_file.h"
#include "tools/trovix/cli.h"
#include "tools/trovix/session_runner.h"
#include "tools/trovix/tool_modules.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with its reason, as on a full disk, instead of ending the
  // process unannounced.
  std::signal(SIGXFSZ, SIG_IGN);
  // A command that may draw runs where the drawing module can be loaded: trovix hands its command
  // line on, unread, to the drawing program, which reads it as trovix would (tool_modules.h).
  if (const std::string_view command = CommandThatMayDraw(argc, argv); !command.empty()) {
    try {
      RunWhereDrawing(argc, argv);
    } catch (const EToolModule& e) {
      std::cerr << "trovix " << command << ": " << e.what() << '\n';
      return ExitFailed;
    }
  }
  int code = ExitDone;
  {
    // What the commands print is checked as every other output is: standard output going to a full
    // disk or a closed descriptor is a failure with its reason, not a success.
    OutputFile standardOutput(STDOUT_FILENO, "standard output");
    code = RunCommandLine(argc, argv, std::cin, standardOutput.Stream(), std::cerr);
    try {
      standardOutput.Commit();
    } catch (const EOutputFile& e) {
      std::cerr << e.what() << '\n';
      code = std::max(code, ExitFailed);
    }
  }
  ReleaseToolModules();
  return code;
}
