#include "tools/trovix/script.h"

#include <streambuf>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Where a comment starts in JSON text: a '#' at the start of a word outside JSON strings.
std::size_t JsonCommentStart(std::string_view text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '#' && (i == 0 || IsBlank(text[i - 1]))) {
      return i;
    }
  }
  return text.size();
}

}  // namespace

ScriptLine ParseScriptLine(std::string_view line, int number) {
  ScriptLine result;
  result.Number = number;
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    ScriptWord word;
    word.Column = static_cast<int>(i) + 1;
    if (line[i] == '"') {
      word.Quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          word.Text += c;
          continue;
        }
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case '"': word.Text += '"'; break;
          case '\\': word.Text += '\\'; break;
          case 'r': word.Text += '\r'; break;
          case 'n': word.Text += '\n'; break;
          default:
            throw ScriptError(
                number, static_cast<int>(i) - 1,
                std::string("unknown escape \\") + e + " in a quoted word (expected \\\", \\\\, \\r or \\n)");
        }
      }
      if (!closed) throw ScriptError(number, word.Column, "a quoted word has no closing quote");
      if (i < line.size() && !IsBlank(line[i]))
        throw ScriptError(number, static_cast<int>(i) + 1, "expected a blank after the closing quote of a word");
    } else {
      while (i < line.size() && !IsBlank(line[i])) {
        if (line[i] == '"')
          throw ScriptError(number, static_cast<int>(i) + 1, "a quote inside a word (quote the whole word)");
        word.Text += line[i++];
      }
    }
    result.Words.push_back(std::move(word));
    // Once "expect PATH =" is read, the rest of the line is JSON in its own syntax.
    if (result.Words.size() == 3 && result.Words[0].Is("expect") && result.Words[2].Is("=")) {
      std::string_view rest = line.substr(i);
      rest = rest.substr(0, JsonCommentStart(rest));
      result.Json = std::string(rest);
      return result;
    }
  }
  return result;
}

bool ScriptReader::ReadLine() {
  if (FEnded) return false;
  FText.clear();
  ++FNumber;
  std::streambuf& in = *FIn.rdbuf();
  for (;;) {
    int c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // The last line needs no line end.
      FEnded = true;
      return true;
    }
    if (c == '\n') return true;
    if (FText.size() == MaxScriptLineBytes)
      throw ScriptError(FNumber, "the line is longer than 16 MiB, the most a script line may hold");
    FText += static_cast<char>(c);
  }
}

std::optional<ScriptLine> ScriptReader::Next() {
  while (ReadLine()) {
    ScriptLine line = ParseScriptLine(FText, FNumber);
    if (!line.Words.empty()) return line;
  }
  return std::nullopt;
}

std::string QuoteScriptWord(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\r': quoted += "\\r"; break;
      case '\n': quoted += "\\n"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}
