// Round trips over real form files (../shared/corpus) and the shipped examples.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/form_convert.h"
#include "tests/corpus_files.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// .lfm files keep their strings in UTF-8; read them so, and .dfm files in the default code page.
TFormConvertOptions OptionsFor(const fs::path& path) {
  TFormConvertOptions options;
  if (path.extension() == ".lfm") options.CodePage = TCodePage::UTF8;
  return options;
}

// Binary files come back byte for byte from the tree; every file's text converts to one
// binary that its own text form converts to again.
void CheckRoundTrips(const fs::path& path, TFormConvertOptions options) {
  SCOPED_TRACE(path.string() + " in " + std::string(CodePageName(options.CodePage)));
  std::string bytes = Slurp(path);
  try {
    std::string text = bytes;
    if (DetectFormFormat(bytes) == TFormFormat::Binary) {
      TFormObject tree = ReadFormObject(bytes, options.CodePage);
      EXPECT_TRUE(WriteFormObject(tree, options.CodePage) == bytes) << "binary not written back byte for byte";
      text = FormBinaryToText(bytes, options);
    }
    std::string binary = FormTextToBinary(text, options);
    std::string again = FormBinaryToText(binary, options);
    EXPECT_TRUE(FormTextToBinary(again, options) == binary) << "text -> binary -> text -> binary differs";
    EXPECT_TRUE(WriteFormObject(ReadFormObject(binary, options.CodePage), options.CodePage) == binary);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

TEST(FormCorpus, EveryRealFileRoundTrips) {
  TROVIX_CORPUS_FILES(files);
  // Any file survives any code page: bytes a code page does not define are kept as they are.
  for (const fs::path& file : files) {
    CheckRoundTrips(file, OptionsFor(file));
    CheckRoundTrips(file, TFormConvertOptions{TCodePage::Windows1251});
    CheckRoundTrips(file, TFormConvertOptions{TCodePage::GBK});
  }
  corpus::Report(files.size());
}

TEST(FormCorpus, ShippedExamplesRoundTrip) {
  std::vector<fs::path> files = corpus::FormFilesUnder(fs::path(TROVIX_SOURCE_DIR) / "examples" / "forms");
  ASSERT_FALSE(files.empty()) << "examples/forms holds no form files";
  for (const fs::path& file : files) CheckRoundTrips(file, {});
}

}  // namespace
