/*
 * Forwards registration and editor requests to the HostServices installed in the current platform
 * context, and supplies the default component editor. With no services installed, registrations
 * are dropped rather than queued, so Install must come first.
 */
#include "host/component_editor.h"
#include "host/host_services.h"
#include "host/registration.h"
#include "platform/system/platform_context.h"

namespace {
struct HostPart {
  HostServices* Services = nullptr;
};
// Returned by reference so that Install can assign through it; the services are held by plain
// pointer and not deleted here.
HostServices*& Slot() { return PlatformContext::Current().Get<HostPart>().Services; }
}  // namespace

HostServices* HostServices::Current() { return Slot(); }
void HostServices::Install(HostServices* services) { Slot() = services; }

TFormDesigner* FormDesignerOf(TComponent* root) {
  // A null root, a form without a designer, or a designer of another kind all end as nullptr,
  // because dynamic_cast passes null through.
  if (auto* form = dynamic_cast<TCustomForm*>(root)) return dynamic_cast<TFormDesigner*>(form->Designer());
  if (auto* module = dynamic_cast<TDataModule*>(root)) return dynamic_cast<TFormDesigner*>(module->Designer());
  return nullptr;
}

const TClassInfo& TComponentEditor::StaticClass() {
  static const TClassInfo info{"TComponentEditor", &TObject::StaticClass(), {}, {}};
  return info;
}

TComponentEditor::TComponentEditor(TComponent* component, TFormDesigner* designer)
    : FComponent(component), FDesigner(designer) {}

TComponentEditor::~TComponentEditor() = default;

void TComponentEditor::Edit() {
  // Both calls are virtual, so an editor that overrides only the verb methods still gets this
  // default action; with zero verbs nothing runs.
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}
std::string TComponentEditor::GetVerb(int) { return {}; }
int TComponentEditor::GetVerbCount() { return 0; }
void TComponentEditor::Copy() {}

void RegisterComponentEditor(const TClassInfo& componentClass, TComponentEditorFactory factory) {
  if (HostServices* s = HostServices::Current()) s->RegisterComponentEditor(componentClass, std::move(factory));
}

void UnregisterComponentEditor(const TClassInfo& componentClass) {
  if (HostServices* s = HostServices::Current()) s->UnregisterComponentEditor(componentClass);
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) {
  if (HostServices* s = HostServices::Current()) return s->GetComponentEditor(component, designer);
  // Without a host no class lookup takes place: every component gets the base editor, whose Edit
  // does nothing.
  return std::make_unique<TComponentEditor>(component, designer);
}

void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) {
  if (HostServices* s = HostServices::Current()) s->RegisterComponents(page, classes);
}

void UnregisterComponents(const std::vector<const TClassInfo*>& classes) {
  if (HostServices* s = HostServices::Current()) s->UnregisterComponents(classes);
}
