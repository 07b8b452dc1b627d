#pragma once
// The registration unit: the palette entry and the component editor of the collector.

#include <string>

#include "host/component_editor.h"

// The collector's editor. It offers no verbs, so the designer shows none for a collector and a
// double click on one does nothing. GetVerb answers two indexes that lie outside its verb count
// and that nothing in the system asks for: 100 gives the component library's version text, 101
// hands the collector's VersionInfo input to the library's notes and gives "".
class TTrovebarEditor : public TComponentEditor {
  TROVIX_CLASS_INFO
 public:
  using TComponentEditor::TComponentEditor;
  std::string GetVerb(int index) override;
};

// Puts TTrovebar on the palette page "Quillmoor" and ties TTrovebarEditor to it.
void Register();
// Takes both back out of the designer, when the package is unloaded.
void Unregister();
