// Inputs the fuzz targets found, each with what it must give now: a clear refusal, or the value
// kept whole. The bytes are the fuzzers' inputs cut down to what still shows the fault.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"

namespace {

using namespace std::string_literals;

std::string ReadErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EReadError& e) {
    return e.Message();
  }
  return "(no error)";
}

struct UnspellableCase {
  const char* Label;
  std::string Stream;
  const char* Offset;  // where the error points: the object, property, value or set
};

// A binary stream may hold names and identifiers that the text form cannot spell; converting
// such a stream to text wrote text that read back as something else, or not at all. The tree
// reader still takes them, byte for byte.
TEST(FuzzRegressionsTest, NamesTheTextFormCannotSpellAreRefusedWhenConvertingToText) {
  const UnspellableCase cases[] = {
      {"object name", "TPF0\x06TLabel\x06Label[\x00\x00"s, "byte offset 4"},
      {"class name",
       "TPF0\x03T A\x01"
       "A\x00\x00"s,
       "byte offset 4"},
      {"property name",
       "TPF0\x02TA\x01"
       "A\x03L\x20R\x02\x01\x00\x00"s,
       "byte offset 9"},
      {"dotted property name ending in a dot",
       "TPF0\x02TA\x01"
       "A\x05"
       "Font.\x02\x01\x00\x00"s,
       "byte offset 9"},
      {"dotted property name starting with a dot",
       "TPF0\x02TA\x01"
       "A\x05"
       ".Font\x02\x01\x00\x00"s,
       "byte offset 9"},
      {"dotted property name with an empty part",
       "TPF0\x02TA\x01"
       "A\x0A"
       "Font..Name\x02\x01\x00\x00"s,
       "byte offset 9"},
      {"dotted property name with a part starting with a digit",
       "TPF0\x02TA\x01"
       "A\x06"
       "Font.1\x02\x01\x00\x00"s,
       "byte offset 9"},
      {"identifier value",
       "TPF0\x02TA\x01"
       "A\x01L\x07\x02"
       "a(\x00\x00"s,
       "byte offset 11"},
      {"set element",
       "TPF0\x02TA\x01"
       "A\x01S\x0B\x02"
       "f,\x00\x00\x00"s,
       "byte offset 11"},
  };
  for (const UnspellableCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_NO_THROW(ReadFormObject(c.Stream));
    std::string error = ReadErrorOf([&] { FormBinaryToText(c.Stream); });
    EXPECT_NE(error.find("a name that the text form can spell"), std::string::npos) << error;
    EXPECT_NE(error.find(c.Offset), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFormObject(cases[0].Stream).Name, "Label[");
}

TEST(FuzzRegressionsTest, DottedNamesAndKeywordsStillConvertToText) {
  const std::string stream =
      "TPF0\x02TA\x03"
      "end\x09"
      "Font.Name\x07\x0A"
      "Form1.Btn1\x03"
      "Set\x0B\x03"
      "end\x00\x00\x00"s;
  EXPECT_EQ(FormBinaryToText(stream), "object end: TA\r\n  Font.Name = Form1.Btn1\r\n  Set = [end]\r\nend\r\n");
  EXPECT_EQ(FormTextToBinary(FormBinaryToText(stream)), stream);
}

// Null in a list was written as the byte that ends the list, so the rest of the list was read
// as properties of the object, and the stream made no sense.
TEST(FuzzRegressionsTest, NullInAListIsRefusedWithItsPlace) {
  const struct {
    const char* Text;
    const char* Where;
  } cases[] = {
      {"object A: TA\r\n  L = (\r\n    Null  'x')\r\nend\r\n", "line 3, column 5"},
      {"object A: TA\r\n  L = (1 (null))\r\nend\r\n", "line 2, column 11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string error = ReadErrorOf([&] { FormTextToBinary(c.Text); });
    EXPECT_NE(error.find("a list item other than Null"), std::string::npos) << error;
    EXPECT_NE(error.find(c.Where), std::string::npos) << error;
  }
  // Null stays a value of its own.
  EXPECT_EQ(FormBinaryToText(FormTextToBinary("object A: TA\r\n  V = Null\r\nend\r\n")),
            "object A: TA\r\n  V = Null\r\nend\r\n");
}

// A keyword was kept from the last symbol when the text ended, so a file cut short after an
// "end" (or a class named end) closed every object still open and read as complete.
TEST(FuzzRegressionsTest, TextCutShortAfterEndIsRefused) {
  const struct {
    const char* Text;
    const char* Where;
  } cases[] = {
      {"object b: end", "line 1, column 14"},
      {"object a: T\n  object b: end", "line 2, column 16"},
      {"object a: T\r\n  object b: U\r\n  end", "line 3, column 6"},
      {"inherited G object v object btnHelp:T end\nobject btnHelp:end", "line 2, column 19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string error = ReadErrorOf([&] { FormTextToBinary(c.Text); });
    EXPECT_NE(error.find("a property, a child object or 'end'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.Where), std::string::npos) << error;
    EXPECT_NE(error.find("(end of text)"), std::string::npos) << error;
  }
  EXPECT_EQ(FormBinaryToText(FormTextToBinary("object b: end\nend")), "object b: end\r\nend\r\n");
}

// A class name of 240 bytes or more was written without a prefix, so its length byte read back
// as one (0xF0 and up) and the object as something else.
TEST(FuzzRegressionsTest, LongClassNamesSurviveTheRoundTrip) {
  for (std::size_t length : {239u, 240u, 255u}) {
    SCOPED_TRACE(length);
    TFormObject root;
    root.ClassName = std::string(length, 'x');
    root.ClassName[0] = 'T';
    root.Name = "Obj";
    std::string bytes = WriteFormObject(root);
    EXPECT_EQ(ReadFormObject(bytes), root);
    EXPECT_EQ(bytes.size(), 4 + (length >= 240 ? 1 : 0) + 1 + length + 4 + 2);
    std::string text = "object Obj: " + root.ClassName + "\r\nend\r\n";
    EXPECT_EQ(FormBinaryToText(bytes), text);
    EXPECT_EQ(FormTextToBinary(text), bytes);
  }
  // The stream the fuzzer made: an empty prefix, then a class name of 241 bytes.
  std::string stream = "TPF0\xF0\xF1"s + "\x0BTWe" + std::string(238, '\0') + "\x00\x00\x00"s;
  TFormObject tree = ReadFormObject(stream);
  ASSERT_EQ(tree.ClassName.size(), 241u);
  EXPECT_EQ(ReadFormObject(WriteFormObject(tree)), tree);
}

// A list one item longer than a value may hold: the tree reader refused it and the converters,
// which copy value by value, took it, so a file converted that could not be opened. Each refuses
// it now, at the same place.
TEST(FuzzRegressionsTest, AListPastTheItemLimitIsRefusedByTheReaderAndTheConverters) {
  const std::string stream =
      "TPF0\x06TForm1\x05"
      "Form1\x04Tags\x01"s +
      std::string(kMaxValueItems + 1, '\x08') + std::string(3, '\0');
  const std::string error = ReadErrorOf([&] { ReadFormObject(stream); });
  EXPECT_NE(error.find("at most 1048576 items"), std::string::npos) << error;
  EXPECT_NE(error.find("byte offset " + std::to_string(23 + kMaxValueItems)), std::string::npos) << error;
  EXPECT_EQ(ReadErrorOf([&] { FormBinaryToText(stream); }), error);
  EXPECT_EQ(ReadErrorOf([&] { FormBinaryToBinary(stream); }), error);
}

}  // namespace
