#pragma once
// A small designed form for the collector's tests: a fresh window system, a form open for design
// with a minimal designer (selection, Modified, the Delete key), and helpers to drop components.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/form_designer.h"
#include "host/host_services.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"
#include "trovix/trovebar.h"

// A component of a named class, for the classes of the standard library a test needs.
class TTestComponent : public TComponent {
 public:
  TTestComponent(TComponent* owner, const TClassInfo& cls) : TComponent(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }

 private:
  const TClassInfo* FClass;
};

class TTestControl : public TWinControl {
 public:
  TTestControl(TComponent* owner, const TClassInfo& cls) : TWinControl(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }

 private:
  const TClassInfo* FClass;
};

// Class chains as the standard library has them, made once for the process.
inline const TClassInfo& TestClass(const std::string& name) {
  static std::vector<std::pair<std::string, const TClassInfo*>> made;
  for (auto& [n, c] : made)
    if (n == name) return *c;
  struct Entry {
    const char* Name;
    const char* Parent;
  };
  static const Entry chain[] = {
      {"TDataSet", "TComponent"},         {"TBDEDataSet", "TDataSet"},        {"TDBDataSet", "TBDEDataSet"},
      {"TTable", "TDBDataSet"},           {"TQuery", "TDBDataSet"},           {"TDataSource", "TComponent"},
      {"TField", "TComponent"},           {"TStringField", "TField"},         {"TIntegerField", "TField"},
      {"TTimer", "TComponent"},           {"TCommonDialog", "TComponent"},    {"TOpenDialog", "TCommonDialog"},
      {"TCustomImageList", "TComponent"}, {"TImageList", "TCustomImageList"}, {"TButtonControl", "TWinControl"},
      {"TButton", "TButtonControl"},      {"TCustomPanel", "TCustomControl"}, {"TPanel", "TCustomPanel"},
      {"TStatusBar", "TWinControl"},      {"Tfield", "TComponent"},
  };
  for (const Entry& e : chain) {
    if (name != e.Name) continue;
    const TClassInfo* parent = nullptr;
    std::string p = e.Parent;
    if (p == "TComponent") parent = &TComponent::StaticClass();
    else if (p == "TWinControl") parent = &TWinControl::StaticClass();
    else if (p == "TCustomControl") parent = &TCustomControl::StaticClass();
    else parent = &TestClass(p);
    TClassInfo& c = MakeRuntimeClass(name, parent);
    made.emplace_back(name, &c);
    return c;
  }
  TClassInfo& c = MakeRuntimeClass(name, &TComponent::StaticClass());
  made.emplace_back(name, &c);
  return c;
}

class FakeDesigner : public TFormDesigner {
 public:
  explicit FakeDesigner(TComponent* root) : FRoot(root) {}
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) std::erase(Selection, component);
  }
  bool IsDesignMsg(TControl*, TMessage& message) override {
    if (message.Msg == WM_KEYDOWN && message.WParam == VK_DELETE) {
      std::vector<TComponent*> doomed = Selection;
      Selection = {FRoot};
      for (TComponent* c : doomed)
        if (c != FRoot) delete c;
      return true;
    }
    return false;
  }
  void Modified() override { ++ModifiedCount; }
  void GetSelections(TComponentList& list) override {
    for (TComponent* c : Selection) list.Add(c);
  }
  void SelectComponent(TPersistent* instance) override {
    Selection.clear();
    if (auto* c = dynamic_cast<TComponent*>(instance)) Selection.push_back(c);
  }
  TComponent* Root() const override { return FRoot; }

  std::vector<TComponent*> Selection;
  int ModifiedCount = 0;

 private:
  TComponent* FRoot;
};

class DesignedFormTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    ConnectApplication();
    Form = new TForm(nullptr);
    Form->SetName("Form1");
    Form->SetDesigning(true);
    Designer = std::make_unique<FakeDesigner>(Form);
    Form->SetDesigner(Designer.get());
    Form->SetClientSize(640, 480);
    Form->HandleNeeded();
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
  }
  // A non-visual component of a named class, already named.
  TComponent* Add(const std::string& cls, const std::string& name) {
    auto* c = new TTestComponent(Form, TestClass(cls));
    c->SetName(name);
    return c;
  }
  TTrovebar* AddBar(const std::string& name) {
    auto* bar = new TTrovebar(Form);
    bar->SetName(name);
    return bar;
  }
  void Idle() { Application().ProcessMessages(); }
  HeadlessDialogService& Dialogs() { return *HeadlessDialogs(); }
  HeadlessPopupService& Popups() { return static_cast<HeadlessPopupService&>(PopupService::Current()); }

  TForm* Form = nullptr;
  std::unique_ptr<FakeDesigner> Designer;
};

// A component editor with a fixed list of verbs; what it is asked to do goes into a shared log
// as "verb <index> <component>" and "edit <component>".
class FakeEditor : public TComponentEditor {
 public:
  FakeEditor(TComponent* component, TFormDesigner* designer, std::vector<std::string> verbs,
             std::vector<std::string>& log)
      : TComponentEditor(component, designer), FVerbs(std::move(verbs)), FLog(log) {}
  int GetVerbCount() override { return static_cast<int>(FVerbs.size()); }
  std::string GetVerb(int index) override { return FVerbs.at(static_cast<std::size_t>(index)); }
  void ExecuteVerb(int index) override { FLog.push_back("verb " + std::to_string(index) + " " + Target()); }
  void Edit() override { FLog.push_back("edit " + Target()); }

 private:
  std::string Target() const { return Component() ? Component()->Name() : "<gone>"; }
  std::vector<std::string> FVerbs;
  std::vector<std::string>& FLog;
};

// Host services with a component editor registry and nothing else; installed for its lifetime.
class FakeHostServices : public HostServices {
 public:
  FakeHostServices() { HostServices::Install(this); }
  ~FakeHostServices() override { HostServices::Install(nullptr); }
  // Components of the class, and of classes derived from it, get a FakeEditor with these verbs.
  void GiveVerbs(const TClassInfo& cls, std::vector<std::string> verbs) {
    RegisterComponentEditor(cls, [this, verbs](TComponent* c, TFormDesigner* d) -> std::unique_ptr<TComponentEditor> {
      return std::make_unique<FakeEditor>(c, d, verbs, Log);
    });
  }
  void RegisterComponentEditor(const TClassInfo& cls, TComponentEditorFactory factory) override {
    std::erase_if(FEditors, [&](const auto& e) { return e.first == &cls; });
    FEditors.emplace_back(&cls, std::move(factory));
  }
  void UnregisterComponentEditor(const TClassInfo& cls) override {
    std::erase_if(FEditors, [&](const auto& e) { return e.first == &cls; });
  }
  std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* component, TFormDesigner* designer) override {
    for (const TClassInfo* cls = &component->ClassType(); cls; cls = cls->Parent)
      for (auto& [registered, factory] : FEditors)
        if (registered == cls) return factory(component, designer);
    return std::make_unique<TComponentEditor>(component, designer);
  }
  void RegisterComponents(const std::string&, const std::vector<const TClassInfo*>&) override {}
  void UnregisterComponents(const std::vector<const TClassInfo*>&) override {}

  std::vector<std::string> Log;

 private:
  std::vector<std::pair<const TClassInfo*, TComponentEditorFactory>> FEditors;
};

// The names of a collector's records, in bar order.
inline std::vector<std::string> RecordNames(const TTrovebar& bar) {
  std::vector<std::string> names;
  for (const auto& r : bar.NVCs()) names.push_back(r ? r->Name : "<nil>");
  return names;
}

// The record of that name, or nullptr.
inline TNVC* RecordOf(const TTrovebar& bar, const std::string& name) {
  for (const auto& r : bar.NVCs())
    if (r && r->Name == name) return r.get();
  return nullptr;
}

// The button of the record of that name, or nullptr.
inline TSpeedButton* ButtonOf(const TTrovebar& bar, const std::string& name) {
  TNVC* r = RecordOf(bar, name);
  return r ? r->Button.get() : nullptr;
}

// Direct access to a collector's fields, for setting up a case the way construction or the form
// reader would, without the property writers running.
struct TTrovebarTestAccess {
  static bool& AutoHide(TTrovebar& bar) {
    TTrovebar::AutoHideChanged();
    return bar.FAutoHide;
  }
  static TAttachSide& AttachSide(TTrovebar& bar) {
    TTrovebar::SideChanged();
    return bar.FAttachSide;
  }
  static TSharedNameList& ForeignNames(TTrovebar& bar) { return bar.FForeignNames; }
  static std::unique_ptr<TComponentEditor>& Editor(TTrovebar& bar) { return bar.FEditor; }
  static TList<std::unique_ptr<TNVC>>& NVCs(TTrovebar& bar) { return bar.FNVCs; }
  static bool MayHold(const TTrovebar& bar, TComponent* component) { return bar.MayHold(component); }
  // A record of no component yet, with its button, as a stored list makes it.
  static TNVC& Append(TTrovebar& bar, const std::string& name, const std::string& title, const std::string& cls) {
    return bar.AppendRecord(name, title, cls, nullptr);
  }
};

// Counts the moves of the bar itself, so that a test can tell "not moved" from "moved to where it
// already was".
class CountingBar : public TTrovebar {
 public:
  using TTrovebar::TTrovebar;
  void SetBounds(int left, int top, int width, int height) override {
    ++SetBoundsCalls;
    TTrovebar::SetBounds(left, top, width, height);
  }
  int SetBoundsCalls = 0;
};

// A designed form whose components' editors come from a FakeHostServices.
class EditedFormTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Host = std::make_unique<FakeHostServices>();
  }
  void TearDown() override {
    DesignedFormTest::TearDown();
    Host.reset();
  }
  // A collector that has taken the given components (class, name), made in that order.
  TTrovebar* Collected(const std::string& barName, const std::vector<std::pair<std::string, std::string>>& components) {
    TTrovebar* bar = AddBar(barName);
    for (const auto& [cls, name] : components) Add(cls, name);
    bar->Collect();
    return bar;
  }
  std::unique_ptr<FakeHostServices> Host;
};
