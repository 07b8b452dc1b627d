#include "registration/registration.h"

#include "host/complib.h"
#include "host/registration.h"
#include "trovix/trovebar.h"

const TClassInfo& TTrovebarEditor::StaticClass() {
  static const TClassInfo info{"TTrovebarEditor", &TComponentEditor::StaticClass(), {}, {}};
  return info;
}

std::string TTrovebarEditor::GetVerb(int index) {
  switch (index) {
    case 100: return CompLib()->VersionText();
    case 101:
      if (auto* bar = dynamic_cast<TTrovebar*>(Component())) CompLib()->Notes()->NoteText(bar->VersionDummy());
      return {};
    default: return {};
  }
}

void Register() {
  RegisterComponents("Quillmoor", {&TTrovebar::StaticClass()});
  RegisterComponentEditor(TTrovebar::StaticClass(), EditorFactory<TTrovebarEditor>());
}

void Unregister() {
  UnregisterComponentEditor(TTrovebar::StaticClass());
  UnregisterComponents({&TTrovebar::StaticClass()});
}
