#pragma once
// Opening form files in the designer and saving them. Either format is read, told apart by content;
// an open fails whole: on any error nothing of the file stays open.
//
// A root is taken for a form when its object has a property that only forms stream (ClientWidth,
// ClientHeight, Caption, PixelsPerInch, TextHeight) or a child object of a control class, and for a
// data module otherwise; a root whose class is registered decides by its class.

#include <functional>
#include <string>
#include <string_view>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_convert.h"
#include "platform/designer/designer_session.h"

struct FormFileOptions {
  // Open as a running application: no designer, nothing designing.
  bool Runtime = false;
  // The code page of the file's 8-bit strings.
  TCodePage CodePage = TCodePage::Windows1252;
  // Load classes that are neither registered nor in the catalogue as stand-ins (a class with child
  // objects or with Width and Height counts as a control), instead of failing.
  bool UnknownClassesAsStandIns = false;
  // With stand-ins, a value that does not fit its property is kept as the file has it, and said
  // here (the message names the file); without them it fails the open.
  std::function<void(const std::string& message)> OnWarning;
};

// Opens the bytes of a form file; sourceName names the file in error messages.
TComponent& OpenFormBytes(DesignerSession& session, std::string_view bytes, const FormFileOptions& options,
                          const std::string& sourceName = "form");
// Reads the file through ReadInputFile (EInputFile when it cannot be read).
TComponent& OpenFormFile(DesignerSession& session, const std::string& path, const FormFileOptions& options = {});

// The root and what it owns, as a form file of the given format.
std::string SaveFormBytes(TComponent& root, TFormFormat format, TCodePage codePage = TCodePage::Windows1252);
// Writes the file through WriteOutputFile: whole or not at all (EOutputFile when it cannot).
void SaveFormFile(TComponent& root, const std::string& path, TFormFormat format,
                  TCodePage codePage = TCodePage::Windows1252);
