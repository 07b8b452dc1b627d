#include "platform/classes/form_convert.h"

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"

TFormFormat DetectFormFormat(std::string_view bytes) {
  return BinaryFormReader::IsBinaryForm(bytes) ? TFormFormat::Binary : TFormFormat::Text;
}

std::string FormTextToBinary(std::string_view text, const TFormConvertOptions& options) {
  std::string out;
  // The binary form is shorter than its text but for rare spellings (#n characters of a wide
  // string): a little over half of it for forms of many components, most of it for long lists of
  // strings, such as a memo's lines. Room for the whole text holds the output at once, and what
  // stays unused of it is never touched, so that it takes no memory; a buffer grown by doubling
  // would hold the old and the new one while it moves.
  out.reserve(text.size() + 64);
  BinaryFormWriter writer(out, options.CodePage);
  TextFormReader reader(text, options.CodePage);
  reader.ReadSignature();
  writer.WriteSignature();
  CopyObject(reader, writer);
  return out;
}

std::string FormBinaryToText(std::string_view bytes, const TFormConvertOptions& options) {
  BinaryFormReader reader(bytes, options.CodePage);
  reader.ReadResourceHeader();
  reader.ReadSignature();
  std::string out;
  out.reserve(bytes.size() * 9 / 4 + 64);
  {
    TextFormWriter writer(out, options.CodePage);
    CopyObject(reader, writer);
  }
  return out;
}

std::string FormBinaryToBinary(std::string_view bytes, const TFormConvertOptions& options) {
  BinaryFormReader reader(bytes, options.CodePage);
  const std::string_view header = reader.ReadResourceHeader();
  reader.ReadSignature();
  std::string out;
  out.reserve(bytes.size());
  BinaryFormWriter writer(out, options.CodePage);
  if (!header.empty()) writer.BeginResource(header);
  writer.WriteSignature();
  CopyObject(reader, writer);
  writer.EndResource();
  return out;
}

TFormObject ReadFormFile(std::string_view bytes, const TFormConvertOptions& options) {
  if (DetectFormFormat(bytes) == TFormFormat::Binary) return ReadFormObject(bytes, options.CodePage);
  TextFormReader reader(bytes, options.CodePage);
  reader.ReadSignature();
  TFormObject root;
  ReadFormObject(reader, root);
  return root;
}

std::string FormObjectToText(const TFormObject& root, const TFormConvertOptions& options) {
  // The text form has no resource header.
  std::string out;
  {
    TextFormWriter writer(out, options.CodePage);
    WriteFormObject(writer, root);
  }
  return out;
}
