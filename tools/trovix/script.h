#pragma once
// The words of a design-session script. One command a line; words are separated by blanks; a
// '#' that starts a word outside quotes starts a comment to the end of the line. A word in double
// quotes is always text ("" is the empty word) and may hold blanks, '#' and the escapes \" \\ \r
// \n. The JSON of an `expect` line is kept as written, since JSON has its own quoting.

#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct ScriptWord {
  std::string Text;
  bool Quoted = false;
  int Column = 0;  // where the word starts on its line, from 1 (0 for a word the tool made)
  // Whether the word is this bare (unquoted) text, compared exactly.
  bool Is(std::string_view bare) const { return !Quoted && Text == bare; }
};

struct ScriptLine {
  int Number = 0;  // from 1
  std::vector<ScriptWord> Words;
  // For `expect PATH = JSON`: the text after "=", comment removed.
  std::string Json;
};

// A script that cannot be run as written; Line is 0 when no line is to blame, Column 0 when the
// whole line is.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message) : std::runtime_error(message), FLine(line) {}
  ScriptError(int line, int column, const std::string& message)
      : std::runtime_error(message), FLine(line), FColumn(column) {}
  int Line() const { return FLine; }
  int Column() const { return FColumn; }

 private:
  int FLine;
  int FColumn = 0;
};

// The most one line of a script may hold: 16 MiB.
constexpr std::size_t MaxScriptLineBytes = std::size_t{16} << 20;

// Reads a script from a stream one line at a time, so that a script of any length is held no more
// than a line at a time and each command can run before the next line is read.
class ScriptReader {
 public:
  explicit ScriptReader(std::istream& in) : FIn(in) {}
  // The next line that holds a command (blank and comment-only lines are passed over); nothing at
  // the end of the stream. Throws ScriptError for a line that does not parse or is too long; what
  // the stream's buffer throws when a read fails goes through.
  std::optional<ScriptLine> Next();

 private:
  bool ReadLine();

  std::istream& FIn;
  std::string FText;
  int FNumber = 0;
  bool FEnded = false;
};

// One line's words; number is the line number for errors.
ScriptLine ParseScriptLine(std::string_view line, int number);
// The text as one quoted word of a script.
std::string QuoteScriptWord(std::string_view text);
