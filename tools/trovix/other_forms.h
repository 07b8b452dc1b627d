#pragma once
// The other forms that a form's references name ("Images = MainForm.ImageList1" names the image
// list ImageList1 of the form or data module whose root is MainForm), read for the pictures.
//
// A form is found by its root's name among the form files (.dfm, .lfm) of the folder of the form
// that names it, then of the search folders, in their order. Only its non-visual components are
// read (its image lists and image collections): its controls, inline frames and classes that no
// library knows are left out with all they hold. Nothing of it is designed, shown or saved.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/component.h"
#include "platform/designer/ancestor_forms.h"

class OtherForms {
 public:
  // codePage: the one chosen for every file, or none for each file's own by its name.
  OtherForms(const AncestorSearch& search, std::optional<TCodePage> codePage);
  ~OtherForms();
  OtherForms(const OtherForms&) = delete;
  OtherForms& operator=(const OtherForms&) = delete;

  // The root of the form named name, for the form read from fromPath; nullptr when no file has
  // it or its file cannot be read. Each file is read once.
  const TComponent* Find(std::string_view name, const std::string& fromPath);

 private:
  struct FormFile {
    std::string Name;  // its root's
    std::string Path;
  };
  const std::vector<FormFile>& FolderIndex(const std::string& folder);
  const TComponent* Load(const std::string& path);

  const AncestorSearch& FSearch;
  std::optional<TCodePage> FCodePage;
  std::map<std::string, std::vector<FormFile>> FFolders;
  std::map<std::string, std::unique_ptr<TComponent>> FRoots;  // by path; nullptr for a file that failed
};
