// The session-script reader on arbitrary text. It gives lines, and may then refuse with a
// ScriptError that names a later line of the text. The lines it gives say exactly what was
// written: each, written out again with its words quoted as they were, parses to the same words
// and JSON.

#include <optional>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/trovix/script.h"

namespace {

// A line that parses to these words: bare words as they are, quoted ones escaped, the JSON of an
// expect line right after its "=".
std::string WriteLine(const ScriptLine& line) {
  std::string out;
  for (const ScriptWord& word : line.Words) {
    if (!out.empty()) out += ' ';
    if (!word.Quoted) {
      out += word.Text;
      continue;
    }
    out += '"';
    for (char c : word.Text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
      }
    }
    out += '"';
  }
  out += line.Json;
  return out;
}

bool SameLine(const ScriptLine& a, const ScriptLine& b) {
  if (a.Number != b.Number || a.Json != b.Json || a.Words.size() != b.Words.size()) return false;
  for (std::size_t i = 0; i < a.Words.size(); ++i)
    if (a.Words[i].Text != b.Words[i].Text || a.Words[i].Quoted != b.Words[i].Quoted) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = FuzzBytes(data, size);
  std::size_t lineCount = 1;
  for (char c : text) lineCount += c == '\n';
  try {
    std::istringstream in{std::string(text)};
    ScriptReader reader(in);
    int previous = 0;
    for (;;) {
      std::optional<ScriptLine> next;
      try {
        next = reader.Next();
      } catch (const ScriptError& e) {
        FuzzCheck(e.Line() > previous && static_cast<std::size_t>(e.Line()) <= lineCount,
                  "a script error names a line of the text after those given");
        return 0;
      }
      if (!next) break;
      const ScriptLine& line = *next;
      FuzzCheck(line.Number > previous && static_cast<std::size_t>(line.Number) <= lineCount,
                "lines keep their numbers, in order");
      previous = line.Number;
      FuzzCheck(!line.Words.empty(), "a line given holds a command");
      for (const ScriptWord& word : line.Words)
        FuzzCheck(word.Quoted || (!word.Text.empty() && word.Text.front() != '#' &&
                                  word.Text.find_first_of(" \t\r\f\v\n\"") == std::string::npos),
                  "a bare word is non-empty, has no blank or quote and starts no comment");
      ScriptLine again;
      try {
        again = ParseScriptLine(WriteLine(line), line.Number);
      } catch (const ScriptError& e) {
        FuzzUnexpected("ParseScriptLine of a line written from parsed words", e.what());
      }
      FuzzCheck(SameLine(again, line), "a parsed line written out again parses to the same words");
    }
  } catch (const std::exception& e) {
    FuzzUnexpected("the script reader", e.what());
  }
  return 0;
}
