#include "platform/designer/designer_session.h"

#include <algorithm>

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/component_naming.h"
#include "platform/designer/standard_palette_module.h"
#include "platform/designer/virtual_time.h"
#include "platform/system/platform_context.h"

namespace {
struct SessionPart {
  DesignerSession* Current = nullptr;
};
DesignerSession*& CurrentSlot() { return PlatformContext::Current().Get<SessionPart>().Current; }

std::string DefaultRootName(const std::string& className) {
  std::string base = DesignerBaseName(className);
  if (base.empty() || base.back() < '0' || base.back() > '9') base += '1';
  return base;
}
}  // namespace

DesignerSession::DesignerSession() {
  ConnectApplication();
  LoadStandardCatalogue();
  RegisterStandardEditors(FEditors);
  for (const CatalogueEntry& e : StandardCatalogue())
    if (!e.Page.empty())
      if (const TClassInfo* cls = CatalogueClass(e.Class)) FPalette.Register(e.Page, {cls});
  FPaletteModule = LoadStandardPaletteModule();
  FPreviousServices = HostServices::Current();
  FPreviousSession = CurrentSlot();
  HostServices::Install(this);
  CurrentSlot() = this;
}

DesignerSession::~DesignerSession() {
  // The last opened goes first; the host services stay installed while the roots go, since their
  // components may still ask for them.
  while (!FRoots.empty()) Close(FRoots.back().Root.get());
  if (FPaletteModule) UnloadModule(FPaletteModule);
  if (HostServices::Current() == this) HostServices::Install(FPreviousServices);
  if (CurrentSlot() == this) CurrentSlot() = FPreviousSession;
}

DesignerSession* DesignerSession::Current() { return CurrentSlot(); }

std::unique_ptr<TComponent> DesignerSession::MakeRoot(const TClassInfo& cls, const std::string& className,
                                                      const std::string& name) {
  std::unique_ptr<TComponent> root(ConstructComponent(cls, nullptr));
  root->SetName(name.empty() ? DefaultRootName(className) : name);
  return root;
}

namespace {
template <class T>
T& RootAs(const std::unique_ptr<TComponent>& root, const std::string& className) {
  auto* typed = dynamic_cast<T*>(root.get());
  if (!typed) throw EInvalidOperation("Class " + className + " cannot be opened here");
  return *typed;
}
}  // namespace

template <class T>
T& DesignerSession::DesignRoot(std::unique_ptr<TComponent> root, const std::string& className,
                               TFormDesignerImpl*& designer) {
  T& typed = RootAs<T>(root, className);
  typed.SetDesigning(true);
  auto made = std::make_unique<TFormDesignerImpl>(this, &typed);
  typed.SetDesigner(made.get());
  designer = made.get();
  FRoots.push_back({std::move(root), std::move(made)});
  return typed;
}

TFormDesignerImpl& DesignerSession::OpenForm(const std::string& className, const std::string& name, FormWindow window,
                                             const TClassInfo* ancestor, TLibrary library) {
  TFormDesignerImpl* designer = nullptr;
  auto& form = DesignRoot<TCustomForm>(MakeRoot(FormClassFor(className, ancestor, library), className, name), className,
                                       designer);
  designer->SetLibrary(library);
  form.SetCaption(form.Name());
  if (window == FormWindow::Now) form.HandleNeeded();
  return *designer;
}

TFormDesignerImpl& DesignerSession::OpenFrame(const std::string& className, const std::string& name, FormWindow window,
                                              const TClassInfo* ancestor) {
  TFormDesignerImpl* designer = nullptr;
  auto& frame =
      DesignRoot<TCustomFrame>(MakeRoot(FrameClassFor(className, ancestor), className, name), className, designer);
  if (window == FormWindow::Now) frame.HandleNeeded();
  return *designer;
}

TFormDesignerImpl& DesignerSession::OpenDataModule(const std::string& className, const std::string& name,
                                                   const TClassInfo* ancestor) {
  TFormDesignerImpl* designer = nullptr;
  DesignRoot<TDataModule>(MakeRoot(DataModuleClassFor(className, ancestor), className, name), className, designer);
  return *designer;
}

TCustomForm& DesignerSession::RunForm(const std::string& className, const std::string& name, FormWindow window,
                                      const TClassInfo* ancestor, TLibrary library) {
  std::unique_ptr<TComponent> root = MakeRoot(FormClassFor(className, ancestor, library), className, name);
  TCustomForm& form = RootAs<TCustomForm>(root, className);
  form.SetCaption(form.Name());
  FRoots.push_back({std::move(root), nullptr});
  if (window == FormWindow::Now) form.HandleNeeded();
  return form;
}

void DesignerSession::Close(TComponent* root) {
  auto it = std::find_if(FRoots.begin(), FRoots.end(), [&](const OpenRoot& r) { return r.Root.get() == root; });
  if (it == FRoots.end()) return;
  OpenRoot closing = std::move(*it);
  FRoots.erase(it);
  if (closing.Designer) closing.Designer->Closing();
  closing.Root.reset();
  closing.Designer.reset();
}

std::vector<TComponent*> DesignerSession::Roots() const {
  std::vector<TComponent*> roots;
  for (const OpenRoot& r : FRoots) roots.push_back(r.Root.get());
  return roots;
}

TFormDesignerImpl* DesignerSession::DesignerOf(const TComponent* root) const {
  for (const OpenRoot& r : FRoots)
    if (r.Root.get() == root) return r.Designer.get();
  return nullptr;
}

TComponent* DesignerSession::Drop(TComponent* root, const TClassInfo& cls, const std::string& name,
                                  std::optional<TPoint> at) {
  TFormDesignerImpl* designer = DesignerOf(root);
  if (!designer) throw EInvalidOperation("The form is not open for design");
  return designer->Drop(cls, name, at);
}

const TComponent* DesignerSession::IconOwner(HWND window) const {
  for (const OpenRoot& r : FRoots)
    if (r.Designer)
      if (const TComponent* owner = r.Designer->Icons().Owner(window)) return owner;
  return nullptr;
}

bool DesignerSession::IsIconCaption(HWND window) const {
  return std::any_of(FRoots.begin(), FRoots.end(),
                     [&](const OpenRoot& r) { return r.Designer && r.Designer->Icons().IsCaption(window); });
}

void DesignerSession::Idle() { IdleMessages(); }
void DesignerSession::Wait(std::uint32_t ms) { WaitMessages(ms); }

void DesignerSession::RecordVerb(const std::string& component, const std::string& verb) {
  FVerbLog.push_back({component, verb});
  if (OnVerb) OnVerb(component, verb);
}

void DesignerSession::RegisterComponentEditor(const TClassInfo& componentClass, TComponentEditorFactory factory) {
  FEditors.Register(componentClass, std::move(factory));
}

void DesignerSession::UnregisterComponentEditor(const TClassInfo& componentClass) {
  FEditors.Unregister(componentClass);
}

std::unique_ptr<TComponentEditor> DesignerSession::GetComponentEditor(TComponent* component, TFormDesigner* designer) {
  return FEditors.Create(component, designer);
}

void DesignerSession::RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) {
  FPalette.Register(page, classes);
}

void DesignerSession::UnregisterComponents(const std::vector<const TClassInfo*>& classes) {
  FPalette.Unregister(classes);
}
