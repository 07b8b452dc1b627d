#pragma once
// The tool's help made from its tables: the session-script commands as the help, the README and
// the man page show them.

#include <string>

// The commands, one a line: usage, then what it does.
std::string ScriptCommandsHelp();
// The commands as the README's Markdown table.
std::string ScriptCommandsMarkdown();
