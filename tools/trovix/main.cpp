// trovix: the command-line form designer.

#include <CLI/CLI.hpp>

#include <iostream>

#include "render/cairo_device.h"
#include "tools/trovix/commands.h"
#include "tools/trovix/help.h"
#include "tools/trovix/session_runner.h"

namespace {

int Dispatch(int argc, char** argv) {
  CLI::App app{
      "trovix: the headless form designer with the TTrovebar package loaded.\n"
      "Exit codes: 0 done; 1 an expectation or a form file failed; 2 a usage or script error.",
      "trovix"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "trovix 2.1");

  DemoOptions demo;
  CLI::App* demoCommand =
      app.add_subcommand("demo",
                         "Open the built-in example form, drop a collector, let it collect and retract, slide it in, "
                         "and write the saved form, a picture and the transcript");
  demoCommand->add_option("--out", demo.OutDirectory, "Where the files go")->capture_default_str();
  demoCommand->add_option("--frames", demo.FramesDirectory, "Also write every repaint of a slide as a numbered PNG");

  RunOptions run;
  CLI::App* runCommand =
      app.add_subcommand("run", "Run design-session scripts, each in a fresh designer (- reads standard input)");
  runCommand->add_option("scripts", run.Scripts, "Session scripts")->required();
  runCommand->add_option("--transcript", run.TranscriptFile,
                         "Write the JSON-lines transcript here instead of standard output");
  runCommand->add_option("--frames", run.FramesDirectory, "Write every repaint of a slide as a numbered PNG");
  runCommand->footer(
      R"(Session scripts: one command a line; after each, the message loop runs until nothing waits.
'#' at the start of a word starts a comment; "double quotes" make one word of text (escapes \" \\ \r \n).
NAME is a component of the current form; TARGET is a component, BAR/NAME (the button of NAME on
collector BAR) or BAR/tabs (BAR's tab strip).
)" + ScriptCommandsHelp() +
      R"(The transcript is one JSON object a line: {"event":"message"|"error"|"input"|"exception"|"popup"|"verb",...}
for what happens, {"state":{...}} for state.)");

  OpenOptions open;
  bool openText = false, openBinary = false;
  CLI::App* openCommand = app.add_subcommand(
      "open", "Open a form file, let its collectors run their first pass and one poll tick, then render and/or save");
  openCommand->add_option("formfile", open.FormFile, "The form file (text or binary)")->required();
  openCommand->add_option("--render", open.RenderFile, "Write a PNG of the designer's view");
  openCommand->add_option("--save", open.SaveFile, "Save the form");
  CLI::Option* openTextFlag = openCommand->add_flag("--text", openText, "Save as text (the default)");
  openCommand->add_flag("--binary", openBinary, "Save as binary")->excludes(openTextFlag);
  openCommand->add_flag("--runtime", open.Runtime, "Open as a running application instead of for design");
  openCommand->add_option("--code-page", open.CodePage,
                          "Code page of the file's 8-bit strings: 1252 (default), 1251, 936 (GBK) or 65001 (UTF-8)");
  openCommand->add_flag("--stand-ins", open.StandIns,
                        "Load classes that are neither registered nor standard as stand-ins instead of failing");

  ConvertOptions convert;
  bool convertText = false, convertBinary = false;
  CLI::App* convertCommand = app.add_subcommand(
      "convert", "Convert a form file between the text and the binary format (by default to the other one)");
  convertCommand->add_option("in", convert.In, "The form file to read")->required();
  convertCommand->add_option("out", convert.Out, "The form file to write")->required();
  CLI::Option* convertTextFlag = convertCommand->add_flag("--text", convertText, "Write text");
  convertCommand->add_flag("--binary", convertBinary, "Write binary")->excludes(convertTextFlag);
  convertCommand->add_option("--code-page", convert.CodePage,
                             "Code page of 8-bit strings: 1252 (default), 1251, 936 (GBK) or 65001 (UTF-8)");

  CLI::App* packageCommand = app.add_subcommand(
      "package", "Show the package's description, requirements, units and registered components, from its resources");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return ExitUsage;
  }

  if (*demoCommand) return DemoCommand(demo, std::cout, std::cerr);
  if (*runCommand) return RunCommand(run, std::cin, std::cout, std::cerr);
  if (*openCommand) {
    if (openText) open.SaveText = true;
    if (openBinary) open.SaveText = false;
    return OpenCommand(open, std::cout, std::cerr);
  }
  if (*convertCommand) {
    if (convertText) convert.ToText = true;
    if (convertBinary) convert.ToText = false;
    return ConvertCommand(convert, std::cout, std::cerr);
  }
  if (*packageCommand) return PackageCommand(std::cout, std::cerr);
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  int code = Dispatch(argc, argv);
  std::cout.flush();
  ReleaseRenderingState();
  return code;
}
