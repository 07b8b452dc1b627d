#include "platform/designer/form_files.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/text_form_reader.h"
#include "platform/classes/text_form_writer.h"
#include "platform/controls/forms.h"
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

// Where a binary file's reader found something, for a message.
std::string BytePlace(std::size_t offset) { return "byte offset " + std::to_string(offset); }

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
      streams.push_back({&reader, file->Path, [file](std::size_t object, std::size_t property, std::size_t offset) {
                           return file->Text.empty() ? BytePlace(offset) : file->ObjectPlace(object, property);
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
      const std::string objectName = object.Name.empty() ? std::string("<unnamed>") : std::string(object.Name);
      if (!cls)
        throw EClassNotFound("Class " + std::string(object.ClassName) + " not found: object " + objectName + " in " +
                             file);
      // A class that cannot live on its owner: the file cannot be opened as it is.
      if (owner)
        if (const std::string refusal = cls->RefusalOfOwner(*owner); !refusal.empty())
          throw EReadError(file + ": object " + objectName + " of " + cls->Name + " cannot stand on " + owner->Name() +
                           ": " + refusal.substr(0, refusal.find('\r')));
      return ConstructForLibrary(*cls, LibraryOfFile(file), owner);
    };
  }

 private:
  const FormFileOptions& FOptions;
  AncestorForms FForms;
  std::string FPath, FSourceName;
  std::deque<BinaryFormReader> FReaders;  // a deque keeps their places
  std::map<std::string, std::vector<const AncestorFile*>> FFrames;
};

enum class RootKind { Form, Frame, DataModule };

// What a class of that name tells of a root: nullopt when no class of the name is known, or when
// it is none of the three.
std::optional<RootKind> KindOfClass(std::string_view className) {
  const TClassInfo* cls = FindClass(className);
  if (!cls) return std::nullopt;
  if (cls->InheritsFrom(TCustomFrame::StaticClass())) return RootKind::Frame;
  if (cls->InheritsFrom(TCustomForm::StaticClass())) return RootKind::Form;
  if (cls->InheritsFrom(TDataModule::StaticClass())) return RootKind::DataModule;
  return std::nullopt;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && SameText(text.substr(text.size() - tail.size()), tail);
}

// What the root object of a stream looks like when no class tells (see form_files.h), the reader
// standing at its properties; nullopt when nothing in it tells. Only the standard library's
// controls count as child controls: a package's control may stand anywhere.
std::optional<RootKind> GuessKindOfStream(std::string_view className, TAbstractObjectReader& r) {
  bool formOnly = false, frameOnly = false, notModule = false;
  while (!r.EndOfList()) {
    std::string_view name = r.ReadPropName();
    for (const char* p : {"ClientWidth", "ClientHeight", "Caption", "PixelsPerInch", "TextHeight"})
      if (SameText(name, p)) formOnly = true;
    for (const char* p : {"TabOrder", "TabStop", "DesignLeft", "DesignTop"})
      if (SameText(name, p)) frameOnly = true;
    bool moduleHasIt = false;
    for (const char* p : {"Tag", "Left", "Top", "Width", "Height", "OldCreateOrder", "HorizontalOffset",
                          "VerticalOffset", "PPI", "PixelsPerInch", "OnCreate", "OnDestroy"})
      if (SameText(name, p)) moduleHasIt = true;
    notModule = notModule || !moduleHasIt;
    r.SkipValue();
  }
  // A frame's file stores what a control has and a form has not, and its class is named so by
  // custom; a form's file stores its client size, a caption or its pixels per inch.
  if (frameOnly || EndsWith(className, "Frame")) return RootKind::Frame;
  if (formOnly) return RootKind::Form;
  r.ReadPropertiesEnd();
  while (!r.EndOfList()) {
    TFormObjectHeader child = r.ReadObjectBegin();
    const TClassInfo* cls = CatalogueClass(child.ClassName);
    if (cls && IsControlClass(*cls)) return RootKind::Form;
    r.SkipObject();
  }
  // Properties that a data module does not have, and none that only a form stores.
  if (notModule) return RootKind::Frame;
  return std::nullopt;
}

// The reader of a file's stream standing at its root's properties.
BinaryFormReader RootProperties(std::string_view binary, TCodePage codePage) {
  BinaryFormReader r(binary, codePage);
  r.ReadResourceHeader();
  r.ReadSignature();
  r.ReadObjectBegin();
  return r;
}
}  // namespace

TComponent& OpenFormBytes(DesignerSession& session, std::string_view bytes, const FormFileOptions& options,
                          const std::string& sourceName) {
  // Components are read straight from the file as it stands. A binary stream is checked whole
  // first, which costs little beside reading it, so that a bad one fails before anything is made;
  // a text is read once, and what its reading made goes again if it fails.
  std::optional<TextFormReader> text;
  std::optional<BinaryFormReader> binary;
  std::string_view resourceHeader;
  if (DetectFormFormat(bytes) == TFormFormat::Text) {
    text.emplace(bytes, options.CodePage);
    if (options.ReadThrough) text->OnReadThrough(options.ReadThrough);
    text->ReadSignature();
  } else {
    binary.emplace(bytes, options.CodePage);
    resourceHeader = binary->ReadResourceHeader();
    binary->ReadSignature();
    VerifyFormObject(*binary);
  }
  TAbstractObjectReader& reader = text ? static_cast<TAbstractObjectReader&>(*text) : *binary;
  const std::unique_ptr<TAbstractObjectReader> properties = reader.Clone();
  const TFormObjectHeader header = properties->ReadObjectBegin();
  const std::string className(header.ClassName), name(header.Name);

  OpeningFiles files(options, options.Path.empty() ? sourceName : options.Path, sourceName);
  TReadOptions read;
  read.SourceName = sourceName;
  read.ObjectPlace = [&](std::size_t, std::size_t, std::size_t offset) -> std::string {
    return text ? "line " + std::to_string(text->LineOf(offset)) : BytePlace(offset);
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

  // The root's class decides: its own, its ancestors' or the one the unit beside the oldest file
  // declares it to derive from. Only when none of them is known do the streams tell.
  std::optional<RootKind> kind = KindOfClass(className);
  for (auto a = ancestors.rbegin(); !kind && a != ancestors.rend(); ++a) kind = KindOfClass((*a)->Header.ClassName);
  if (!kind) {
    const std::string& oldest = ancestors.empty() ? className : ancestors.front()->Header.ClassName;
    const std::string& oldestPath =
        ancestors.empty() ? (options.Path.empty() ? sourceName : options.Path) : ancestors.front()->Path;
    if (std::optional<UnitDeclaration> declared = files.Forms().DeclaredIn(oldestPath, oldest))
      kind = KindOfClass(declared->Ancestor);
  }
  if (!kind) kind = GuessKindOfStream(className, *properties);
  for (auto a = ancestors.rbegin(); !kind && a != ancestors.rend(); ++a) {
    BinaryFormReader r = RootProperties((*a)->Binary, options.CodePage);
    kind = GuessKindOfStream((*a)->Header.ClassName, r);
  }
  if (!kind) kind = RootKind::DataModule;
  const TClassInfo* ancestor = nullptr;
  for (const AncestorFile* a : ancestors) {
    const std::string& name = a->Header.ClassName;
    ancestor = *kind == RootKind::Form    ? &FormClassFor(name, ancestor, LibraryOfFile(sourceName))
               : *kind == RootKind::Frame ? &FrameClassFor(name, ancestor)
                                          : &DataModuleClassFor(name, ancestor);
  }
  TComponent* root = nullptr;
  TFormDesignerImpl* designer = nullptr;
  // The controls get their windows once the whole form has been read, in component order.
  constexpr auto later = DesignerSession::FormWindow::Later;
  if (options.Runtime) {
    if (*kind != RootKind::Form)
      throw EReadError(sourceName + (*kind == RootKind::Frame ? ": a frame" : ": a data module") +
                       " cannot be run as a form here");
    root = &session.RunForm(className, name, later, ancestor, LibraryOfFile(sourceName));
  } else {
    designer = *kind == RootKind::Form ? &session.OpenForm(className, name, later, ancestor, LibraryOfFile(sourceName))
               : *kind == RootKind::Frame ? &session.OpenFrame(className, name, later, ancestor)
                                          : &session.OpenDataModule(className, name, ancestor);
    root = designer->Root();
  }
  auto* form = dynamic_cast<TWinControl*>(root);
  // A new form shows its name as its caption; one read has the caption its file gives, none when
  // the file names none.
  if (auto* read = dynamic_cast<TCustomForm*>(root)) read->SetCaption({});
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
  if (state && state->ResourceHeader()) writer.BeginResource(*state->ResourceHeader());
  WriteComponentStream(root, writer);
  writer.EndResource();
  return out;
}

namespace {
void SaveFormFileOf(TComponent& root, const std::string& path, TFormFormat format, TCodePage codePage) {
  if (format == TFormFormat::Text) {
    // The text goes to the file as it is made, so that a large form is not held whole once more;
    // a stream gets it only once it is whole, so that a failure leaves nothing half written.
    OutputFile file(path);
    if (!file.IsStream()) {
      std::string buffer;
      {
        TextFormWriter writer(buffer, codePage, [&file](std::string_view piece) { file.Write(piece); });
        WriteComponentStream(root, writer);
      }
      file.Commit();
      return;
    }
    file.Write(SaveFormBytes(root, format, codePage));
    file.Commit();
    return;
  }
  WriteOutputFile(path, SaveFormBytes(root, format, codePage));
}
}  // namespace

void SaveFormFile(TComponent& root, const std::string& path, TFormFormat format, TCodePage codePage) {
  // What the form cannot be written as names the file, as a failure of the file itself does.
  try {
    SaveFormFileOf(root, path, format, codePage);
  } catch (const EWriteError& e) {
    throw EWriteError("cannot write " + path + ": " + e.Message());
  }
}
