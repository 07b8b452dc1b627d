// The manual page and the shell completions say what the tool's tables hold, and the bash
// completion completes as a user types.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/output_file.h"
#include "tests/tool/temp_folder.h"
#include "tools/trovix/cli.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/session_runner.h"

namespace {

std::string Printed(std::vector<const char*> args) {
  args.insert(args.begin(), "trovix");
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(static_cast<int>(args.size()), args.data(), in, out, err), ExitDone) << err.str();
  return out.str();
}

TEST(ShellDocs, TheManualPageHoldsEveryCommandOptionAndScriptCommand) {
  const std::string page = Printed({"manpage"});
  EXPECT_EQ(page.substr(0, 11), ".TH TROVIX ");
  for (const char* shown : {"\\fBtrovix open\\fR \\fIformfile\\fR", "\\fB\\-\\-render\\fR \\fIPNG\\fR",
                            "\\fBtrovix diff\\fR \\fIa\\fR \\fIb\\fR", "\\fB\\-\\-exact\\fR", ".SH EXIT STATUS"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  for (const ScriptCommand& command : ScriptCommands()) {
    std::string name;  // as troff spells it
    for (char c : command.Name) name += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find("\\fB" + name), std::string::npos) << command.Name;
  }
}

class BashCompletion : public TempFolderTest {};

TEST_F(BashCompletion, CompletesCommandsOptionsAndTheirValues) {
  const std::string script = (Dir / "trovix.bash").string();
  WriteOutputFile(script, Printed({"completion", "bash"}));
  struct Case {
    std::string Line;  // what is typed; the last word is completed
    std::string Reply;
  };
  const Case cases[] = {
      {"trovix op", "open"},     {"trovix open x.dfm --ren", "--render"},     {"trovix diff a b --ex", "--exact"},
      {"trovix help ad", "add"}, {"trovix tree --code-page 12", "1252 1251"}, {"trovix completion --h", "--help"},
  };
  for (const Case& c : cases) {
    std::string words = c.Line + (c.Line.back() == ' ' ? "''" : "");
    std::string command = "bash -c 'source \"" + script + "\"; COMP_WORDS=(" + words +
                          "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _trovix; echo \"${COMPREPLY[*]}\"'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string reply;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) reply += buffer;
    EXPECT_EQ(pclose(pipe), 0) << c.Line;
    EXPECT_EQ(reply, c.Reply + "\n") << c.Line;
  }
}

TEST(ShellDocs, TheZshCompletionDescribesEveryCommand) {
  const std::string text = Printed({"completion", "zsh"});
  EXPECT_EQ(text.substr(0, 16), "#compdef trovix\n");
  for (const char* shown : {"'open:Open a form file", "'--render[Write a PNG of the designer'\\''s view]:PNG:_files'",
                            "'--code-page[", ":CODEPAGE:(1252 1251 936 65001)'", "'1:shell:(bash zsh)'"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

}  // namespace
