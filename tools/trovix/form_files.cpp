#include "tools/trovix/form_files.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/classes/class_info.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/form_files.h"

namespace {

void CollectUnknown(const TFormObject& object, std::vector<UnknownClass>& classes) {
  for (const TFormObject& child : object.Children) {
    const TClassInfo* cls = FindClass(child.ClassName);
    // A stand-in made for an earlier file is registered by now, but still stands in.
    if (!cls || (IsStandInClass(*cls) && !CatalogueClass(child.ClassName))) {
      auto it = std::find_if(classes.begin(), classes.end(),
                             [&](const UnknownClass& u) { return SameText(u.ClassName, child.ClassName); });
      if (it == classes.end()) it = classes.insert(classes.end(), UnknownClass{child.ClassName, {}});
      it->Objects.push_back(child.Name.empty() ? "<unnamed>" : child.Name);
    }
    CollectUnknown(child, classes);
  }
}

}  // namespace

std::vector<UnknownClass> UnknownClasses(const TFormObject& root) {
  std::vector<UnknownClass> classes;
  CollectUnknown(root, classes);
  return classes;
}

std::string DescribeUnknownClasses(const std::vector<UnknownClass>& classes) {
  std::string text;
  for (const UnknownClass& u : classes) {
    text += (text.empty() ? "" : ", ") + u.ClassName + " (";
    for (std::size_t i = 0; i < u.Objects.size(); ++i) text += (i ? ", " : "") + u.Objects[i];
    text += ")";
  }
  return text;
}

TComponent* OpenFormData(DesignerSession& session, std::string_view bytes, const std::string& sourceName, bool runtime,
                         bool standIns, TCodePage codePage, std::vector<UnknownClass>* standInsUsed) {
  FormFileOptions options;
  options.Runtime = runtime;
  options.CodePage = codePage;
  options.UnknownClassesAsStandIns = standIns;
  TFormConvertOptions convert;
  convert.CodePage = codePage;
  try {
    if (standIns && standInsUsed) *standInsUsed = UnknownClasses(ReadFormFile(bytes, convert));
    return &OpenFormBytes(session, bytes, options, sourceName);
  } catch (const EClassNotFound&) {
    // The filer stops at the first; the user wants them all at once.
    throw EClassNotFound(sourceName + ": classes neither registered nor standard: " +
                         DescribeUnknownClasses(UnknownClasses(ReadFormFile(bytes, convert))) +
                         " (the stand-ins option loads them as stand-ins)");
  } catch (const Exception& e) {
    if (e.Message().find(sourceName) != std::string::npos) throw;
    throw EReadError(sourceName + ": " + e.Message());
  }
}

void SaveFormToFile(TComponent& root, const std::string& path, bool text, TCodePage codePage) {
  SaveFormFile(root, path, text ? TFormFormat::Text : TFormFormat::Binary, codePage);
}

std::optional<TCodePage> CodePageOption(int number) {
  if (number == 0) return std::nullopt;
  std::optional<TCodePage> codePage = CodePageFromNumber(number);
  if (!codePage)
    throw std::invalid_argument("unknown code page " + std::to_string(number) + " (1252, 1251, 936 or 65001)");
  return *codePage;
}

TCodePage CodePageFor(const std::string& path, std::optional<TCodePage> chosen) {
  if (chosen) return *chosen;
  std::string extension = std::filesystem::path(path).extension().string();
  return SameText(extension, ".lfm") ? TCodePage::UTF8 : TCodePage::Windows1252;
}
