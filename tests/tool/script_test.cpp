// The words of session scripts: blanks, quotes, escapes, comments, and what is refused.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/trovix/script.h"

namespace {

std::vector<std::string> Words(const ScriptLine& line) {
  std::vector<std::string> words;
  for (const ScriptWord& w : line.Words) words.push_back((w.Quoted ? "q:" : "") + w.Text);
  return words;
}

struct WordsCase {
  std::string Line;
  std::vector<std::string> Expected;
};

TEST(ScriptWords, SplitsQuotesAndComments) {
  const WordsCase cases[] = {
      {"add TTable", {"add", "TTable"}},
      {"  add\tTTable   Table9  ", {"add", "TTable", "Table9"}},
      {"# only a comment", {}},
      {"idle # rest of the line", {"idle"}},
      {"menu a#b", {"menu", "a#b"}},  // '#' starts a comment only at the start of a word
      {"answer input \"\"", {"answer", "input", "q:"}},
      {"answer input \"cancel\"", {"answer", "input", "q:cancel"}},
      {"answer input cancel", {"answer", "input", "cancel"}},
      {"menu \"Change Title of \\\"Table1\\\"\"", {"menu", "q:Change Title of \"Table1\""}},
      {"set A.B \"x # y\"", {"set", "A.B", "q:x # y"}},
      {"set A.B \"a\\r\\nb\\\\\"", {"set", "A.B", "q:a\r\nb\\"}},
      {"idle\r", {"idle"}},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(Words(ParseScriptLine(c.Line, 1)), c.Expected) << c.Line;
}

TEST(ScriptWords, KeepsTheJsonOfAnExpectAsWritten) {
  struct Case {
    std::string Line, Json;
  };
  const Case cases[] = {
      {"expect a.b = [1, 2]", " [1, 2]"},
      {"expect a = \"x # y\\t\" # a comment", " \"x # y\\t\" "},
      {"expect a = {\"k\":\"#\"}", " {\"k\":\"#\"}"},
  };
  for (const Case& c : cases) {
    ScriptLine line = ParseScriptLine(c.Line, 3);
    ASSERT_EQ(line.Words.size(), 3u) << c.Line;
    EXPECT_EQ(line.Json, c.Json) << c.Line;
  }
}

// The lines of a whole script, as the reader gives them: "NUMBER: words".
std::vector<std::string> ReadAll(const std::string& text) {
  std::istringstream in(text);
  ScriptReader reader(in);
  std::vector<std::string> lines;
  while (std::optional<ScriptLine> line = reader.Next()) {
    std::string shown = std::to_string(line->Number) + ":";
    for (const std::string& word : Words(*line)) shown += " " + word;
    lines.push_back(shown);
  }
  return lines;
}

TEST(ScriptReader, GivesTheLinesThatHoldACommandWithTheirNumbers) {
  struct Case {
    std::string Text;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n", {}},
      {"idle", {"1: idle"}},
      {"idle\n", {"1: idle"}},
      {"# a comment\n\n  \nwait 5\r\nidle", {"4: wait 5", "5: idle"}},
      {"a\n\nb\n\n", {"1: a", "3: b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.Text), c.Expected) << c.Text;
}

// A line is refused when it is reached, with its number: the lines before it have been given.
TEST(ScriptReader, RefusesAMalformedLineWhenItIsReached) {
  const std::pair<std::string, std::string> cases[] = {
      {"menu \"open", "no closing quote"},
      {"menu \"a\\tb\"", "unknown escape \\t"},
      {"menu \"a\"b", "blank after the closing quote"},
      {"menu a\"b\"", "quote inside a word"},
      {"save " + std::string(MaxScriptLineBytes, 'x'), "longer than 16 MiB"},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream in("idle\n\n" + text + "\nidle\n");
    ScriptReader reader(in);
    ASSERT_TRUE(reader.Next());
    try {
      reader.Next();
      ADD_FAILURE() << text.substr(0, 40);
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Line(), 3) << text.substr(0, 40);
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text.substr(0, 40) << ": " << e.what();
    }
  }
}

TEST(ScriptWords, QuotedWordsReadBackAsTheSameText) {
  for (std::string text : {"", "plain", "a \"b\" c", "back\\slash", "cr\rlf\n", "# not a comment"}) {
    ScriptLine line = ParseScriptLine("save " + QuoteScriptWord(text), 1);
    ASSERT_EQ(line.Words.size(), 2u) << text;
    EXPECT_TRUE(line.Words[1].Quoted);
    EXPECT_EQ(line.Words[1].Text, text);
  }
}

}  // namespace
