// The form filer against an independent one: the converter that the test build makes of the
// Free Pascal classes unit (form_converter.pas). The round-trip tests compare our reader with our
// own writer, so a fault both share passes them; here the other reader judges our binary.
//
// A text file converts faithfully when the other converter's text of our binary equals its text
// of its own binary, and our text of our binary reads back to the same binary; a binary file when
// binary to binary gives the same bytes. Without the converter these tests skip, and fail under
// CI=true.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "tests/corpus_files.h"

namespace {

namespace fs = std::filesystem;

class FormDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::path(::testing::TempDir()) / ("trovix-differential-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  static bool HaveConverter() {
    const std::string converter = TROVIX_FORM_CONVERTER;
    return !converter.empty() && fs::exists(converter);
  }

  // The other converter's output for `in`, or its error as "error: ...".
  std::string Theirs(const char* mode, const std::string& in) {
    const fs::path input = Dir / "in", output = Dir / "out", errors = Dir / "err";
    std::ofstream(input, std::ios::binary) << in;
    fs::remove(output);
    const std::string command = std::string("'") + TROVIX_FORM_CONVERTER + "' " + mode + " '" + input.string() + "' '" +
                                output.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream result(status == 0 ? output : errors, std::ios::binary);
    std::ostringstream bytes;
    bytes << result.rdbuf();
    return (status == 0 ? "" : "error: ") + bytes.str();
  }
  std::string TheirText(const std::string& binary) { return Theirs("totext", binary); }

  // Whether text converts faithfully; what differs when not.
  std::string Disagreement(const std::string& text, TCodePage codePage) {
    TFormConvertOptions options{codePage};
    std::string ours;
    try {
      ours = FormTextToBinary(text, options);
    } catch (const Exception& e) {
      return "ours fails: " + e.Message();
    }
    const std::string theirs = Theirs("tobinary", text);
    if (theirs.rfind("error: ", 0) == 0) return "theirs fails: " + theirs;
    const std::string ourText = TheirText(ours), theirText = TheirText(theirs);
    if (ourText != theirText) return "their text of our binary:\n" + ourText + "\nof theirs:\n" + theirText;
    if (FormTextToBinary(FormBinaryToText(ours, options), options) != ours) return "our text reads back otherwise";
    return "";
  }

  fs::path Dir;
};

#define TROVIX_REQUIRE_CONVERTER()                                                                 \
  if (!HaveConverter()) {                                                                          \
    if (corpus::Required()) FAIL() << "no Free Pascal converter was built (CI=true needs it)";     \
    GTEST_SKIP() << "no Free Pascal converter (install fp-compiler and fp-units-rtl, then build)"; \
  }

TEST_F(FormDifferentialTest, EveryCorpusFileConvertsAsTheOtherConverterReadsIt) {
  TROVIX_REQUIRE_CONVERTER();
  TROVIX_CORPUS_FILES(files);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const TCodePage codePage = file.extension() == ".lfm" ? TCodePage::UTF8 : TCodePage::Windows1252;
    if (DetectFormFormat(bytes.str()) == TFormFormat::Binary) {
      EXPECT_TRUE(FormBinaryToBinary(bytes.str(), {codePage}) == bytes.str()) << "binary to binary differs";
      // The other converter reads the stream without a resource header in front.
      const std::string copy = FormBinaryToBinary(bytes.str(), {codePage});
      EXPECT_EQ(TheirText(copy.substr(copy.find("TPF0"))).rfind("error: ", 0), std::string::npos);
    } else {
      EXPECT_EQ(Disagreement(bytes.str(), codePage), "");
    }
  }
  corpus::Report(files.size());
}

// Forms made for the purpose, one kind of value or object each.
TEST_F(FormDifferentialTest, GeneratedFormsConvertAsTheOtherConverterReadsThem) {
  TROVIX_REQUIRE_CONVERTER();
  const char* const values[] = {
      "0",
      "-1",
      "127",
      "128",
      "-129",
      "32767",
      "32768",
      "2147483647",
      "2147483648",
      "-9223372036854775808",
      "$FF",
      "1.5",
      "-0.25",
      "1E300",
      "True",
      "False",
      "nil",
      "clRed",
      "Form1.Button1",
      "''",
      "'it''s'",
      "'a'#13#10'b'",
      "'caf\xE9'",
      "'caf'#233",
      "#8482",
      "'x'#10004",
      "#1055#1088",
      "'a' + 'b'",
      "(1 'two' (3) [] <>)",
      "[akLeft, akTop]",
      "[]",

      "{00FF10}",
      "<\r\n    item\r\n      Width = 5\r\n    end\r\n    item\r\n      Text = 'x'\r\n    end>"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Disagreement(std::string("object A: TA\r\n  P = ") + value + "\r\nend\r\n", TCodePage::Windows1252), "");
  }
  const std::string longString = "'" + std::string(300, 'x') + "'";
  EXPECT_EQ(Disagreement("object A: TA\r\n  P = " + longString + "\r\nend\r\n", TCodePage::Windows1252), "");
  EXPECT_EQ(
      Disagreement("object Form1: TForm1\r\n  object B: TButton\r\n    Left = 8\r\n  end\r\n  inline F: TFrame1\r\n"
                   "  end\r\n  inherited C: TLabel [2]\r\n  end\r\n  object TMenuItem\r\n  end\r\nend\r\n",
                   TCodePage::Windows1252),
      "");
  EXPECT_EQ(Disagreement("object Form1: TForm1\n  Caption = 'A\xE2\x89\xA0"
                         "a'\nend\n",
                         TCodePage::UTF8),
            "");
}

// Where the other converter is wrong, we keep ours: it reads the float suffixes s, c and d as
// plain floats (our single, currency and date are its extended), silently drops text after the
// root's end, which we refuse, and takes no numbers in a set, which ours reads.
TEST_F(FormDifferentialTest, WhereTheOtherConverterIsWrongOursStands) {
  TROVIX_REQUIRE_CONVERTER();
  for (const char* value : {"0.5s", "15000c", "45292.5d"}) {
    SCOPED_TRACE(value);
    const std::string text = std::string("object A: TA\r\n  P = ") + value + "\r\nend\r\n";
    EXPECT_NE(TheirText(Theirs("tobinary", text)), TheirText(FormTextToBinary(text)));
    EXPECT_EQ(FormTextToBinary(FormBinaryToText(FormTextToBinary(text))), FormTextToBinary(text));
  }
  const std::string trailing = "object A: TA\r\nend\r\nobject B: TB\r\nend\r\n";
  EXPECT_EQ(Theirs("tobinary", trailing).rfind("error: ", 0), std::string::npos);
  EXPECT_THROW(FormTextToBinary(trailing), EReadError);
  const std::string numbers = "object A: TA\r\n  P = [1, 5]\r\nend\r\n";
  EXPECT_EQ(Theirs("tobinary", numbers).rfind("error: ", 0), 0u);
  EXPECT_EQ(FormBinaryToText(FormTextToBinary(numbers)), numbers);
}

}  // namespace
