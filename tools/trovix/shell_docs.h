#pragma once
// The manual page and the shell completions, made from the tool's commands and options and from
// the table of session-script commands, so that they say what the tool does.

#include <string>

namespace CLI {
class App;
}

// The manual page, in troff (man(7)).
std::string ManualPage(const CLI::App& app);
// A completion for bash (`complete -F`), and one for zsh (`#compdef`).
std::string BashCompletion(const CLI::App& app);
std::string ZshCompletion(const CLI::App& app);
