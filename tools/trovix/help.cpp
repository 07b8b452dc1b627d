#include "tools/trovix/help.h"

#include <algorithm>

#include "tools/trovix/session_runner.h"

std::string ScriptCommandsHelp() {
  std::size_t width = 0;
  for (const ScriptCommand& command : ScriptCommands()) width = std::max(width, command.Usage.size());
  std::string text;
  for (const ScriptCommand& command : ScriptCommands()) {
    std::string usage(command.Usage);
    text += "  " + usage + std::string(width - usage.size() + 2, ' ') + std::string(command.Effect) + '\n';
  }
  return text;
}

std::string ScriptCommandsMarkdown() {
  std::string text = "| command | effect |\n|---|---|\n";
  for (const ScriptCommand& command : ScriptCommands()) {
    std::string usage;
    for (char c : command.Usage) usage += c == '|' ? std::string("\\|") : std::string(1, c);
    text += "| `" + usage + "` | " + std::string(command.Effect) + " |\n";
  }
  return text;
}
