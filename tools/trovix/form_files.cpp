#include "tools/trovix/form_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <stdexcept>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/class_info.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/classes/text_form_reader.h"
#include "platform/designer/form_files.h"
#include "platform/system/input_file.h"

namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The classes stood in for so far: once made, a stand-in class is registered, and FindClass finds
// it for the next file.
std::set<std::string>& StoodIn() {
  static std::set<std::string> names;
  return names;
}

// The unknown classes below the object the reader has begun, in the order first met, read as the
// filer would read them but with no value kept: the same errors, at the same places.
void CollectUnknown(TAbstractObjectReader& r, std::vector<UnknownClass>& classes) {
  while (!r.EndOfList()) {
    r.ReadPropName();
    r.SkipValue();
  }
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) {
    const TFormObjectHeader child = r.ReadObjectBegin();
    const bool fromElsewhere = child.Flags.Contains(ffInherited) || child.Flags.Contains(ffInline);
    if (!fromElsewhere &&
        (!FindClass(child.ClassName) || StoodIn().contains(LowerCase(std::string(child.ClassName))))) {
      auto it = std::find_if(classes.begin(), classes.end(),
                             [&](const UnknownClass& u) { return SameText(u.ClassName, child.ClassName); });
      if (it == classes.end()) it = classes.insert(classes.end(), UnknownClass{std::string(child.ClassName), {}});
      it->Objects.push_back(child.Name.empty() ? "<unnamed>" : std::string(child.Name));
    }
    CollectUnknown(r, classes);
  }
  r.ReadObjectEnd();
}

}  // namespace

std::vector<UnknownClass> UnknownClasses(std::string_view bytes, TCodePage codePage,
                                         const std::function<void(std::size_t offset)>& readThrough) {
  std::optional<TextFormReader> text;
  std::optional<BinaryFormReader> binary;
  if (DetectFormFormat(bytes) == TFormFormat::Text) {
    text.emplace(bytes, codePage);
    if (readThrough) text->OnReadThrough(readThrough);
    text->ReadSignature();
  } else {
    binary.emplace(bytes, codePage);
    binary->ReadResourceHeader();
    binary->ReadSignature();
  }
  TAbstractObjectReader& reader = text ? static_cast<TAbstractObjectReader&>(*text) : *binary;
  std::vector<UnknownClass> classes;
  reader.ReadObjectBegin();
  CollectUnknown(reader, classes);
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

namespace {
std::string UnknownClassesMessage(const std::string& sourceName, const std::vector<UnknownClass>& unknown,
                                  std::string_view standInsOption) {
  return sourceName + ": classes neither registered nor standard: " + DescribeUnknownClasses(unknown) + " (" +
         std::string(standInsOption) + " loads them as stand-ins)";
}

TComponent* OpenFormRead(DesignerSession& session, std::string_view bytes, const std::string& sourceName, bool runtime,
                         bool standIns, TCodePage codePage, std::vector<UnknownClass>* standInsUsed,
                         std::ostream* warnings, const AncestorSearch& search, const std::string& path,
                         std::string_view standInsOption, InputBytes* input) {
  FormFileOptions options;
  // What has been read of the input goes as the reading goes on.
  if (input) options.ReadThrough = [input](std::size_t offset) { input->Release(offset); };
  if (warnings)
    options.OnWarning = [warnings](const std::string& message) { *warnings << "warning: " << message << '\n'; };
  options.Runtime = runtime;
  options.CodePage = codePage;
  options.UnknownClassesAsStandIns = standIns;
  options.Path = path.empty() ? sourceName : path;
  options.Search = search;
  // The classes stood in for, as the objects are made (in this file and in its ancestors').
  std::vector<UnknownClass> made;
  options.OnStandIn = [&](const std::string& className, const std::string& object, const std::string& file) {
    auto it =
        std::find_if(made.begin(), made.end(), [&](const UnknownClass& u) { return SameText(u.ClassName, className); });
    if (it == made.end()) it = made.insert(made.end(), UnknownClass{className, {}});
    it->Objects.push_back(file == sourceName ? object : object + " (" + file + ")");
  };
  try {
    std::vector<UnknownClass> unknown;
    if (standIns || !StoodIn().empty()) unknown = UnknownClasses(bytes, codePage, options.ReadThrough);
    // A class stood in for before is registered now; without the option it still fails the open.
    if (!standIns && !unknown.empty()) throw EClassNotFound(UnknownClassesMessage(sourceName, unknown, standInsOption));
    TComponent* root = &OpenFormBytes(session, bytes, options, sourceName);
    // The file's own unknown classes in the order first met (also those stood in for before,
    // which are found registered now), then those only its ancestors and frames have.
    if (standIns) {
      for (UnknownClass& m : made)
        if (std::none_of(unknown.begin(), unknown.end(),
                         [&](const UnknownClass& u) { return SameText(u.ClassName, m.ClassName); }))
          unknown.push_back(std::move(m));
    }
    for (const UnknownClass& u : unknown) StoodIn().insert(LowerCase(u.ClassName));
    if (standInsUsed) *standInsUsed = std::move(unknown);
    return root;
  } catch (const EClassNotFound& e) {
    // The filer stops at the first; the user wants them all at once. A file that breaks its format
    // further on fails as broken, named as any other failure names it.
    std::vector<UnknownClass> unknown;
    try {
      unknown = UnknownClasses(bytes, codePage, options.ReadThrough);
    } catch (const Exception& broken) {
      throw EReadError(MessageAbout(sourceName, broken.Message()));
    }
    if (unknown.empty()) throw EClassNotFound(MessageAbout(sourceName, e.Message()));
    throw EClassNotFound(UnknownClassesMessage(sourceName, unknown, standInsOption));
  } catch (const Exception& e) {
    if (e.Message().find(sourceName) != std::string::npos) throw;
    throw EReadError(MessageAbout(sourceName, e.Message()));
  }
}

}  // namespace

TComponent* OpenFormData(DesignerSession& session, std::string_view bytes, const std::string& sourceName, bool runtime,
                         bool standIns, TCodePage codePage, std::vector<UnknownClass>* standInsUsed,
                         std::ostream* warnings, const AncestorSearch& search, const std::string& path,
                         std::string_view standInsOption, InputBytes* input) {
  TComponent* root = nullptr;
  try {
    root = OpenFormRead(session, bytes, sourceName, runtime, standIns, codePage, standInsUsed, warnings, search, path,
                        standInsOption, input);
    if (input) input->Check();
    return root;
  } catch (const EInputFile&) {
    if (root) session.Close(root);
    throw;
  } catch (...) {
    // A file cut short while it was read fails as that, whatever its reading made of it.
    if (input) input->Check();
    throw;
  }
}

std::string MessageAbout(const std::string& file, const std::string& message) {
  return message.find(file) != std::string::npos ? message : file + ": " + message;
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
