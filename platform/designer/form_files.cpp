#include "platform/designer/form_files.h"

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/binary_form_writer.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/text_form_writer.h"
#include "platform/designer/catalogue.h"
#include "platform/system/input_file.h"
#include "platform/system/output_file.h"

namespace {
TComponentFactory MakeFactory(const FormFileOptions& options, const std::string& sourceName) {
  return [options, sourceName](const TFormObjectPreview& object, TComponent* owner) -> TComponent* {
    const TClassInfo* cls = FindClass(object.ClassName);
    if (!cls && options.UnknownClassesAsStandIns)
      cls = &StandInClassFor(std::string(object.ClassName), object.HasChildren(),
                             object.HasProperty("Width") && object.HasProperty("Height"));
    if (!cls)
      throw EClassNotFound("Class " + std::string(object.ClassName) + " not found: object " +
                           (object.Name.empty() ? std::string("<unnamed>") : std::string(object.Name)) + " in " +
                           sourceName);
    return ConstructComponent(*cls, owner);
  };
}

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
  if (DetectFormFormat(bytes) == TFormFormat::Text) {
    converted = FormTextToBinary(bytes, convert);
    bytes = converted;
  }
  BinaryFormReader reader(bytes, options.CodePage);
  const std::string_view resourceHeader = reader.ReadResourceHeader();
  reader.ReadSignature();
  VerifyFormObject(reader);
  BinaryFormReader properties = reader;
  const TFormObjectHeader header = properties.ReadObjectBegin();
  const std::string className(header.ClassName), name(header.Name);
  bool isForm = IsFormStream(className, properties);
  TComponent* root = nullptr;
  TFormDesignerImpl* designer = nullptr;
  // The controls get their windows once the whole form has been read, in component order.
  constexpr auto later = DesignerSession::FormWindow::Later;
  if (options.Runtime) {
    if (!isForm) throw EReadError(sourceName + ": a data module cannot be run as a form here");
    root = &session.RunForm(className, name, later);
  } else {
    designer = isForm ? &session.OpenForm(className, name, later) : &session.OpenDataModule(className, name);
    root = designer->Root();
  }
  auto* form = dynamic_cast<TCustomForm*>(root);
  try {
    TReadOptions read;
    if (options.UnknownClassesAsStandIns)
      read.OnMisfit = [&](const std::string& message) {
        if (options.OnWarning) options.OnWarning(sourceName + ": " + message);
      };
    ReadComponentStream(reader, resourceHeader, *root, MakeFactory(options, sourceName), read);
  } catch (...) {
    session.Close(root);
    throw;
  }
  if (form) form->HandleNeeded();
  if (designer) designer->FormRead();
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
