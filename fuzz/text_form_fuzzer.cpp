// The text form reader and converter on arbitrary text. What converts to binary must convert
// back to text, and that text must convert to the same binary again; the binary it makes is a
// stream the tree reader accepts and writes back byte for byte. What it refuses, it refuses with
// an EReadError that names line and column.

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"

namespace {

bool NamesLineAndColumn(const EReadError& e) {
  return e.Message().find(" at line ") != std::string::npos && e.Message().find(", column ") != std::string::npos;
}

void CheckOne(std::string_view text, TCodePage codePage) {
  TFormConvertOptions options;
  options.CodePage = codePage;
  std::string binary;
  try {
    binary = FormTextToBinary(text, options);
  } catch (const EReadError& e) {
    FuzzCheck(NamesLineAndColumn(e), "a text read error names line and column");
    return;
  }

  std::string text2;
  try {
    text2 = FormBinaryToText(binary, options);
  } catch (const Exception& e) {
    FuzzUnexpected("FormBinaryToText of converted text", e.what());
  }
  std::string binary2;
  try {
    binary2 = FormTextToBinary(text2, options);
  } catch (const Exception& e) {
    FuzzUnexpected("FormTextToBinary of text written by the converter", e.what());
  }
  FuzzCheck(binary2 == binary, "text to binary to text to binary gives the same binary");

  TFormObject tree;
  try {
    tree = ReadFormObject(binary, codePage);
  } catch (const Exception& e) {
    FuzzUnexpected("ReadFormObject of converted text", e.what());
  }
  FuzzCheck(WriteFormObject(tree, codePage) == binary, "the converted binary reads and writes back byte for byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = FuzzBytes(data, size);
  try {
    CheckOne(text, TCodePage::Windows1252);
    static constexpr TCodePage kOthers[] = {TCodePage::UTF8, TCodePage::GBK, TCodePage::Windows1251};
    CheckOne(text, kOthers[size % 3]);
  } catch (const std::exception& e) {
    FuzzUnexpected("the text form converter", e.what());
  }
  return 0;
}
