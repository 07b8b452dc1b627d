// The help made from the command tables, and the README kept in step with them.

#include <gtest/gtest.h>

#include <string>

#include "platform/system/input_file.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/help.h"
#include "tools/trovix/session_runner.h"

namespace {

std::string Readme() { return ReadInputFile(std::string(TROVIX_SOURCE_DIR) + "/README.md"); }

TEST(Help, ReadmeShowsTheScriptCommandsAsTheToolKnowsThem) {
  EXPECT_NE(Readme().find(ScriptCommandsMarkdown()), std::string::npos) << "README.md should hold this table:\n"
                                                                        << ScriptCommandsMarkdown();
}

TEST(Help, EveryScriptCommandHasItsUsageAndAHandler) {
  for (const ScriptCommand& command : ScriptCommands()) {
    EXPECT_EQ(command.Usage.substr(0, command.Name.size()), command.Name);
    EXPECT_FALSE(command.Effect.empty()) << command.Name;
    EXPECT_NE(command.Handler, nullptr) << command.Name;
    EXPECT_LE(command.Least, command.Most) << command.Name;
    EXPECT_EQ(FindScriptCommand(command.Name), &command);
    EXPECT_NE(ScriptCommandsHelp().find(command.Usage), std::string::npos) << command.Name;
  }
}

}  // namespace
