#pragma once
// The tool's help made from its tables (the session-script commands as the help, the README and
// the man page show them), and suggestions for mistyped words.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands, one a line: usage, then what it does.
std::string ScriptCommandsHelp();
// The commands as the README's Markdown table.
std::string ScriptCommandsMarkdown();

// The candidate nearest to word when it is near enough to be a slip of the keyboard (a letter
// wrong, missing, extra or two swapped, or the start of only one candidate).
std::optional<std::string> NearestWord(std::string_view word, const std::vector<std::string>& candidates);
// "; did you mean \"open\"?" for the nearest candidate, or nothing.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);
