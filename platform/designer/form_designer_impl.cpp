#include "platform/designer/form_designer_impl.h"

#include <algorithm>

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/component_editors.h"
#include "platform/designer/component_naming.h"

// A data module has no window; its designer gives it one, so that its icons have somewhere to
// stand and the Delete key somewhere to go.
class TFormDesignerImpl::DataModuleWindow final : public WindowTarget {
 public:
  explicit DataModuleWindow(TFormDesignerImpl& designer) : FDesigner(designer) {
    FHandle = WindowSystem::Current().CreateWindowHandle("TDataModuleForm", 0, Bounds(0, 0, 400, 300), this,
                                                         WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  }
  ~DataModuleWindow() override {
    WindowSystem& ws = WindowSystem::Current();
    if (!ws.IsWindow(FHandle)) return;
    ws.SetTarget(FHandle, nullptr);
    ws.DestroyWindowHandle(FHandle);
  }
  DataModuleWindow(const DataModuleWindow&) = delete;
  DataModuleWindow& operator=(const DataModuleWindow&) = delete;
  HWND Handle() const { return FHandle; }
  LRESULT HandleMessage(HWND, UINT msg, WPARAM wparam, LPARAM lparam) override {
    TMessage m{msg, wparam, lparam, 0};
    FDesigner.IsDesignMsg(nullptr, m);
    return m.Result;
  }

 private:
  TFormDesignerImpl& FDesigner;
  HWND FHandle = 0;
};

TFormDesignerImpl::TFormDesignerImpl(DesignerSession* session, TComponent* root)
    : FSession(session), FRoot(root), FIcons([this] { return Window(); }) {
  if (dynamic_cast<TDataModule*>(root)) FModuleWindow = std::make_unique<DataModuleWindow>(*this);
  FSelection = {root};
}

TFormDesignerImpl::~TFormDesignerImpl() {
  FIcons.Clear();
  if (FClosing) return;
  // Going while the root stays: the root must not call a designer that is gone.
  if (auto* form = dynamic_cast<TCustomForm*>(FRoot); form && form->Designer() == this) form->SetDesigner(nullptr);
  if (auto* module = dynamic_cast<TDataModule*>(FRoot); module && module->Designer() == this)
    module->SetDesigner(nullptr);
  if (auto* frame = dynamic_cast<TCustomFrame*>(FRoot); frame && frame->Designer() == this) frame->SetDesigner(nullptr);
}

HWND TFormDesignerImpl::Window() const {
  if (FModuleWindow) return FModuleWindow->Handle();
  TControl* control = FRoot ? FRoot->ToControl() : nullptr;
  if (TWinControl* form = control ? control->ToWinControl() : nullptr; form && form->HandleAllocated())
    return form->Handle();
  return 0;
}

bool TFormDesignerImpl::Designs(const TComponent* component) const {
  if (!component) return false;
  if (component == FRoot) return true;
  // Only the root's own components: those are the ones the platform tells the designer about.
  // Compared by address alone, since the component may be gone; from the last, which is mostly
  // the one just dropped.
  for (int i = FRoot->ComponentCount() - 1; i >= 0; --i)
    if (FRoot->Components(i) == component) return !component->InState(csDestroying);
  return false;
}

void TFormDesignerImpl::Notification(TComponent* component, TOperation operation) {
  if (operation == opInsert) {
    if (FClosing) return;
    // While a form file is read into the root, FormRead takes every component it then owns.
    if (FRoot->InState(csReading) && component->Owner() == FRoot) return;
    FIcons.Inserted(component);
    PostSync();
    return;
  }
  std::erase(FSelection, component);
  FIcons.Removed(component);
  ComponentGoneFromEditors(component);
}

bool TFormDesignerImpl::IsDesignMsg(TControl* sender, TMessage& message) {
  if (message.Msg == CM_DESIGNERSYNC) {
    if (!FClosing) SyncIcons();
    return true;
  }
  if (message.Msg == WM_KEYDOWN && message.WParam == VK_DELETE) {
    if (!FClosing) DeleteSelection();
    return true;
  }
  return false;
}

void TFormDesignerImpl::Modified() {
  ++FModifiedCount;
  if (OnModified) OnModified();
}

void TFormDesignerImpl::GetSelections(TComponentList& list) {
  for (TComponent* c : FSelection) list.Add(c);
}

void TFormDesignerImpl::SelectComponent(TPersistent* instance) {
  if (!instance) {
    FSelection.clear();
    return;
  }
  auto* component = dynamic_cast<TComponent*>(instance);
  if (!Designs(component)) return;
  FSelection = {component};
}

void TFormDesignerImpl::AddToSelection(TComponent* component) {
  if (Designs(component) && !IsSelected(component)) FSelection.push_back(component);
}

bool TFormDesignerImpl::IsSelected(const TComponent* component) const {
  return std::find(FSelection.begin(), FSelection.end(), component) != FSelection.end();
}

namespace {
// The size a control of the standard library has when it is dropped: the first class of its chain
// found here decides. Native classes size themselves in their constructors.
TPoint DroppedControlSize(const TClassInfo& cls) {
  struct Size {
    const char* Class;
    int Width, Height;
  };
  static const Size sizes[] = {
      {"TBitBtn", 75, 25},
      {"TButton", 75, 25},
      {"TCheckBox", 97, 17},
      {"TRadioButton", 113, 17},
      {"TCustomLabel", 32, 13},
      {"TCustomEdit", 121, 21},
      {"TCustomMemo", 185, 89},
      {"TCustomComboBox", 145, 21},
      {"TCustomListBox", 121, 97},
      {"TCustomGroupBox", 185, 105},
      {"TCustomPanel", 185, 41},
      {"TStatusBar", 200, 19},
      {"TToolBar", 150, 29},
      {"TCustomGrid", 320, 120},
      {"TDBNavigator", 240, 25},
      {"TImage", 105, 105},
      {"TShape", 65, 65},
      {"TBevel", 50, 50},
      {"TSplitter", 3, 100},
      {"TScrollBox", 185, 41},
      {"TPageControl", 289, 193},
      {"TCustomTreeView", 121, 97},
      {"TCustomListView", 250, 150},
  };
  for (const TClassInfo* c = &cls; c; c = c->Parent)
    for (const Size& size : sizes)
      if (c->Name == size.Class) return {size.Width, size.Height};
  return {100, 25};
}
}  // namespace

namespace {
// The property in which a control of the standard libraries shows its name once the designer has
// named it (a button's caption, an edit's text), as the IDE's designer does; nullptr for the
// classes that show none (lists, grids, pages, images, the data-aware edits...).
const TPropertyInfo* NameShownIn(const TComponent& component) {
  struct Shown {
    const char* Class;
    const char* Property;
  };
  static const Shown shown[] = {
      {"TButton", "Caption"},     {"TBitBtn", "Caption"},   {"TCheckBox", "Caption"},   {"TRadioButton", "Caption"},
      {"TLabel", "Caption"},      {"TGroupBox", "Caption"}, {"TRadioGroup", "Caption"}, {"TPanel", "Caption"},
      {"TStaticText", "Caption"}, {"TDBText", "Caption"},   {"TDBCheckBox", "Caption"}, {"TDBRadioGroup", "Caption"},
      {"TEdit", "Text"},          {"TMaskEdit", "Text"},    {"TLabeledEdit", "Text"},   {"TComboBox", "Text"},
  };
  for (const Shown& s : shown) {
    if (component.ClassName() != s.Class) continue;
    for (const TPropertyInfo* p : component.ClassType().AllProperties())
      if (p->Name == s.Property && p->Kind == TPropKind::String && p->GetString && p->SetString) return p;
    return nullptr;
  }
  return nullptr;
}
}  // namespace

TComponent* TFormDesignerImpl::Drop(const TClassInfo& cls, const std::string& name, std::optional<TPoint> at) {
  // A class that cannot live on this root says why, and none is made.
  if (const std::string refusal = cls.RefusalOfOwner(*FRoot); !refusal.empty()) {
    ShowMessage(refusal);
    return nullptr;
  }
  TComponent* component = nullptr;
  try {
    component = ConstructForLibrary(cls, FLibrary, FRoot);
  } catch (const EAbort&) {
    // A refusing constructor has said what it had to say; the designer adds nothing.
    return nullptr;
  } catch (...) {
    Application().HandleException(std::current_exception());
    return nullptr;
  }
  if (component->Owner() != FRoot) FRoot->InsertComponent(component);
  try {
    component->SetName(name.empty() ? NextComponentName(*FRoot, component->ClassName(), &FNameHints) : name);
  } catch (...) {
    delete component;
    throw;
  }
  if (const TPropertyInfo* shown = NameShownIn(*component)) shown->SetString(*component, component->Name());
  if (auto* control = dynamic_cast<TControl*>(component)) {
    if (control->Width() == 0 && control->Height() == 0) {
      TPoint size = DroppedControlSize(cls);
      control->SetBounds(control->Left(), control->Top(), size.X, size.Y);
    }
    if (at) control->SetBounds(at->X, at->Y, control->Width(), control->Height());
    if (auto* parent = dynamic_cast<TWinControl*>(FRoot)) control->SetParent(parent);
  } else if (at) {
    component->SetDesignInfo(MakeDesignInfo(at->X, at->Y));
  }
  SyncIcons();
  SelectComponent(component);
  Modified();
  return component;
}

void TFormDesignerImpl::Rename(TComponent* component, const std::string& name) {
  if (!Designs(component)) throw EComponentError("The component is not on " + FRoot->Name());
  if (component->InState(csAncestor) && name != component->Name())
    throw EComponentError(component->Name() +
                          " comes from an ancestor form and keeps its name here; rename it in the ancestor's form");
  // A caption (or text) that still is the name follows it.
  const TPropertyInfo* shown = NameShownIn(*component);
  const bool follows = shown && shown->GetString(*component) == component->Name();
  component->SetName(name);
  if (follows) shown->SetString(*component, name);
  SyncIcons();
  Modified();
}

void TFormDesignerImpl::SetDesignPosition(TComponent* component, int left, int top) {
  if (!Designs(component)) return;
  component->SetDesignInfo(MakeDesignInfo(left, top));
  FIcons.Place(component);
  Modified();
}

namespace {
// The control and the child controls it holds that root owns, children first.
void AppendWithChildren(TComponent* component, const TComponent* root, std::vector<TComponent*>& out) {
  if (std::find(out.begin(), out.end(), component) != out.end()) return;
  if (auto* parent = dynamic_cast<TWinControl*>(component)) {
    std::vector<TControl*> children = parent->ControlList();
    for (TControl* child : children)
      if (child->Owner() == root) AppendWithChildren(child, root, out);
  }
  out.push_back(component);
}
}  // namespace

void TFormDesignerImpl::DeleteSelection() {
  std::vector<TComponent*> doomed;
  for (TComponent* c : FSelection)
    if (c != FRoot) AppendWithChildren(c, FRoot, doomed);
  // What an ancestor form holds stays: it is deleted in the ancestor's form, or not at all.
  for (TComponent* c : doomed)
    if (c->InState(csAncestor))
      throw EInvalidOperation(c->Name() + " comes from an ancestor form and cannot be deleted here; delete it in " +
                              "the ancestor's form");
  FSelection = {FRoot};
  bool deleted = false;
  for (TComponent* c : doomed) {
    // A destructor may take others with it: only what the root still owns is destroyed, and that
    // is checked by address, without touching what may be gone.
    if (!Designs(c)) continue;
    delete c;
    deleted = true;
  }
  if (deleted) Modified();
}

void TFormDesignerImpl::PostSync() {
  HWND window = Window();
  WindowSystem& ws = WindowSystem::Current();
  if (!ws.IsWindow(window)) return;
  for (const QueuedMessage& m : ws.Queue())
    if (m.Window == window && m.Msg == CM_DESIGNERSYNC) return;
  ws.Post(window, CM_DESIGNERSYNC, 0, 0);
}

void TFormDesignerImpl::SyncIcons() {
  if (!FClosing) FIcons.Sync(*FRoot);
}

void TFormDesignerImpl::FormRead() {
  // Only what shows as an icon waits for one: a form's controls, all made by now, take no place
  // among the icons, however many they are.
  std::vector<const TComponent*> icons;
  for (int i = 0; i < FRoot->ComponentCount(); ++i)
    if (HasDesignerIcon(*FRoot->Components(i))) icons.push_back(FRoot->Components(i));
  FIcons.Reserve(icons.size());
  for (const TComponent* c : icons) FIcons.Inserted(c);
  SyncIcons();
  FIcons.PlaceAll();
}

void TFormDesignerImpl::Closing() {
  FClosing = true;
  FSelection.clear();
  ComponentGoneFromEditors(FRoot);
  for (int i = 0; i < FRoot->ComponentCount(); ++i) ComponentGoneFromEditors(FRoot->Components(i));
}
