#include "tools/trovix/other_forms.h"

#include <filesystem>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/designer/catalogue.h"
#include "platform/system/input_file.h"
#include "tools/trovix/form_files.h"

namespace fs = std::filesystem;

OtherForms::OtherForms(const AncestorSearch& search, std::optional<TCodePage> codePage)
    : FSearch(search), FCodePage(codePage) {}

OtherForms::~OtherForms() = default;

const TComponent* OtherForms::Find(std::string_view name, const std::string& fromPath) {
  std::vector<std::string> folders;
  const fs::path from(fromPath);
  folders.push_back(from.has_parent_path() ? from.parent_path().string() : std::string("."));
  folders.insert(folders.end(), FSearch.Folders.begin(), FSearch.Folders.end());
  std::error_code ec;
  for (const std::string& folder : folders)
    for (const FormFileEntry& file : FormFilesIn(folder, FCodePage.value_or(TCodePage::Windows1252))) {
      if (!SameText(file.Header.Name, name) || fs::equivalent(file.Path, fromPath, ec)) continue;
      if (const TComponent* root = Load(file.Path)) return root;
    }
  return nullptr;
}

const TComponent* OtherForms::Load(const std::string& path) {
  std::error_code ec;
  const std::string key = fs::weakly_canonical(path, ec).string();
  if (auto it = FRoots.find(key); it != FRoots.end()) return it->second.get();
  std::unique_ptr<TComponent>& root = FRoots[key];
  try {
    const TCodePage codePage = CodePageFor(path, FCodePage);
    std::string bytes = ReadInputFile(path);
    if (DetectFormFormat(bytes) == TFormFormat::Text) {
      TFormConvertOptions convert;
      convert.CodePage = codePage;
      bytes = FormTextToBinary(bytes, convert);
    }
    BinaryFormReader reader(bytes, codePage);
    const std::string_view resourceHeader = reader.ReadResourceHeader();
    reader.ReadSignature();
    VerifyFormObject(reader);
    const TLibrary library = SameText(fs::path(path).extension().string(), ".lfm") ? TLibrary::Lcl : TLibrary::Vcl;
    auto read = std::make_unique<TComponent>(nullptr);
    // Only the non-visual components are made; what the factory refuses is left out whole.
    const TComponentFactory factory = [library](const TFormObjectPreview& object, TComponent* owner) -> TComponent* {
      const TClassInfo* cls = FindClass(object.ClassName);
      if (!cls || IsControlClass(*cls) || object.Flags.Contains(ffInline)) throw EAbort("not read here");
      return ConstructForLibrary(*cls, library, owner);
    };
    ReadComponentStream(reader, resourceHeader, *read, factory);
    root = std::move(read);
  } catch (const std::exception&) {
    // A file that cannot be read names no images: its references are drawn as without it.
    root.reset();
  }
  return root.get();
}
