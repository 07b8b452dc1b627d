#pragma once
// The tool's command line: its commands and options, the help of each, and a suggestion for a
// mistyped command or option.

#include <iosfwd>

// Runs the tool as the arguments ask (argv[0] is the program); returns the exit code.
int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);
