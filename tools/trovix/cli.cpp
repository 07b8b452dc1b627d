#include "tools/trovix/cli.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/trovix/commands.h"
#include "tools/trovix/help.h"
#include "tools/trovix/serve_command.h"
#include "tools/trovix/session_runner.h"
#include "tools/trovix/shell_docs.h"
#include "tools/trovix/tool_modules.h"

namespace {

const char* const kCodePages = "1252, 1251, 936 (GBK) or 65001 (UTF-8); by default 65001 for a .lfm file, else 1252";

// --search-path and --ancestor, of the commands that open form files.
void AddAncestorOptions(CLI::App& command, std::vector<std::string>& searchPaths, std::vector<std::string>& ancestors) {
  command
      .add_option("--search-path", searchPaths,
                  "A folder where the ancestors of inherited forms and the files of inline frames are looked for, "
                  "after the form file's own (repeatable)")
      ->type_name("DIR");
  command
      .add_option("--ancestor", ancestors,
                  "The form file of ancestor class CLASS, or, when its root is of another class, the ancestor form of "
                  "CLASS (repeatable)")
      ->type_name("CLASS=FILE");
}

// The tool's commands with what their options are read into.
struct CommandLine {
  CLI::App App{
      "trovix: the headless form designer with the TTrovebar package loaded.\n"
      "Exit codes: 0 done; 1 an expectation, a form file or an output failed; 2 a usage or script error.",
      "trovix"};
  DemoOptions Demo;
  RunOptions Run;
  OpenOptions Open;
  bool OpenText = false, OpenBinary = false;
  ConvertOptions Convert;
  bool ConvertText = false, ConvertBinary = false;
  TreeOptions Tree;
  DiffOptions Diff;
  ServeOptions Serve;
  std::string HelpTopic;
  std::string Shell;

  CLI::App* DemoCommand = nullptr;
  CLI::App* RunCommand = nullptr;
  CLI::App* OpenCommand = nullptr;
  CLI::App* ConvertCommand = nullptr;
  CLI::App* PackageCommand = nullptr;
  CLI::App* TreeCommand = nullptr;
  CLI::App* DiffCommand = nullptr;
  CLI::App* ServeCommand = nullptr;
  CLI::App* HelpCommand = nullptr;
  CLI::App* CompletionCommand = nullptr;
  CLI::App* ManualCommand = nullptr;

  // A command line that names a command (other than help, completion and manpage, which show them
  // all) makes that command alone: making every command with its options was most of what the
  // program did before running one. Without one, or with a word that is not a command, all of them
  // are made, for the help and the suggestions.
  explicit CommandLine(std::string_view running) : Running(RunsAlone(running) ? running : "") {
    App.set_version_flag("--version", "trovix 2.1");
    App.footer("Run trovix help COMMAND for the options of a command.");

    if (Makes("demo")) {
      DemoCommand = App.add_subcommand(
          "demo",
          "Open the built-in example form, drop a collector, let it collect and retract, slide it in, "
          "and write the saved form, a picture and the transcript");
      DemoCommand->add_option("--out", Demo.OutDirectory, "Where the files go")
          ->capture_default_str()
          ->type_name("DIR");
      DemoCommand->add_option("--frames", Demo.FramesDirectory, "Also write every repaint of a slide as a numbered PNG")
          ->type_name("DIR");
    }

    if (Makes("run")) {
      RunCommand =
          App.add_subcommand("run", "Run design-session scripts, each in a fresh designer (- reads standard input)");
      RunCommand->add_option("scripts", Run.Scripts, "Session scripts")->required()->type_name("FILE");
      RunCommand
          ->add_option("--transcript", Run.TranscriptFile,
                       "Write the JSON-lines transcript here instead of standard output")
          ->type_name("FILE");
      RunCommand->add_option("--frames", Run.FramesDirectory, "Write every repaint of a slide as a numbered PNG")
          ->type_name("DIR");
      RunCommand
          ->add_option("--out", Run.OutDirectory,
                       "Where the files the scripts save and render go (default: the current directory); a file a "
                       "script opens is looked for there, then beside the script")
          ->type_name("DIR");
      AddAncestorOptions(*RunCommand, Run.SearchPaths, Run.Ancestors);
      RunCommand->footer(
          "Session scripts: one command a line; after each, the message loop runs until nothing waits.\n"
          "'#' at the start of a word starts a comment; \"double quotes\" make one word of text (escapes \\\" \\\\ \\r "
          "\\n).\n"
          "NAME is a component of the current form; TARGET is a component, BAR/NAME (the button of NAME on\n"
          "collector BAR) or BAR/tabs (BAR's tab strip).\n" +
          ScriptCommandsHelp() +
          "The transcript is one JSON object a line, each with \"event\", \"script\", \"line\" and \"time\" (virtual\n"
          "milliseconds): script, state, expect (a failed one), stand-ins, message, error, input, exception,\n"
          "popup and verb events (docs/transcript.md).");
    }

    if (Makes("open")) {
      OpenCommand = App.add_subcommand("open",
                                       "Open a form file, let its collectors run their first pass and one poll tick, "
                                       "then render and/or save; with neither, print a summary of the form");
      OpenCommand->add_option("formfile", Open.FormFile, "The form file (text or binary)")
          ->required()
          ->type_name("FILE");
      OpenCommand->add_option("--render", Open.RenderFile, "Write a PNG of the designer's view")->type_name("PNG");
      OpenCommand->add_option("--save", Open.SaveFile, "Save the form")->type_name("FILE");
      CLI::Option* openText = OpenCommand->add_flag("--text", OpenText, "Save as text (the default)");
      OpenCommand->add_flag("--binary", OpenBinary, "Save as binary")->excludes(openText);
      OpenCommand->add_flag("--runtime", Open.Runtime, "Open as a running application instead of for design");
      OpenCommand
          ->add_option("--code-page", Open.CodePage,
                       std::string("Code page of the file's 8-bit strings: ") + kCodePages)
          ->type_name("CODEPAGE");
      OpenCommand->add_flag("--stand-ins", Open.StandIns,
                            "Load classes that are neither registered nor standard as stand-ins instead of failing");
      OpenCommand->add_flag("--json", Open.Json, "Print the summary as JSON");
      AddAncestorOptions(*OpenCommand, Open.SearchPaths, Open.Ancestors);
    }

    if (Makes("convert")) {
      ConvertCommand = App.add_subcommand(
          "convert", "Convert a form file between the text and the binary format (by default to the other one)");
      ConvertCommand->add_option("in", Convert.In, "The form file to read")->required()->type_name("FILE");
      ConvertCommand->add_option("out", Convert.Out, "The form file to write; - or none: standard output")
          ->type_name("FILE");
      CLI::Option* convertText = ConvertCommand->add_flag("--text", ConvertText, "Write text");
      ConvertCommand->add_flag("--binary", ConvertBinary, "Write binary")->excludes(convertText);
      ConvertCommand
          ->add_option("--code-page", Convert.CodePage, std::string("Code page of 8-bit strings: ") + kCodePages)
          ->type_name("CODEPAGE");
    }

    if (Makes("package")) {
      PackageCommand = App.add_subcommand(
          "package",
          "Show the package's description, requirements, units and registered components, from its resources");
    }

    if (Makes("tree")) {
      TreeCommand = App.add_subcommand(
          "tree",
          "Print the component tree of a form file, indented by parent, with positions and collectors' records");
      TreeCommand->add_option("formfile", Tree.FormFile, "The form file (text or binary)")
          ->required()
          ->type_name("FILE");
      TreeCommand->add_flag("--json", Tree.Json, "Print the tree as JSON");
      TreeCommand->add_option("--code-page", Tree.CodePage, std::string("Code page of 8-bit strings: ") + kCodePages)
          ->type_name("CODEPAGE");
    }

    if (Makes("diff")) {
      DiffCommand = App.add_subcommand(
          "diff", "Compare two form files of either format by structure (exit 0 equal, 1 different, 2 error)");
      DiffCommand->add_option("a", Diff.A, "The first form file")->required()->type_name("FILE");
      DiffCommand->add_option("b", Diff.B, "The second form file")->required()->type_name("FILE");
      DiffCommand->add_flag("--json", Diff.Json, "Print the differences as a JSON list");
      DiffCommand->add_flag("--exact", Diff.Exact, "Values of other types differ even when they mean the same");
      DiffCommand->add_option("--code-page", Diff.CodePage, std::string("Code page of 8-bit strings: ") + kCodePages)
          ->type_name("CODEPAGE");
    }
    if (Makes("serve")) {
      ServeCommand = App.add_subcommand(
          "serve", "Open a form for design and serve the live designer to a browser until interrupted (Ctrl+C)");
      ServeCommand
          ->add_option("formfile", Serve.FormFile, "The form file (text or binary); none: a new TForm1 of 640x480")
          ->type_name("FILE");
      ServeCommand->add_option("--port", Serve.Port, "The port; 0 picks a free one")
          ->check(CLI::Range(0, 65535))
          ->capture_default_str();
      ServeCommand->add_option("--host", Serve.Host, "The address to listen on (warns unless it is the loopback one)")
          ->capture_default_str();
      ServeCommand->add_flag("--stand-ins", Serve.StandIns,
                             "Load classes that are neither registered nor standard as stand-ins instead of failing");
      ServeCommand
          ->add_option("--code-page", Serve.CodePage,
                       std::string("Code page of the file's 8-bit strings: ") + kCodePages)
          ->type_name("CODEPAGE");
      AddAncestorOptions(*ServeCommand, Serve.SearchPaths, Serve.Ancestors);
      ServeCommand
          ->add_option("--transcript", Serve.TranscriptFile,
                       "Also write the session's transcript (JSON lines, as trovix run writes them) to FILE")
          ->type_name("FILE");
      ServeCommand->footer("The page, its endpoints and its security: docs/live.md.");
    }

    if (Makes("help")) {
      HelpCommand =
          App.add_subcommand("help", "Show the help of trovix, of one of its commands or of a script command");
      HelpCommand->add_option("command", HelpTopic, "A command of trovix, or of session scripts")->type_name("COMMAND");
    }

    if (Makes("completion")) {
      CompletionCommand = App.add_subcommand("completion", "Print the shell completion for bash or zsh");
      CompletionCommand->add_option("shell", Shell, "bash or zsh")
          ->required()
          ->type_name("SHELL")
          ->check(CLI::IsMember({"bash", "zsh"}));
    }
    if (Makes("manpage")) {
      ManualCommand = App.add_subcommand("manpage", "Print the manual page (troff), made from the command tables");
    }
  }

  static bool RunsAlone(std::string_view command) {
    for (std::string_view name : {"demo", "run", "open", "convert", "package", "tree", "diff", "serve"})
      if (command == name) return true;
    return false;
  }
  bool Makes(std::string_view command) const { return Running.empty() || Running == command; }

  const CLI::App* Subcommand(const std::string& name) const {
    for (const CLI::App* sub : App.get_subcommands([](const CLI::App*) { return true; }))
      if (sub->get_name() == name) return sub;
    return nullptr;
  }
  std::vector<std::string> SubcommandNames() const {
    std::vector<std::string> names;
    for (const CLI::App* sub : App.get_subcommands([](const CLI::App*) { return true; }))
      names.push_back(sub->get_name());
    return names;
  }

 private:
  std::string_view Running;
};

// The command a command line names: its first word that is not an option (the tool's own options
// take no values); none after "--".
std::string_view NamedCommand(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (!arg.starts_with('-')) return arg;
  }
  return {};
}

// Each spelling of the command's options, with its dashes.
std::vector<std::string> OptionSpellings(const CLI::App& command) {
  std::vector<std::string> spellings;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) spellings.push_back("--" + name);
    for (const std::string& name : option->get_snames()) spellings.push_back("-" + name);
  }
  return spellings;
}

const CLI::Option* FindOption(const CLI::App& command, const std::string& spelling) {
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames())
      if (spelling == "--" + name) return option;
    for (const std::string& name : option->get_snames())
      if (spelling == "-" + name) return option;
  }
  return nullptr;
}

// The option nearest to a mistyped one, compared without their dashes.
std::string OptionSuggestion(const std::string& spelling, const CLI::App& command) {
  auto bare = [](const std::string& s) { return s.substr(s.find_first_not_of('-')); };
  std::vector<std::string> spellings = OptionSpellings(command), bareNames;
  for (const std::string& s : spellings) bareNames.push_back(bare(s));
  std::optional<std::string> nearest = NearestWord(bare(spelling), bareNames);
  if (!nearest) return {};
  for (std::size_t i = 0; i < bareNames.size(); ++i)
    if (bareNames[i] == *nearest) return "; did you mean \"" + spellings[i] + "\"?";
  return {};
}

// A command or option that the tool does not know, told with the nearest one it does, before
// CLI11 would report it less clearly.
std::optional<std::string> MistypedWord(const CommandLine& line, int argc, const char* const* argv) {
  const CLI::App* command = &line.App;
  std::string where = "trovix";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() > 1 && arg[0] == '-') {
      const std::string spelling = arg.substr(0, arg.find('='));
      const CLI::Option* option = FindOption(*command, spelling);
      if (!option) {
        return where + ": unknown option \"" + spelling + "\"" + OptionSuggestion(spelling, *command) +
               " (trovix help" + (command == &line.App ? std::string() : " " + command->get_name()) +
               " lists the options)";
      }
      if (option->get_type_size() > 0 && spelling == arg) ++i;  // its value
      continue;
    }
    if (command == &line.App) {
      command = line.Subcommand(arg);
      if (!command)
        return "trovix: \"" + arg + "\" is not a command" + DidYouMean(arg, line.SubcommandNames()) +
               " (trovix help lists them)";
      where = "trovix " + arg;
    }
  }
  return std::nullopt;
}

// Whether the command was made and named by the command line.
bool Ran(const CLI::App* command) { return command && command->parsed(); }

int Help(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.HelpTopic.empty()) {
    // Not App.help(): that shows the help of the command parsed, which is help itself.
    out << line.App.get_formatter()->make_help(&line.App, "trovix", CLI::AppFormatMode::Normal);
    return ExitDone;
  }
  if (const CLI::App* command = line.Subcommand(line.HelpTopic)) {
    out << command->help("trovix");
    return ExitDone;
  }
  if (const ScriptCommand* command = FindScriptCommand(line.HelpTopic)) {
    out << command->Usage << "\n  " << command->Effect
        << "\n(a command of session scripts: trovix help run lists them all)\n";
    return ExitDone;
  }
  std::vector<std::string> topics = line.SubcommandNames();
  for (const ScriptCommand& command : ScriptCommands()) topics.emplace_back(command.Name);
  err << "trovix help: no command \"" << line.HelpTopic << "\"" << DidYouMean(line.HelpTopic, topics)
      << " (trovix help lists them)\n";
  return ExitUsage;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  CommandLine line(NamedCommand(argc, argv));
  if (argc < 2) {
    err << line.App.help();
    return ExitUsage;
  }
  if (std::optional<std::string> mistyped = MistypedWord(line, argc, argv)) {
    err << *mistyped << '\n';
    return ExitUsage;
  }
  line.App.require_subcommand(1);
  try {
    line.App.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return line.App.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return line.App.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return line.App.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    line.App.exit(e, out, err);
    return ExitUsage;
  }

  if (Ran(line.DemoCommand)) return DemoCommand(line.Demo, out, err);
  if (Ran(line.RunCommand)) return RunCommand(line.Run, in, out, err);
  if (Ran(line.OpenCommand)) {
    if (line.OpenText) line.Open.SaveText = true;
    if (line.OpenBinary) line.Open.SaveText = false;
    return OpenCommand(line.Open, out, err);
  }
  if (Ran(line.ConvertCommand)) {
    if (line.ConvertText) line.Convert.ToText = true;
    if (line.ConvertBinary) line.Convert.ToText = false;
    return ConvertCommand(line.Convert, out, err);
  }
  if (Ran(line.PackageCommand)) return PackageCommand(out, err);
  if (Ran(line.TreeCommand)) return TreeCommand(line.Tree, out, err);
  if (Ran(line.DiffCommand)) return DiffCommand(line.Diff, out, err);
  if (Ran(line.ServeCommand)) {
    try {
      return Serving(argc, argv).Serve(line.Serve, out, err);
    } catch (const EToolModule& e) {
      err << "trovix serve: " << e.what() << '\n';
      return ExitFailed;
    }
  }
  if (Ran(line.HelpCommand)) return Help(line, out, err);
  if (Ran(line.CompletionCommand)) {
    out << (line.Shell == "bash" ? BashCompletion(line.App) : ZshCompletion(line.App));
    return ExitDone;
  }
  if (Ran(line.ManualCommand)) {
    out << ManualPage(line.App);
    return ExitDone;
  }
  return ExitUsage;
}
