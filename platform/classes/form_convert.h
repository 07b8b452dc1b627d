#pragma once
// Conversion between the two form-file formats, and reading either into the value tree. No
// component class needs to be known: every value kind converts on its own.
//
// Round trips: a binary file read into a TFormObject and written back gives the same bytes;
// text converted to binary and back to text converts to that same binary again.

#include <string>
#include <string_view>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_value.h"

struct TFormConvertOptions {
  // The code page of 8-bit strings in the binary form, and of characters typed into quoted
  // strings of a text file that has no UTF-8 byte order mark.
  TCodePage CodePage = TCodePage::Windows1252;
};

enum class TFormFormat { Binary, Text };

// Binary when the bytes start with "TPF0" or a compiled-resource header, else text.
TFormFormat DetectFormFormat(std::string_view bytes);

// A binary stream from text: the signature and the root object, with no resource header.
std::string FormTextToBinary(std::string_view text, const TFormConvertOptions& options = {});
// Text (CR LF line ends, plain ASCII) from a binary stream; a resource header is skipped.
std::string FormBinaryToText(std::string_view bytes, const TFormConvertOptions& options = {});
// A binary stream copied value by value, each of its own kind, behind the resource header it had:
// the same bytes for every stream that the platform's writer could have written.
std::string FormBinaryToBinary(std::string_view bytes, const TFormConvertOptions& options = {});

// A form file in either format as a tree; a binary file's resource header is kept on the root.
TFormObject ReadFormFile(std::string_view bytes, const TFormConvertOptions& options = {});
// The tree in the text form.
std::string FormObjectToText(const TFormObject& root, const TFormConvertOptions& options = {});
