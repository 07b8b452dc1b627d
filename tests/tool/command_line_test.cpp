// The tool's command line as a user meets it: help for every command, and a mistyped command or
// option answered with the nearest one.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/trovix/cli.h"
#include "tools/trovix/help.h"
#include "tools/trovix/session_runner.h"

namespace {

struct Result {
  int Code;
  std::string Out, Err;
};

Result Trovix(std::vector<const char*> args) {
  args.insert(args.begin(), "trovix");
  std::istringstream in;
  std::ostringstream out, err;
  int code = RunCommandLine(static_cast<int>(args.size()), args.data(), in, out, err);
  return {code, out.str(), err.str()};
}

TEST(CommandLine, HelpForTheToolEveryCommandAndScriptCommands) {
  struct Case {
    std::vector<const char*> Args;
    std::string Shows;
  };
  const Case cases[] = {
      {{"help"}, "Usage: trovix [OPTIONS] SUBCOMMAND"},
      {{"--help"}, "Usage: trovix [OPTIONS] SUBCOMMAND"},
      {{"help", "open"}, "Usage: trovix open [OPTIONS] formfile"},
      {{"open", "--help"}, "Usage: trovix open [OPTIONS] formfile"},
      {{"convert", "-h"}, "Usage: trovix convert"},
      {{"help", "run"}, "press TARGET [left|right|middle] [X Y]"},
      {{"help", "add"}, "add CLASS [NAME] [in PARENT] [at X Y]\n  drops a component as the palette does"},
      {{"serve", "--help"}, "--search-path DIR"},
  };
  for (const Case& c : cases) {
    Result r = Trovix(c.Args);
    EXPECT_EQ(r.Code, ExitDone) << c.Args[0] << r.Err;
    EXPECT_NE(r.Out.find(c.Shows), std::string::npos) << c.Args[0] << "\n" << r.Out;
  }
}

TEST(CommandLine, AMistypedWordIsNamedWithTheNearestOne) {
  struct Case {
    std::vector<const char*> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"opne", "x.dfm"}, "trovix: \"opne\" is not a command; did you mean \"open\"?"},
      {{"--versoin"}, "trovix: unknown option \"--versoin\"; did you mean \"--version\"?"},
      {{"-V"}, "trovix: unknown option \"-V\"; did you mean \"--version\"?"},
      {{"open", "page.dfm", "--rendr", "x.png"}, "trovix open: unknown option \"--rendr\"; did you mean \"--render\"?"},
      {{"open", "page.dfm", "--rendr=x.png"}, "did you mean \"--render\"?"},
      {{"help", "sav"}, "trovix help: no command \"sav\"; did you mean \"save\"?"},
      {{"frobnicate"}, "trovix: \"frobnicate\" is not a command (trovix help lists them)"},
      {{}, "Usage: trovix"},
      {{"open"}, "formfile is required"},
      {{"serve", "--ancestor", "nonsense"}, "trovix serve: --ancestor: expected CLASS=FILE"},
  };
  for (const Case& c : cases) {
    Result r = Trovix(c.Args);
    EXPECT_EQ(r.Code, ExitUsage) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
  // A value that starts like an option is still the option's value.
  EXPECT_EQ(Trovix({"run", "--transcript", "-", "--help"}).Code, ExitDone);
}

TEST(NearestWord, AcceptsSlipsOfTheKeyboardOnly) {
  const std::vector<std::string> words = {"open", "convert", "render", "run", "version"};
  const std::pair<const char*, const char*> cases[] = {
      {"opne", "open"},       {"OPEN", "open"},       {"rn", "run"},       {"rendr", "render"},
      {"convret", "convert"}, {"v", "version"},       {"conv", "convert"}, {"foo", nullptr},
      {"r", nullptr},         {"renderer", "render"}, {"xyz", nullptr},    {"frobnicate", nullptr},
  };
  for (auto [word, nearest] : cases) {
    std::optional<std::string> found = NearestWord(word, words);
    if (nearest) {
      EXPECT_EQ(found.value_or("(none)"), nearest) << word;
    } else {
      EXPECT_FALSE(found) << word << " -> " << *found;
    }
  }
}

}  // namespace
