// The collected list stored with the form as the defined property "NVCs" (three strings a record:
// name, title, class name), and the bar's place once its form has been read.
#include <string>
#include <utility>

#include "trovix/trovebar.h"

void TTrovebar::DefineProperties(TFiler& filer) {
  // The base control's own defined properties are declared when reading only; a writer never
  // sees them.
  if (dynamic_cast<TReader*>(&filer)) TCustomControl::DefineProperties(filer);
  filer.DefineProperty(
      "NVCs", [this](TReader& reader) { ReadData(reader); }, [this](TWriter& writer) { WriteData(writer); },
      FNVCs.Count() > 0);
}

void TTrovebar::WriteData(TWriter& writer) {
  writer.WriteListBegin();
  for (const auto& record : std::as_const(FNVCs)) {
    if (!record) continue;
    writer.WriteString(record->Name);
    writer.WriteString(record->Title);
    writer.WriteString(record->ClassName.Text());
  }
  writer.WriteListEnd();
}

void TTrovebar::ReadData(TReader& reader) {
  FreeNVCs();
  reader.ReadListBegin();
  // Three reads in this order; a list that breaks off inside a triple stops with the reader's
  // error and keeps the records of the complete triples before it. Outside the designer the list
  // is read and nothing is made.
  auto next = [&reader](std::string& name, std::string& title, std::string& className) {
    if (reader.EndOfList()) return false;
    name = reader.ReadString();
    title = reader.ReadString();
    className = reader.ReadString();
    return true;
  };
  if (FDesigning) {
    AddComponents(next);
  } else {
    std::string name, title, className;
    while (next(name, title, className)) {
    }
  }
  reader.ReadListEnd();
}

void TTrovebar::Loaded() {
  TCustomControl::Loaded();
  if (!FDesigning) return;
  // A fixed strip of 3 pixels, whatever HiddenBarWidth says; the first poll puts the bar where its
  // state wants it.
  switch (FAttachSide) {
    case asLeft: SetLeft(3 - Width()); break;
    case asTop: SetTop(3 - Height()); break;
    case asNone: break;
  }
}
