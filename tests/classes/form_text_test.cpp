// The text driver: what each spelling converts to, the conventions of written text, line ends
// and code pages, and errors with their line and column.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using namespace form_test;

// The bytes of property P's value in "object A: TA / P = <value> / end".
std::string ValueOf(const std::string& valueText, TFormConvertOptions options = {}) {
  std::string binary = FormTextToBinary("object A: TA\r\n  P = " + valueText + "\r\nend\r\n", options);
  const std::string head = Bytes("'TPF0' 02 'TA' 01 'A' 01 'P'");
  EXPECT_EQ(binary.substr(0, head.size()), head);
  return binary.substr(head.size(), binary.size() - head.size() - 2);
}

TEST(TextForm, EachValueSpellingConvertsToItsBinaryValue) {
  const struct {
    std::string Text;
    std::string Binary;
  } rows[] = {
      {"0", "02 00"},
      {"-129", "03 7F FF"},
      {"$FF", "03 FF 00"},
      {"$FFFFFFFF", "13 FF FF FF FF 00 00 00 00"},
      {"-9223372036854775808", "13 00 00 00 00 00 00 00 80"},
      {"1.5", "05 00 00 00 00 00 00 00 C0 FF 3F"},
      {"15E-1", "05 00 00 00 00 00 00 00 C0 FF 3F"},
      {"0.5s", "0F 00 00 00 3F"},
      {"15000c", "10 98 3A 00 00 00 00 00 00"},
      {"1.5C", "10 02 00 00 00 00 00 00 00"},
      {"1.5d", "11 00 00 00 00 00 00 F8 3F"},
      {"1.5f", "15 00 00 00 00 00 00 F8 3F"},
      {"-INF", "05 00 00 00 00 00 00 00 80 FF FF"},
      {"True", "09"},
      {"false", "08"},
      {"nil", "0D"},
      {"Null", "00"},
      {"clRed", "07 05 'clRed'"},
      {"Form1.Button1", "07 0D 'Form1.Button1'"},
      {"'it''s'", "06 04 'it' 27 's'"},
      {"''", "06 00"},
      {"'a' +\r\n    'b' + #67", "06 03 'abC'"},
      {"'a'#13#10'b'", "06 04 'a' 0D 0A 'b'"},
      {"#$41#66", "06 02 'AB'"},
      {"'caf\xE9'", "06 04 'caf' E9"},                             // the code page's bytes stay an 8-bit string
      {"'caf'#233", "12 04 00 00 00 'c' 00 'a' 00 'f' 00 E9 00"},  // a #n above 127 makes it wide
      {"#127", "06 01 7F"},
      {"#1055#1088", "12 02 00 00 00 1F 04 40 04"},
      {"'ok'#10004", "12 03 00 00 00 'o' 00 'k' 00 14 27"},
      {"'x'#10004", "12 02 00 00 00 'x' 00 14 27"},
      {"#55357#56832", "12 02 00 00 00 3D D8 00 DE"},  // two UTF-16 halves make one character
      {"#128512", "12 02 00 00 00 3D D8 00 DE"},
      {"[]", "0B 00"},
      {"[akLeft, akTop]", "0B 06 'akLeft' 05 'akTop' 00"},
      {"[1, $FF, 007, -3]", "0B 01 '1' 03 '255' 01 '7' 02 '-3' 00"},
      {"['a']", "0B 03 '#97' 00"},
      {"()", "01 00"},
      {"(\r\n    1\r\n    'a')", "01 02 01 06 01 'a' 00"},
      {"(\r\n    1\r\n  )", "01 02 01 00"},
      {"((1) ())", "01 01 02 01 00 01 00 00"},
      {"{}", "0A 00 00 00 00"},
      {"{0A0b\r\n    0C}", "0A 03 00 00 00 0A 0B 0C"},
      {"<>", "0E 00"},
      {"<\r\n    item\r\n    end>", "0E 01 00 00"},
      {"<\r\n    item [2]\r\n      X = 1\r\n    end\r\n    item\r\n    end>", "0E 02 02 01 01 'X' 02 01 00 01 00 00"},
  };
  for (const auto& row : rows) {
    try {
      EXPECT_EQ(HexOf(ValueOf(row.Text)), HexOf(Bytes(row.Binary))) << row.Text;
    } catch (const std::exception& e) {
      ADD_FAILURE() << row.Text << ": " << e.what();
    }
  }
}

TEST(TextForm, ObjectHeadersGiveTheirPrefixes) {
  const struct {
    std::string Header;
    std::string Binary;
  } rows[] = {
      {"object A: TA", "02 'TA' 01 'A'"},
      {"OBJECT A : TA", "02 'TA' 01 'A'"},
      {"inherited A: TA", "F1 02 'TA' 01 'A'"},
      {"inline A: TA", "F4 02 'TA' 01 'A'"},
      {"object TA", "02 'TA' 00"},
      {"object A: TA [2]", "F2 02 02 02 'TA' 01 'A'"},
      {"object A: TA[300]", "F2 03 2C 01 02 'TA' 01 'A'"},
      {"inherited A: TA [0]", "F3 02 00 02 'TA' 01 'A'"},
  };
  for (const auto& row : rows) {
    std::string binary = FormTextToBinary(row.Header + "\r\nend\r\n");
    EXPECT_EQ(HexOf(binary), HexOf(Bytes("'TPF0' " + row.Binary + " 00 00"))) << row.Header;
  }
}

TEST(TextForm, LineEndsByteOrderMarkAndFinalNewlineDoNotMatter) {
  const std::string lf = "object Form1: TForm1\n  Caption = 'caf\xE9'\n  object B: TB\n  end\nend\n";
  const std::string expected = FormTextToBinary(lf);
  EXPECT_NE(expected.find(Bytes("06 04 'caf' E9")), std::string::npos);
  const std::size_t e9 = lf.find('\xE9');
  auto replaced = [&](std::string_view newline) {
    std::string s;
    for (char c : lf) c == '\n' ? s.append(newline) : s.append(1, c);
    return s;
  };
  const struct {
    std::string Name;
    std::string Text;
  } variants[] = {
      {"CR LF", replaced("\r\n")},
      {"lone CR", replaced("\r")},
      {"no final newline", lf.substr(0, lf.size() - 1)},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + lf.substr(0, e9) + "\xC3\xA9" + lf.substr(e9 + 1)},
      {"blanks and tabs", "object Form1 :TForm1\n\tCaption='caf\xE9'  \n\n  object B: TB end end"},
  };
  for (const auto& v : variants) EXPECT_EQ(HexOf(FormTextToBinary(v.Text)), HexOf(expected)) << v.Name;
}

// Messages about what was read from a text form's binary form name the lines of its objects and
// properties: every kind of line end counts, a line end inside a value too, and a byte order mark
// does not.
TEST(TextForm, ObjectLinesCountEveryKindOfLineEnd) {
  const std::string text =
      "object A: TA\n  P = 1\r\n  Q = (\r    'x'\r\n    'y')\n  object B: TB\r\n    R = 2\n  end\nend";
  const std::vector<std::vector<std::size_t>> expected = {{1, 2, 3}, {6, 7}};
  EXPECT_EQ(TextObjectLines(text), expected);
  EXPECT_EQ(TextObjectLines("\xEF\xBB\xBF" + text), expected);
  EXPECT_TRUE(TextObjectLines(text + " end").empty());
}

// A list's items are counted ahead of reading them, by the characters that shape them alone:
// strings joined across lines, pieces and doubled quotes, brackets inside strings, nested lists,
// sets, binary data, collections and numbers with signed exponents each count once.
TEST(TextForm, ListItemsAreCountedAheadAsTheReaderReadsThem) {
  const char* lists[] = {
      "()",
      "('a' 'b'\r\n  'c')",
      "('it''s' 'x'#13#10'y' #$41'z')",
      "('one' +\r\n  'two' + 'three'\r\n  'four'+'five')",
      "('(' ')' '[' '<' '>' '}')",
      "(1 -2 1.5e+3 $FF 1.5e-3 2.5s clRed Form1.Button1 True nil)",
      "((1 2) (('a') ()) [akLeft, akTop] {0A 0B\r\n 0C} [])",
      "(<\r\n  item\r\n    Caption = 'a>b'\r\n    Items = (\r\n      1)\r\n  end> <>)",
  };
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    const std::string text = std::string("object A: TA\r\n  L = ") + list + "\r\nend\r\n";
    TextFormReader r(text);
    r.ReadSignature();
    r.ReadObjectBegin();
    r.ReadPropName();
    ASSERT_EQ(r.NextValue(), vaList);
    const std::size_t counted = r.CountListItems(kMaxValueItems), limited = r.CountListItems(1);
    std::size_t read = 0;
    for (r.ReadListBegin(); !r.EndOfList(); ++read) r.SkipValue();
    EXPECT_EQ(counted, read);
    EXPECT_EQ(limited, std::min<std::size_t>(read, 2)) << "counts up to one beyond the limit";
  }
  // Damaged lists are counted as far as they go, and never for ever.
  for (const char* damaged : {"('a", "(1 2", "('a' + )", "(] 1)", "((1 2)", "('a\r\n'b')"}) {
    SCOPED_TRACE(damaged);
    const std::string text = std::string("object A: TA\r\n  L = ") + damaged;
    TextFormReader r(text);
    r.ReadSignature();
    r.ReadObjectBegin();
    r.ReadPropName();
    EXPECT_LE(r.CountListItems(kMaxValueItems), 2u);
  }
}

TEST(TextForm, CodePageDecidesHowTypedCharactersAreRead) {
  const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const std::string privetUtf8 = "\u041F\u0440\u0438\u0432\u0435\u0442";
  const std::string privetText = "#1055#1088#1080#1074#1077#1090";
  TFormConvertOptions cyrillic{TCodePage::Windows1251};

  EXPECT_EQ(HexOf(ValueOf("'" + privet1251 + "'", cyrillic)), HexOf("\x06\x06" + privet1251));
  EXPECT_EQ(HexOf(ValueOf(privetText, cyrillic)), HexOf(Bytes("12 06 00 00 00 1F 04 40 04 38 04 32 04 35 04 42 04")));
  // An 8-bit string goes back to text as its bytes, so that it reads back 8-bit.
  const std::string text = "object A: TA\r\n  P = '" + privet1251 + "'\r\nend\r\n";
  EXPECT_EQ(FormBinaryToText(FormTextToBinary(text, cyrillic), cyrillic), text);

  // With a byte order mark the typed characters are UTF-8, whatever the code page.
  std::string bom = "\xEF\xBB\xBFobject A: TA\r\n  P = '" + privetUtf8 + "'\r\nend\r\n";
  EXPECT_NE(FormTextToBinary(bom, cyrillic).find("\x06\x06" + privet1251), std::string::npos);
  EXPECT_NE(FormTextToBinary(bom).find(Bytes("12 06 00 00 00 1F 04")), std::string::npos);

  TFormConvertOptions chinese{TCodePage::GBK};
  EXPECT_EQ(HexOf(ValueOf("'\xD6\xD0\xCE\xC4'", chinese)), HexOf(Bytes("06 04 D6 D0 CE C4")));
  EXPECT_EQ(HexOf(ValueOf("#20013#25991", chinese)), HexOf(Bytes("12 02 00 00 00 2D 4E 87 65")));
}

TEST(TextForm, KeywordsMayBePropertyNames) {
  TFormObject o = ReadFormFile(
      "object A: TA\r\n  Object = 1\r\n  End = 2\r\n  Inline = True\r\n  Item = 3\r\n  Font . Name = 'x'\r\nend");
  ASSERT_EQ(o.Properties.size(), 5u);
  const char* names[] = {"Object", "End", "Inline", "Item", "Font.Name"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(o.Properties[i].Name, names[i]);
}

TEST(TextForm, WritesTheConventionalSpellingOfEveryKind) {
  TFormObject form = Obj("TForm1", "Form1");
  auto add = [&](const char* name, TFormValue v) { form.Properties.push_back({name, std::move(v)}); };
  std::string bytes40;
  for (int i = 0; i < 40; ++i) bytes40.push_back(static_cast<char>(i));
  add("Caption", TFormValue::FromString("It's"));
  add("Hint", TFormValue::FromString(std::string(100, 'a')));
  add("Lines.Strings", TFormValue::FromList({TFormValue::FromString("one"), TFormValue::FromString(""),
                                             TFormValue::FromString("caf\u00E9 \u4E2D", vaWString),
                                             TFormValue::FromString("na\u00EFve"), TFormValue::FromString("two\r\n")}));
  add("Tag", TFormValue::FromInteger(2147483648LL));
  add("Scale", TFormValue::FromExtended(1.5L));
  add("Opacity", TFormValue::FromSingle(0.1f));
  add("Price", TFormValue::FromCurrency(15000));
  add("Created", TFormValue::FromDate(45292.5));
  add("Ratio", TFormValue::FromDouble(0.1));
  add("Anchors", TFormValue::FromSet({"akLeft", "akTop"}));
  add("Empty", TFormValue::FromSet({}));
  add("Color", TFormValue::FromIdent("clRed"));
  add("Visible", TFormValue::FromBoolean(true));
  add("Data", TFormValue::FromNil());
  add("Icon.Data", TFormValue::FromBinary(bytes40));
  add("Small", TFormValue::FromBinary("\x0A\x0B\x0C"));
  TFormCollectionItem first{1, vaNull, {{"Width", TFormValue::FromInteger(50)}}};
  TFormCollectionItem second{
      std::nullopt, vaNull, {{"Text", TFormValue::FromString("x")}, {"Width", TFormValue::FromInteger(20)}}};
  add("Panels", TFormValue::FromCollection({first, second}));
  TFormObject button = Obj("TButton", "Button1");
  button.Flags.Include(ffInherited);
  button.ChildPos = 2;
  button.Properties.push_back({"Left", TFormValue::FromInteger(8)});
  TFormObject frame = Obj("TFrame2", "Frame2");
  frame.Flags.Include(ffInline);
  frame.Children.push_back(Obj("TMenuItem", ""));
  form.Children = {button, frame};

  const std::string expected =
      "object Form1: TForm1\r\n"
      "  Caption = 'It'#39's'\r\n"
      "  Hint = \r\n"
      "    '" +
      std::string(64, 'a') +
      "' +\r\n"
      "    '" +
      std::string(36, 'a') +
      "'\r\n"
      "  Lines.Strings = (\r\n"
      "    'one'\r\n"
      "    ''\r\n"
      "    'caf'#233' '#20013\r\n"
      "    'na\xEFve'\r\n"
      "    'two'#13#10)\r\n"
      "  Tag = 2147483648\r\n"
      "  Scale = 1.500000000000000000\r\n"
      "  Opacity = 0.100000001490116s\r\n"
      "  Price = 15000c\r\n"
      "  Created = 45292.5d\r\n"
      "  Ratio = 0.100000000000000000f\r\n"
      "  Anchors = [akLeft, akTop]\r\n"
      "  Empty = []\r\n"
      "  Color = clRed\r\n"
      "  Visible = True\r\n"
      "  Data = nil\r\n"
      "  Icon.Data = {\r\n"
      "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
      "    2021222324252627}\r\n"
      "  Small = {0A0B0C}\r\n"
      "  Panels = <\r\n"
      "    item [1]\r\n"
      "      Width = 50\r\n"
      "    end\r\n"
      "    item\r\n"
      "      Text = 'x'\r\n"
      "      Width = 20\r\n"
      "    end>\r\n"
      "  inherited Button1: TButton [2]\r\n"
      "    Left = 8\r\n"
      "  end\r\n"
      "  inline Frame2: TFrame2\r\n"
      "    object TMenuItem\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n";
  std::string text = FormObjectToText(form);
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(ReadFormFile(text) == form);
}

TEST(TextForm, LongStringsSplitEverySixtyFourCharacters) {
  std::string s;
  for (int i = 0; i < 140; ++i) s.push_back(static_cast<char>('a' + i % 26));
  s[70] = '\'';
  TFormObject form = Obj("TForm1", "Form1");
  form.Properties.push_back({"Lines", TFormValue::FromList({TFormValue::FromString(s)})});
  // A character written as #n counts as one; a long item of a list starts on a line of its own.
  const std::string expected =
      "object Form1: TForm1\r\n"
      "  Lines = (\r\n"
      "    \r\n"
      "      '" +
      s.substr(0, 64) +
      "' +\r\n"
      "      '" +
      s.substr(64, 6) + "'#39'" + s.substr(71, 57) +
      "' +\r\n"
      "      '" +
      s.substr(128) +
      "')\r\n"
      "end\r\n";
  EXPECT_EQ(FormObjectToText(form), expected);
}

// Text read back gives the same bits, whatever digits a number needed.
TEST(TextForm, NumbersSurviveTheTextExactly) {
  const TFormValue rows[] = {
      TFormValue::FromExtended(1.0L / 3.0L),
      TFormValue::FromExtended(1e-20L),
      TFormValue::FromExtended(-0.0L),
      TFormValue::FromExtended(12345678901234567890.0L),
      TFormValue::FromDouble(0.1 + 0.2),
      TFormValue::FromDouble(5e-324),
      TFormValue::FromDouble(1e300),
      TFormValue::FromSingle(1.0f / 3.0f),
      TFormValue::FromSingle(3.4e38f),
      TFormValue::FromDate(45292.123456789012),
      TFormValue::FromCurrency(std::numeric_limits<std::int64_t>::min()),
      TFormValue::FromInteger(std::numeric_limits<std::int64_t>::max()),
      TFormValue::FromExtended(std::numeric_limits<long double>::denorm_min()),
  };
  for (const TFormValue& v : rows) {
    TFormObject form = Obj("TA", "A");
    form.Properties.push_back({"P", v});
    std::string text = FormObjectToText(form);
    TFormObject back = ReadFormFile(text);
    EXPECT_TRUE(back == form) << text;
  }
  TFormObject form = Obj("TA", "A");
  form.Properties.push_back({"P", TFormValue::FromExtended(1e-20L)});
  EXPECT_EQ(FormObjectToText(form), "object A: TA\r\n  P = 1E-20\r\nend\r\n");
}

// Names are written as they are, so a stream whose names the text could not read back as the
// same names is refused; identifiers that the text reads as values are spelled as those values.
TEST(TextForm, WritesOnlyNamesThatReadBackTheSame) {
  const struct {
    std::string Stream;
    std::string Result;
  } rows[] = {
      {"06 'TForm1' 00 03 'a b' 02 01 00 00", "error at byte offset 12"},
      {"06 'TForm1' 00 03 '1ab' 02 01 00 00", "error at byte offset 12"},
      {"03 'T.A' 00 00 00", "object T.A"},
      {"02 'TA' 00 01 'P' 07 04 'true' 00 00", "P = True"},
      {"02 'TA' 00 01 'P' 07 04 'x.y1' 00 00", "P = x.y1"},
      {"02 'TA' 00 01 'P' 0B 03 '#97' 02 '-5' 00 00 00", "P = [#97, -5]"},
      {"02 'TA' 00 01 'P' 0B 03 '007' 00 00 00", "error at byte offset 10"},
      {"02 'TA' 00 01 'P' 0B 08 '#1114112' 00 00 00", "error at byte offset 10"},
  };
  for (const auto& row : rows) {
    std::string result;
    try {
      result = FormBinaryToText(Bytes("'TPF0' " + row.Stream));
    } catch (const EReadError& e) {
      std::string m = e.Message();
      result = "error" + m.substr(m.find(" at byte offset"));
    }
    EXPECT_NE(result.find(row.Result), std::string::npos) << row.Stream << "\n got: " << result;
  }
}

TEST(TextForm, MalformedTextThrowsReadErrorsWithLineAndColumn) {
  const struct {
    std::string Text;
    std::string Message;
  } rows[] = {
      {"", "expected 'object', 'inherited' or 'inline' at line 1, column 1 (end of text)"},
      {"object : TA\nend", "expected an object name or class name at line 1, column 8"},
      {"object A: TA [x]\nend", "expected a child position at line 1, column 15"},
      {"object A: TA\n  Caption = 'abc\nend",
       "expected a closing quote before the end of the line at line 2, column 17"},
      {"object A: TA\n  L = (1 2\nend", "expected ')' to end the list at line 3, column 4 (end of text)"},
      {"object A: TA\n  X = 99999999999999999999\nend", "expected an integer within 64 bits at line 2, column 7"},
      {"object A: TA\n  X = 1.5.5\nend", "expected a number at line 2, column 7"},
      {"object A: TA\n  B = {0A0}\nend",
       "expected an even number of hexadecimal digits before '}' at line 2, column 11"},
      {"object A: TA\n  B = {0G}\nend", "expected a hexadecimal digit or '}' at line 2, column 9"},
      {"object A: TA\r  X = #\rend", "expected a character code after '#' at line 2, column 8"},
      {"object A: TA\n  X = #1114112\nend", "expected a character code of at most 1114111 at line 2, column 8"},
      {"object A: TA\n  X = 1\n", "expected a property, a child object or 'end' at line 3, column 1 (end of text)"},
      {"object A: TA\n  X = 'a' +\nend", "expected a string after '+' at line 3, column 1"},
      {"object A: TA\n  X = )\nend", "expected a property value at line 2, column 7"},
      {"object A: TA\n  X 1\nend", "'=' expected after the property name that starts line 2 at line 2, column 5"},
      // A hex block that lost its property name: its first line reads as a name.
      {"object A: TA\n  object I: TImage\n    Align = alClient\n"
       "      F6000000424DF600000000000000760000002800000010000000100000000100\n"
       "      0400000000008000000000000000000000000000000000000000000000000000\n  end\nend",
       "'=' expected after the property name that starts line 4 at line 5, column 7"},
      {"object A: TA\n  C = <\n    X = 1\n  >\nend", "expected 'item' or '>' at line 3, column 5"},
      {"object A: TA\n  S = [a b]\nend", "expected ',' or ']' at line 2, column 10"},
      {"object A: TA\n  " + std::string(256, 'n') + " = 1\nend",
       "expected a property name of at most 255 bytes at line 2, column 3"},
      {"object A: TA\n  X = " + std::string(300, '('), "expected nesting of at most 256 levels at line 2, column 262"},
  };
  for (const auto& row : rows) {
    std::string message = "no error";
    try {
      FormTextToBinary(row.Text);
    } catch (const EReadError& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(row.Message), std::string::npos)
        << "text: " << row.Text.substr(0, 60) << "\n got: " << message << "\n want: " << row.Message;
  }
}

TEST(TextForm, EitherFormatReadsIntoTheSameTree) {
  const std::string text = "inherited Form1: TForm1\r\n  Tag = 7\r\n  object B: TB [1]\r\n  end\r\nend\r\n";
  const std::string binary = FormTextToBinary(text);
  EXPECT_EQ(DetectFormFormat(text), TFormFormat::Text);
  EXPECT_EQ(DetectFormFormat(binary), TFormFormat::Binary);
  EXPECT_TRUE(ReadFormFile(text) == ReadFormFile(binary));
  EXPECT_EQ(FormBinaryToText(binary), text);
}

// A writer with a drain hands the text over in pieces as it grows and keeps no more than about a
// piece; put together they are the text a writer without one makes.
TEST(TextForm, AWriterWithADrainHandsOverTheSameTextInPieces) {
  TFormObject root;
  root.ClassName = "TForm1";
  root.Name = "Form1";
  std::vector<TFormValue> lines;
  for (int i = 0; i < 60000; ++i)
    lines.push_back(TFormValue::FromString("The quick brown fox jumps, line " + std::to_string(i)));
  root.Properties.push_back({"Lines.Strings", TFormValue::FromList(std::move(lines))});
  const std::string whole = FormObjectToText(root);
  ASSERT_GT(whole.size(), std::size_t{2} << 20);

  std::string buffer, drained;
  std::size_t pieces = 0, largest = 0;
  {
    TextFormWriter writer(buffer, TCodePage::Windows1252, [&](std::string_view piece) {
      ++pieces;
      largest = std::max(largest, piece.size());
      drained += piece;
    });
    WriteFormObject(writer, root);
  }
  EXPECT_EQ(drained, whole);
  EXPECT_GE(pieces, 3u);
  EXPECT_LT(largest, std::size_t{2} << 20);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
