#pragma once
// Where the tool meets the designer's form files: opening form-file bytes into a design session
// and saving a designed form. Everything else of the tool goes through these two.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/classes/form_value.h"
#include "platform/designer/ancestor_forms.h"

class DesignerSession;
class InputBytes;
class TComponent;

// A class of a form file that is neither registered nor standard, with the objects of it.
struct UnknownClass {
  std::string ClassName;
  std::vector<std::string> Objects;  // their names, "<unnamed>" for an unnamed one
};
// The unknown classes of a form file's objects below the root (text or binary, told apart by
// content), in the order first met; an inherited object's class is its ancestor's business, and so
// is an inline frame's. The file is walked, not held as a tree: it throws as reading it would.
// readThrough is told how far a text has been walked (TextFormReader::OnReadThrough).
std::vector<UnknownClass> UnknownClasses(std::string_view bytes, TCodePage codePage,
                                         const std::function<void(std::size_t offset)>& readThrough = {});
// "TGizmo (Gizmo1, Gizmo2), TWidget (Widget1)".
std::string DescribeUnknownClasses(const std::vector<UnknownClass>& classes);

// Reads form-file bytes (text or binary, told apart by content) into a new root open in the
// session: for design, or as a running application when runtime is set. The session owns the
// root. A class neither registered nor in the catalogue fails the open, naming every such class and
// its objects, unless standIns is set: then such classes are read as stand-ins, so that any real
// form file opens, and a value that does not fit its property is kept as the file has it, with a
// warning on warnings; standInsUsed, when given, receives the classes stood in for. Throws on a file
// that cannot be read; the message names sourceName once and says why.
// An inherited form is read on top of its ancestors and an inline frame on top of its class's form
// file, found from path (the file's place; empty: sourceName) and search (ancestor_forms.h).
// standInsOption is how the user asks for stand-ins where the file is opened, as the refusal names it.
// input, when given, is what bytes views: what has been read of it is let go as the reading goes
// on, and a file cut short while it is read fails the open with EInputFile, nothing of it kept.
TComponent* OpenFormData(DesignerSession& session, std::string_view bytes, const std::string& sourceName, bool runtime,
                         bool standIns = false, TCodePage codePage = TCodePage::Windows1252,
                         std::vector<UnknownClass>* standInsUsed = nullptr, std::ostream* warnings = nullptr,
                         const AncestorSearch& search = {}, const std::string& path = {},
                         std::string_view standInsOption = "--stand-ins", InputBytes* input = nullptr);
// Writes the root and what it owns as a form file, whole or not at all: text when text is set, else
// binary. Throws EOutputFile, naming the file and the reason, when it cannot be written.
void SaveFormToFile(TComponent& root, const std::string& path, bool text, TCodePage codePage = TCodePage::Windows1252);
// The code page of a number such as 1252, 1251, 936 or 65001, nothing for 0 (none chosen);
// std::invalid_argument for another.
std::optional<TCodePage> CodePageOption(int number);
// The code page a form file is read and written in: the one chosen, else UTF-8 for a Lazarus form
// file (.lfm), which is UTF-8 by definition, and Windows-1252 for any other.
TCodePage CodePageFor(const std::string& path, std::optional<TCodePage> chosen);

// The message about a file with the file named once: as it is when it names the file already,
// else after "FILE: ".
std::string MessageAbout(const std::string& file, const std::string& message);
