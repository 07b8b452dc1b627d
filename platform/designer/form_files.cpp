#include "platform/designer/form_files.h"

#include <deque>
#include <map>
#include <optional>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"
#include "platform/designer/catalogue.h"
#include "platform/system/input_file.h"
#include "platform/system/output_file.h"

namespace {
// A .lfm file holds the LCL's classes, any other the VCL's.
TLibrary LibraryOfFile(const std::string& sourceName) {
  const std::size_t dot = sourceName.rfind('.');
  return dot != std::string::npos && SameText(std::string_view(sourceName).substr(dot), ".lfm") ? TLibrary::Lcl
                                                                                                : TLibrary::Vcl;
}

// What one opening reads besides the file itself: its ancestors and its inline frames' files.
class OpeningFiles {
 public:
  OpeningFiles(const FormFileOptions& options, std::string path, std::string sourceName)
      : FOptions(options),
        FForms(options.Search, options.CodePage),
        FPath(std::move(path)),
        FSourceName(std::move(sourceName)) {}

  AncestorForms& Forms() { return FForms; }

  // The streams of files read before another, each standing at its root object.
  std::vector<TAncestorStream> Streams(const std::vector<const AncestorFile*>& files) {
    std::vector<TAncestorStream> streams;
    for (const AncestorFile* file : files) {
      BinaryFormReader& reader = FReaders.emplace_back(file->Binary, FOptions.CodePage);
      reader.ReadResourceHeader();
      reader.ReadSignature();
      streams.push_back({&reader, file->Path, [file](std::size_t object, std::size_t property) {
                           return file->ObjectPlace(object, property);
                         }});
    }
    return streams;
  }

  // The form files of an inline frame's class, oldest first; empty when it has none and may go
  // without (its class is known, or unknown classes are stand-ins).
  const std::vector<const AncestorFile*>& FrameOf(const TFormObjectPreview& object) {
    const std::string holder = object.SourceName.empty() ? FPath : std::string(object.SourceName);
    const std::string key = holder + '\n' + std::string(object.ClassName);
    if (auto it = FFrames.find(key); it != FFrames.end()) return it->second;
    std::vector<const AncestorFile*> files;
    try {
      files = FForms.FrameOf(holder, std::string(object.ClassName));
    } catch (const EAncestorNotFound& e) {
      if (!FindClass(object.ClassName) && !FOptions.UnknownClassesAsStandIns) throw;
      if (!FindClass(object.ClassName) && FOptions.OnWarning)
        FOptions.OnWarning(e.Message() + "; the frame is read as it stands");
    }
    return FFrames[key] = std::move(files);
  }

  TComponentFactory Factory() {
    return [this](const TFormObjectPreview& object, TComponent* owner) -> TComponent* {
      const TClassInfo* cls = nullptr;
      if (object.Flags.Contains(ffInline))
        for (const AncestorFile* file : FrameOf(object)) cls = &FrameClassFor(file->Header.ClassName, cls);
      if (!cls) cls = FindClass(object.ClassName);
      const std::string file = object.SourceName.empty() ? FSourceName : std::string(object.SourceName);
      if (!cls && FOptions.UnknownClassesAsStandIns) {
        cls = &StandInClassFor(std::string(object.ClassName), object.HasChildren(),
                               object.HasProperty("Width") && object.HasProperty("Height"));
        if (FOptions.OnStandIn)
          FOptions.OnStandIn(std::string(object.ClassName),
                             object.Name.empty() ? std::string("<unnamed>") : std::string(object.Name), file);
      }
      if (!cls)
        throw EClassNotFound("Class " + std::string(object.ClassName) + " not found: object " +
                             (object.Name.empty() ? std::string("<unnamed>") : std::string(object.Name)) + " in " +
                             file);
      return ConstructComponent(ClassForLibrary(*cls, LibraryOfFile(file)), owner);
    };
  }

 private:
  const FormFileOptions& FOptions;
  AncestorForms FForms;
  std::string FPath, FSourceName;
  std::deque<BinaryFormReader> FReaders;  // a deque keeps their places
  std::map<std::string, std::vector<const AncestorFile*>> FFrames;
};

// Whether the root object of a stream is a form (see form_files.h), the reader standing at its
// properties. Only the standard library's controls tell: a package's control may stand anywhere.
bool IsFormStream(std::string_view className, BinaryFormReader r) {
  if (const TClassInfo* cls = FindClass(className)) {
    if (cls->InheritsFromName("TCustomForm")) return true;
    if (cls->InheritsFromName("TDataModule")) return false;
  }
  while (!r.EndOfList()) {
    std::string_view name = r.ReadPropName();
    for (const char* formOnly : {"ClientWidth", "ClientHeight", "Caption", "PixelsPerInch", "TextHeight"})
      if (SameText(name, formOnly)) return true;
    r.SkipValue();
  }
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) {
    TFormObjectHeader child = r.ReadObjectBegin();
    const TClassInfo* cls = CatalogueClass(child.ClassName);
    if (cls && IsControlClass(*cls)) return true;
    r.SkipObject();
  }
  return false;
}
}  // namespace

TComponent& OpenFormBytes(DesignerSession& session, std::string_view bytes, const FormFileOptions& options,
                          const std::string& sourceName) {
  TFormConvertOptions convert;
  convert.CodePage = options.CodePage;
  // Components are read straight from the binary stream, a text file's converted first.
  std::string converted;
  std::string_view text;
  if (DetectFormFormat(bytes) == TFormFormat::Text) {
    converted = FormTextToBinary(bytes, convert);
    text = bytes;
    bytes = converted;
  }
  BinaryFormReader reader(bytes, options.CodePage);
  const std::string_view resourceHeader = reader.ReadResourceHeader();
  reader.ReadSignature();
  VerifyFormObject(reader);
  BinaryFormReader properties = reader;
  const TFormObjectHeader header = properties.ReadObjectBegin();
  const std::string className(header.ClassName), name(header.Name);

  OpeningFiles files(options, options.Path.empty() ? sourceName : options.Path, sourceName);
  TReadOptions read;
  read.SourceName = sourceName;
  std::optional<std::vector<std::vector<std::size_t>>> lines;
  read.ObjectPlace = [&](std::size_t object, std::size_t property) -> std::string {
    if (text.empty()) return {};
    if (!lines) lines = TextObjectLines(text, options.CodePage);
    return LinePlace(*lines, object, property);
  };
  std::vector<const AncestorFile*> ancestors;
  if (header.Flags.Contains(ffInherited)) {
    try {
      ancestors = files.Forms().AncestorsOf(options.Path.empty() ? sourceName : options.Path, className);
    } catch (const EAncestorNotFound& e) {
      if (!options.UnknownClassesAsStandIns) throw;
      if (options.OnWarning) options.OnWarning(e.Message() + "; the form is read as it stands, without its ancestor");
    }
  }
  read.Ancestors = files.Streams(ancestors);
  read.FrameStreams = [&](const TFormObjectPreview& object) { return files.Streams(files.FrameOf(object)); };

  // A form when its own stream or one of its ancestors' tells so; the root's class derives from
  // its ancestors' classes.
  bool isForm = IsFormStream(className, properties);
  for (const AncestorFile* a : ancestors) {
    if (isForm) break;
    BinaryFormReader r(a->Binary, options.CodePage);
    r.ReadResourceHeader();
    r.ReadSignature();
    const TFormObjectHeader h = r.ReadObjectBegin();
    isForm = IsFormStream(std::string(h.ClassName), r);
  }
  const TClassInfo* ancestor = nullptr;
  for (const AncestorFile* a : ancestors)
    ancestor =
        isForm ? &FormClassFor(a->Header.ClassName, ancestor) : &DataModuleClassFor(a->Header.ClassName, ancestor);
  TComponent* root = nullptr;
  TFormDesignerImpl* designer = nullptr;
  // The controls get their windows once the whole form has been read, in component order.
  constexpr auto later = DesignerSession::FormWindow::Later;
  if (options.Runtime) {
    if (!isForm) throw EReadError(sourceName + ": a data module cannot be run as a form here");
    root = &session.RunForm(className, name, later, ancestor);
  } else {
    designer = isForm ? &session.OpenForm(className, name, later, ancestor)
                      : &session.OpenDataModule(className, name, ancestor);
    root = designer->Root();
  }
  auto* form = dynamic_cast<TCustomForm*>(root);
  try {
    if (options.UnknownClassesAsStandIns)
      read.OnMisfit = [&](const std::string& message) {
        if (options.OnWarning) options.OnWarning(sourceName + ": " + message);
      };
    ReadComponentStream(reader, resourceHeader, *root, files.Factory(), read);
  } catch (...) {
    session.Close(root);
    throw;
  }
  if (form) form->HandleNeeded();
  if (designer) {
    designer->SetLibrary(LibraryOfFile(sourceName));
    designer->FormRead();
  }
  return *root;
}

TComponent& OpenFormFile(DesignerSession& session, const std::string& path, const FormFileOptions& options) {
  return OpenFormBytes(session, ReadInputFile(path), options, path);
}

std::string SaveFormBytes(TComponent& root, TFormFormat format, TCodePage codePage) {
  std::string out;
  if (format == TFormFormat::Text) {
    TextFormWriter writer(out, codePage);
    WriteComponentStream(root, writer);
    writer.Finish();
    return out;
  }
  BinaryFormWriter writer(out, codePage);
  // The text form has no resource header; a binary form keeps the one it was read with.
  const TStreamedState* state = StreamedStateOf(root);
  if (state && !state->ResourceHeader.empty()) writer.BeginResource(state->ResourceHeader);
  WriteComponentStream(root, writer);
  writer.EndResource();
  return out;
}

void SaveFormFile(TComponent& root, const std::string& path, TFormFormat format, TCodePage codePage) {
  WriteOutputFile(path, SaveFormBytes(root, format, codePage));
}
