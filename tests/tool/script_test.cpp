// The words of session scripts: blanks, quotes, escapes, comments, and what is refused.

#include <gtest/gtest.h>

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

TEST(ScriptWords, RefusesMalformedWordsWithTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"menu \"open", "no closing quote"},
      {"menu \"a\\tb\"", "unknown escape \\t"},
      {"menu \"a\"b", "blank after the closing quote"},
      {"menu a\"b\"", "quote inside a word"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseScript("idle\n\n" + text + "\n");
      ADD_FAILURE() << text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Line(), 3) << text;
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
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
