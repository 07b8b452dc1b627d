// The binary form reader on arbitrary bytes. Whatever it accepts must survive the trip back:
// the tree it reads writes to bytes that read back to the same tree and write to the same bytes
// again, and the text converter accepts the same stream and turns it into text that is stable
// under conversion (it may refuse a name that the text form cannot spell). Whatever they refuse,
// they refuse with an EReadError that names the offset.

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"

namespace {

bool NamesOffset(const EReadError& e) { return e.Message().find("byte offset") != std::string::npos; }

// The size field of a resource header is set to the size of the stream written behind it, so it
// is the one part of a tree that writing may change.
TFormObject WithoutResourceSize(TFormObject tree) {
  if (tree.ResourceHeader.size() >= 4) tree.ResourceHeader.replace(tree.ResourceHeader.size() - 4, 4, 4, '\0');
  return tree;
}

void CheckOne(std::string_view bytes, TCodePage codePage) {
  TFormObject tree;
  bool accepted = true;
  try {
    tree = ReadFormObject(bytes, codePage);
  } catch (const EReadError& e) {
    FuzzCheck(NamesOffset(e), "a binary read error names its byte offset");
    accepted = false;
  }

  TFormConvertOptions options;
  options.CodePage = codePage;
  std::string text;
  try {
    text = FormBinaryToText(bytes, options);
  } catch (const EReadError& e) {
    // It may refuse more: a name that the text form cannot spell.
    FuzzCheck(NamesOffset(e), "a binary read error names its byte offset");
    text.clear();
  }
  if (!accepted) {
    FuzzCheck(text.empty(), "the tree reader accepts what the text converter accepts");
    return;
  }

  std::string written;
  try {
    written = WriteFormObject(tree, codePage);
  } catch (const Exception& e) {
    FuzzUnexpected("WriteFormObject of a tree just read", e.what());
  }
  TFormObject again;
  try {
    again = ReadFormObject(written, codePage);
  } catch (const Exception& e) {
    FuzzUnexpected("ReadFormObject of bytes just written", e.what());
  }
  if (!(WithoutResourceSize(again) == WithoutResourceSize(tree))) {
    std::string first = WriteFormObject(tree, codePage), second = WriteFormObject(again, codePage);
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "the tree read back writes differently from byte %zu of %zu\n", at, first.size());
    FuzzCheck(false, "re-reading the written bytes gives an equal tree");
  }
  FuzzCheck(WriteFormObject(again, codePage) == written, "writing the tree again gives the same bytes");

  if (text.empty()) return;
  std::string binaryAgain;
  try {
    binaryAgain = FormTextToBinary(text, options);
  } catch (const Exception& e) {
    FuzzUnexpected("FormTextToBinary of converted text", e.what());
  }
  std::string textAgain;
  try {
    textAgain = FormBinaryToText(binaryAgain, options);
  } catch (const Exception& e) {
    FuzzUnexpected("FormBinaryToText of converted binary", e.what());
  }
  FuzzCheck(textAgain == text, "binary to text to binary to text gives the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = FuzzBytes(data, size);
  try {
    CheckOne(bytes, TCodePage::Windows1252);
    // A second code page, picked by the input, for the decoders that are not single-byte.
    static constexpr TCodePage kOthers[] = {TCodePage::UTF8, TCodePage::GBK, TCodePage::Windows1251};
    CheckOne(bytes, kOthers[size % 3]);
  } catch (const std::exception& e) {
    FuzzUnexpected("the binary form reader", e.what());
  }
  return 0;
}
