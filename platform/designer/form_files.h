#pragma once
// Opening form files in the designer and saving them. Either format is read, told apart by content;
// an open fails whole: on any error nothing of the file stays open.
//
// A root is a form, a frame or a data module by its class: its own when it is known, else its
// ancestors' (for an inherited form), else the one the unit beside the oldest of the files declares
// it to derive from ("TPane = class(TFrame)"). A frame opens as a frame root, a control with no
// border or caption. Only when no class tells does the file: a frame stores what a control has and
// a form has not (TabOrder, TabStop, DesignLeft, DesignTop) or its class's name ends in "Frame"; a
// form stores its client size, Caption, PixelsPerInch or TextHeight, or holds a child control; a
// root with properties no data module has is a frame; anything else is a data module.
//
// A component whose class refuses its owner (TClassInfo::RefusalOfOwner: a collector on a frame)
// fails the open, naming the object and saying why.
//
// An inherited form is read on top of its ancestors, oldest first (ancestor_forms.h), and an
// inline frame on top of its class's form file. Without them the open fails naming the class,
// unless unknown classes are stand-ins: then the file is read as it stands, with a warning.

#include <functional>
#include <string>
#include <string_view>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_convert.h"
#include "platform/designer/ancestor_forms.h"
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
  // Where the file was read from: its folder and the unit beside it tell an inherited form's
  // ancestors and an inline frame's form file (ancestor_forms.h). Empty: the source name.
  std::string Path;
  AncestorSearch Search;
  // Told of each object made as a stand-in because its class is unknown, with the file it stands in.
  std::function<void(const std::string& className, const std::string& object, const std::string& file)> OnStandIn;
  // Told now and then how far a text file has been read: its bytes before that offset are read
  // again only for a message (TextFormReader::OnReadThrough), so they may be let go.
  std::function<void(std::size_t offset)> ReadThrough;
};

// Opens the bytes of a form file; sourceName names the file in error messages, and a .lfm one
// holds the LCL's classes where the two libraries differ (ClassForLibrary), any other the VCL's.
TComponent& OpenFormBytes(DesignerSession& session, std::string_view bytes, const FormFileOptions& options,
                          const std::string& sourceName = "form");
// Reads the file through ReadInputFile (EInputFile when it cannot be read).
TComponent& OpenFormFile(DesignerSession& session, const std::string& path, const FormFileOptions& options = {});

// The root and what it owns, as a form file of the given format.
std::string SaveFormBytes(TComponent& root, TFormFormat format, TCodePage codePage = TCodePage::Windows1252);
// Writes the file through WriteOutputFile: whole or not at all (EOutputFile when it cannot).
void SaveFormFile(TComponent& root, const std::string& path, TFormFormat format,
                  TCodePage codePage = TCodePage::Windows1252);
