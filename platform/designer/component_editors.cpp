#include "platform/designer/component_editors.h"

#include <algorithm>

#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"

namespace {
// Editors are owned by whoever asked for them; they enter and leave this list themselves.
struct LiveEditorList {
  std::vector<TComponentEditor*> Editors;
};
std::vector<TComponentEditor*>& LiveEditors() { return PlatformContext::Current().Get<LiveEditorList>().Editors; }

bool SameClass(const TClassInfo* a, const TClassInfo* b) { return a == b || a->Name == b->Name; }
}  // namespace

void ComponentGoneFromEditors(const TComponent* component) {
  for (TComponentEditor* e : LiveEditors())
    if (e->Component() == component) e->ComponentGone();
}

void ComponentEditorRegistry::Register(const TClassInfo& componentClass, TComponentEditorFactory factory) {
  for (auto& [cls, f] : FEditors) {
    if (cls == &componentClass) {
      f = std::move(factory);
      return;
    }
  }
  FEditors.emplace_back(&componentClass, std::move(factory));
}

void ComponentEditorRegistry::Unregister(const TClassInfo& componentClass) {
  std::erase_if(FEditors, [&](const auto& entry) { return entry.first == &componentClass; });
}

const TClassInfo* ComponentEditorRegistry::EditorClassFor(const TComponent* component) const {
  if (!component) return nullptr;
  for (const TClassInfo* c = &component->ClassType(); c; c = c->Parent) {
    // Of the registrations for one class, the latest wins.
    for (auto it = FEditors.rbegin(); it != FEditors.rend(); ++it)
      if (SameClass(it->first, c)) return it->first;
  }
  return nullptr;
}

std::unique_ptr<TComponentEditor> ComponentEditorRegistry::Create(TComponent* component,
                                                                  TFormDesigner* designer) const {
  if (const TClassInfo* cls = EditorClassFor(component)) {
    for (auto it = FEditors.rbegin(); it != FEditors.rend(); ++it) {
      if (it->first != cls || !it->second) continue;
      if (auto editor = it->second(component, designer)) return editor;
      break;
    }
  }
  return std::make_unique<TDefaultComponentEditor>(component, designer);
}

TDefaultComponentEditor::TDefaultComponentEditor(TComponent* component, TFormDesigner* designer)
    : TComponentEditor(component, designer) {
  LiveEditors().push_back(this);
}

TDefaultComponentEditor::~TDefaultComponentEditor() { std::erase(LiveEditors(), this); }

const TClassInfo& TVerbComponentEditor::StaticClass() {
  static const TClassInfo info{"TVerbComponentEditor", &TComponentEditor::StaticClass(), {}, {}};
  return info;
}

TVerbComponentEditor::TVerbComponentEditor(TComponent* component, TFormDesigner* designer,
                                           std::vector<std::string> verbs)
    : TComponentEditor(component, designer), FVerbs(std::move(verbs)) {
  LiveEditors().push_back(this);
}

TVerbComponentEditor::~TVerbComponentEditor() { std::erase(LiveEditors(), this); }

int TVerbComponentEditor::GetVerbCount() { return static_cast<int>(FVerbs.size()); }

std::string TVerbComponentEditor::GetVerb(int index) {
  if (index < 0 || index >= GetVerbCount()) return {};
  return FVerbs[static_cast<std::size_t>(index)];
}

void TVerbComponentEditor::ExecuteVerb(int index) {
  if (!Component() || index < 0 || index >= GetVerbCount()) return;
  if (DesignerSession* session = DesignerSession::Current()) session->RecordVerb(Component()->Name(), GetVerb(index));
}

const TClassInfo& TDataSetEditor::StaticClass() {
  static const TClassInfo info{"TDataSetEditor", &TVerbComponentEditor::StaticClass(), {}, {}};
  return info;
}

TDataSetEditor::TDataSetEditor(TComponent* component, TFormDesigner* designer)
    : TVerbComponentEditor(component, designer, {"Fields Editor..."}) {}

const TClassInfo& TMenuEditor::StaticClass() {
  static const TClassInfo info{"TMenuEditor", &TVerbComponentEditor::StaticClass(), {}, {}};
  return info;
}

TMenuEditor::TMenuEditor(TComponent* component, TFormDesigner* designer)
    : TVerbComponentEditor(component, designer, {"Menu Designer..."}) {}

const TClassInfo& TImageListEditor::StaticClass() {
  static const TClassInfo info{"TImageListEditor", &TVerbComponentEditor::StaticClass(), {}, {}};
  return info;
}

TImageListEditor::TImageListEditor(TComponent* component, TFormDesigner* designer)
    : TVerbComponentEditor(component, designer, {"ImageList Editor..."}) {}

const TClassInfo& TActionListEditor::StaticClass() {
  static const TClassInfo info{"TActionListEditor", &TVerbComponentEditor::StaticClass(), {}, {}};
  return info;
}

TActionListEditor::TActionListEditor(TComponent* component, TFormDesigner* designer)
    : TVerbComponentEditor(component, designer, {"Action List Editor..."}) {}

void RegisterStandardEditors(ComponentEditorRegistry& registry) {
  struct Entry {
    const char* Class;
    TComponentEditorFactory Factory;
  };
  const Entry entries[] = {
      {"TDataSet", EditorFactory<TDataSetEditor>()},
      {"TMenu", EditorFactory<TMenuEditor>()},
      {"TCustomImageList", EditorFactory<TImageListEditor>()},
      {"TCustomActionList", EditorFactory<TActionListEditor>()},
  };
  for (const Entry& e : entries)
    if (const TClassInfo* cls = CatalogueClass(e.Class)) registry.Register(*cls, e.Factory);
}
