#pragma once
// Ancestor forms and inline frames: finding the form files that an inherited form or an inline
// frame is read on top of.
//
// An inherited form's file names only its own class. Its ancestor class is the one the Pascal unit
// beside the file declares it to derive from: the unit named like the form file (.pas or .pp), its
// first declaration "TName = class(TAncestor" outside comments and strings. An entry
// "CLASS=FILE" of the search names a form file directly: FILE is the form of class CLASS when its
// root is of that class, else the ancestor form of CLASS (for folders without units). The
// ancestor's form file is the one whose root is of the ancestor class, in the inheriting file's
// own folder, then in the search folders in their order (a file of the same extension first).
// Ancestors of ancestors are followed; a cycle is an error. An inline frame's form file is found
// like an ancestor's, by its class.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/exceptions.h"

// No form file was found for an ancestor or a frame class: the message names the class, what was
// searched and how to name it.
class EAncestorNotFound : public EReadError {
 public:
  using EReadError::EReadError;
  const char* ClassName() const override { return "EAncestorNotFound"; }
};

struct AncestorSearch {
  // Folders searched after the inheriting file's own, in this order.
  std::vector<std::string> Folders;
  // CLASS=FILE entries, in the order given.
  std::vector<std::pair<std::string, std::string>> Files;
};

// The place "line N" of an object (or of its property) in the lines TextObjectLines gave.
std::string LinePlace(const std::vector<std::vector<std::size_t>>& lines, std::size_t object, std::size_t property);

// Parses "CLASS=FILE"; std::invalid_argument when it is not of that shape.
std::pair<std::string, std::string> ParseAncestorEntry(std::string_view entry);

// The ancestor that a Pascal unit declares for className ("TName = class(TAncestor", letter case
// ignored, outside comments and strings), with the declaration's line; nullopt when it has none.
struct UnitDeclaration {
  std::string Ancestor;
  int Line = 0;
};
std::optional<UnitDeclaration> DeclaredAncestor(std::string_view unit, std::string_view className);

// What stands in front of a form file's properties: the root's class and whether it is inherited.
struct FormFileHeader {
  std::string ClassName;
  std::string Name;
  bool Inherited = false;
};
// From the first bytes of a form file of either format; nullopt when they are not a form file's.
std::optional<FormFileHeader> PeekFormHeader(std::string_view bytes, TCodePage codePage = TCodePage::Windows1252);

// The form files (.dfm, .lfm) of a folder whose first bytes are a form file's, by name, with what
// stands in front of their properties.
struct FormFileEntry {
  std::string Path;
  FormFileHeader Header;
};
std::vector<FormFileEntry> FormFilesIn(const std::string& folder, TCodePage codePage);

// A form file read for an ancestor or a frame: its stream in the binary format, checked.
struct AncestorFile {
  std::string Path;
  FormFileHeader Header;
  std::string Binary;  // the stream, behind no resource header
  std::string Text;    // a text file's text, for the lines of its objects
  // Where the nth object of the stream stands ("line 12"), or its nth property unless property is
  // TAncestorStream::NoProperty; empty for a binary file.
  std::string ObjectPlace(std::size_t object, std::size_t property) const;

 private:
  mutable std::optional<std::vector<std::vector<std::size_t>>> FLines;
  TCodePage FCodePage = TCodePage::Windows1252;
  friend class AncestorForms;
};

// The files found for one opening, each read once.
class AncestorForms {
 public:
  AncestorForms(AncestorSearch search, TCodePage codePage);

  // The ancestors of a form of that class read from path, oldest first (the form itself not
  // among them). EAncestorNotFound when one is missing; EReadError for a unit without the
  // declaration, a damaged ancestor file or a cycle, naming the file.
  std::vector<const AncestorFile*> AncestorsOf(const std::string& path, const std::string& className);
  // The ancestor that the unit beside the form file at path declares for className; nullopt when
  // no unit stands there, it cannot be read, or it declares no such class.
  std::optional<UnitDeclaration> DeclaredIn(const std::string& path, const std::string& className) const;
  // The form file of an inline frame's class, after its own ancestors (oldest first), looked for
  // from the folder of the file that holds the frame.
  std::vector<const AncestorFile*> FrameOf(const std::string& holderPath, const std::string& className);

 private:
  struct Candidate {
    std::string ClassName;
    std::string Path;
  };
  const std::vector<Candidate>& FolderIndex(const std::string& folder);
  const AncestorFile& Load(const std::string& path);
  // The ancestor class of className, whose file is path; how it was found goes to searched.
  std::string AncestorClass(const std::string& path, const std::string& className);
  const AncestorFile& FormFileOf(const std::string& className, const std::string& fromPath, const std::string& why);
  std::vector<std::string> FoldersFrom(const std::string& fromPath) const;

  AncestorSearch FSearch;
  TCodePage FCodePage;
  std::map<std::string, std::vector<Candidate>> FFolders;
  std::map<std::string, std::unique_ptr<AncestorFile>> FFiles;
};
