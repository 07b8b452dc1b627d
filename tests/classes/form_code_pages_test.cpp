// 8-bit code pages, UTF-8 and UTF-16 as the form drivers use them.

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/code_pages.h"
#include "tests/classes/form_test_helpers.h"

namespace {

using namespace form_test;

std::string Decode(std::string_view bytes, TCodePage cp) {
  std::string out;
  DecodeCodePage(bytes, cp, out);
  return out;
}

struct DecodeRow {
  TCodePage CodePage;
  std::string Bytes;
  std::string Text;
};

TEST(FormCodePages, DecodesEachCodePagesCharacters) {
  const DecodeRow rows[] = {
      {TCodePage::Windows1252, "caf\xE9", "caf\u00E9"},
      {TCodePage::Windows1252, "\x80\x99", "\u20AC\u2122"},
      {TCodePage::Windows1252, "\x81\x9D", "\u0081\u009D"},  // undefined in 1252: the C1 control
      {TCodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\u041F\u0440\u0438\u0432\u0435\u0442"},
      {TCodePage::Windows1251, "\xA8\xB8\x98", "\u0401\u0451\u0098"},
      {TCodePage::GBK, "\xD6\xD0\xCE\xC4 ok", "\u4E2D\u6587 ok"},
      {TCodePage::GBK, "\x80", "\u20AC"},
      {TCodePage::UTF8, "\xE2\x9C\x94", "\u2714"},
  };
  for (const DecodeRow& row : rows) {
    EXPECT_EQ(Decode(row.Bytes, row.CodePage), row.Text) << HexOf(row.Bytes) << "in " << CodePageName(row.CodePage);
    std::string back;
    EXPECT_TRUE(EncodeCodePage(row.Text, row.CodePage, back, false)) << row.Text;
    EXPECT_EQ(HexOf(back), HexOf(row.Bytes));
  }
}

// Whatever the bytes, decoding and encoding again gives them back: undefined bytes and broken
// sequences become placeholders that encode to the same byte.
TEST(FormCodePages, EveryByteAndBytePairSurvivesDecodeAndEncode) {
  for (TCodePage cp : {TCodePage::Windows1252, TCodePage::Windows1251, TCodePage::GBK, TCodePage::UTF8}) {
    int failures = 0;
    for (int a = 0; a < 256 && failures < 5; ++a) {
      for (int b = -1; b < 256 && failures < 5; ++b) {
        std::string bytes(1, static_cast<char>(a));
        if (b >= 0) bytes += static_cast<char>(b);
        std::string text = Decode(bytes, cp), back;
        bool ok = EncodeCodePage(text, cp, back, true);
        if (!ok || back != bytes) {
          ++failures;
          ADD_FAILURE() << HexOf(bytes) << "in " << CodePageName(cp) << " came back as " << HexOf(back);
        }
      }
    }
  }
  // A three-byte run that UTF-8 would read as a surrogate is broken UTF-8, kept byte by byte.
  std::string bytes = "\xED\xA0\x80", back;
  EXPECT_TRUE(EncodeCodePage(Decode(bytes, TCodePage::UTF8), TCodePage::UTF8, back, true));
  EXPECT_EQ(HexOf(back), HexOf(bytes));
}

struct FitRow {
  std::string Text;
  TCodePage CodePage;
  bool Fits;
};

TEST(FormCodePages, TellsWhetherTextFitsACodePage) {
  std::string placeholder = Decode("\xFF", TCodePage::GBK);
  const FitRow rows[] = {
      {"plain", TCodePage::GBK, true},
      {"caf\u00E9 \u20AC", TCodePage::Windows1252, true},
      {"\u041F\u0440\u0438", TCodePage::Windows1252, false},
      {"\u041F\u0440\u0438", TCodePage::Windows1251, true},
      {"\u4E2D\u6587", TCodePage::GBK, true},
      {"\u4E2D\u6587", TCodePage::Windows1251, false},
      {"\U0001F600", TCodePage::UTF8, true},
      {"\u0080", TCodePage::Windows1252, false},  // 0x80 is the euro sign there
      {placeholder, TCodePage::GBK, false},
  };
  for (const FitRow& row : rows)
    EXPECT_EQ(FitsCodePage(row.Text, row.CodePage), row.Fits) << row.Text << " in " << CodePageName(row.CodePage);
}

// A name is an identifier when it starts with a letter or _ and goes on with those or digits,
// letters beyond ASCII included; the ASCII part is told byte by byte, the rest by character.
TEST(FormCodePages, IdentifiersStartWithALetterAndGoOnWithLettersAndDigits) {
  const struct {
    std::string Text;
    bool Identifier;
  } rows[] = {
      {"", false},
      {"A", true},
      {"_x1", true},
      {"Button12", true},
      {"1a", false},
      {"a-b", false},
      {"a b", false},
      {"a.b", false},
      {"Caf\xC3\xA9", true},
      {"\xC3\xA9t\xC3\xA9", true},
      {"\xC3\xA9 t", false},
      {"ab\xC3\xA9"
       "9",
       true},
      {"9\xC3\xA9", false},
      {"\xC3\xA9"
       "9_",
       true},
      {"\xC3\xA9"
       "9-",
       false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsIdentifier(row.Text), row.Identifier) << row.Text;
}

TEST(FormCodePages, Utf16KeepsPairsAndLoneSurrogates) {
  // "a", U+1F600 as a pair, a lone high surrogate, "b".
  const unsigned char units[] = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8, 'b', 0};
  std::string text;
  DecodeUtf16LE(units, 5, text);
  EXPECT_EQ(text,
            "a\U0001F600\xED\xA0\xBD"
            "b");
  TUtf16Measure m = MeasureUtf16(text);
  EXPECT_EQ(m.Units, 5u);
  EXPECT_TRUE(m.LoneSurrogate);
  std::string back;
  EXPECT_EQ(EncodeUtf16LE(text, back), 5u);
  EXPECT_EQ(HexOf(back), HexOf(std::string_view(reinterpret_cast<const char*>(units), sizeof units)));
}

TEST(FormCodePages, Utf8PlaceholdersGiveTheirBytesBack) {
  std::string text;
  DecodeUtf8("ok\xFF\xC3\xA9\xC3", text);
  std::string back;
  EncodeUtf8(text, back);
  EXPECT_EQ(HexOf(back), HexOf("ok\xFF\xC3\xA9\xC3"));
  EXPECT_EQ(CodePageFromNumber(1251), TCodePage::Windows1251);
  EXPECT_EQ(CodePageFromNumber(437), std::nullopt);
}

}  // namespace
