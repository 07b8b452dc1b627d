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

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> FormFilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file() && (ext == ".dfm" || ext == ".lfm")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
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
  fs::path corpus = TROVIX_CORPUS_DIR;
  std::vector<fs::path> files = FormFilesUnder(corpus);
  if (files.empty()) GTEST_SKIP() << "no form files in " << corpus << "; the corpus folder is absent";
  // Any file survives any code page: bytes a code page does not define are kept as they are.
  for (const fs::path& file : files) {
    CheckRoundTrips(file, OptionsFor(file));
    CheckRoundTrips(file, TFormConvertOptions{TCodePage::Windows1251});
    CheckRoundTrips(file, TFormConvertOptions{TCodePage::GBK});
  }
}

TEST(FormCorpus, ShippedExamplesRoundTrip) {
  std::vector<fs::path> files = FormFilesUnder(fs::path(TROVIX_SOURCE_DIR) / "examples" / "forms");
  ASSERT_FALSE(files.empty()) << "examples/forms holds no form files";
  for (const fs::path& file : files) CheckRoundTrips(file, {});
}

}  // namespace
