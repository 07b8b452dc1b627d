#include "platform/designer/form_designer_impl.h"

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "session_fixture.h"

namespace {
// Logs the removals it hears of.
class TRemovalLog : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) Removed.push_back(component->Name());
  }
  std::vector<std::string> Removed;
};

// Refuses construction once inserted into its owner.
class TLateRefuser : public TComponent {
 public:
  explicit TLateRefuser(TComponent* owner) : TComponent(owner) { Abort(); }
};

TClassInfo& RuntimeClass(const char* name, std::function<TComponent*(TComponent*)> create) {
  TClassInfo& cls = MakeRuntimeClass(name, &TComponent::StaticClass());
  cls.Create = std::move(create);
  return cls;
}
}  // namespace

using FormDesigner = SessionTest;

TEST_F(FormDesigner, OpenedFormIsDesignedWithItsWindowAndSelected) {
  EXPECT_EQ(Form->ClassName(), "TForm1");
  EXPECT_EQ(Form->ClassParent(), &TForm::StaticClass());
  EXPECT_EQ(Form->Name(), "Form1");
  EXPECT_TRUE(Form->InState(csDesigning));
  EXPECT_EQ(FormDesignerOf(Form), Designer);
  EXPECT_TRUE(Form->HandleAllocated());
  EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Form1"});
  TComponent* table = Drop("TTable");
  EXPECT_TRUE(table->InState(csDesigning));
  EXPECT_EQ(table->Owner(), Form);
}

TEST_F(FormDesigner, RunningFormHasNoDesignerAndNothingDesigns) {
  TCustomForm& running = Session->RunForm("TMainForm");
  auto* timer = ConstructComponent(Class("TTimer"), &running);
  EXPECT_EQ(FormDesignerOf(&running), nullptr);
  EXPECT_EQ(Session->DesignerOf(&running), nullptr);
  EXPECT_FALSE(running.InState(csDesigning));
  EXPECT_FALSE(timer->InState(csDesigning));
  EXPECT_THROW(Session->Drop(&running, Class("TTable")), EInvalidOperation);
}

TEST_F(FormDesigner, DataModuleIsDesignedToo) {
  TFormDesignerImpl& d = Session->OpenDataModule("TDataModule2");
  auto* module = static_cast<TDataModule*>(d.Root());
  EXPECT_EQ(module->ClassParent(), &TDataModule::StaticClass());
  EXPECT_EQ(module->Name(), "DataModule2");
  EXPECT_EQ(FormDesignerOf(module), &d);
  TComponent* table = d.Drop(Class("TTable"));
  EXPECT_TRUE(table->InState(csDesigning));
  EXPECT_NE(d.Icons().IconOf(table), 0u);
  SendMessageA(d.Window(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(module->ComponentCount(), 0);
  EXPECT_EQ(d.Selection(), std::vector<TComponent*>{module});
}

TEST_F(FormDesigner, SelectionRules) {
  TComponent* table = Drop("TTable");
  TComponent* timer = Drop("TTimer");
  EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Timer1"});
  Designer->SelectComponent(table);
  Designer->AddToSelection(Form);
  Designer->AddToSelection(timer);
  TComponentList list;
  Designer->GetSelections(list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], table);
  EXPECT_EQ(list[1], Form);
  EXPECT_EQ(list[2], timer);

  TFormDesignerImpl& other = Session->OpenForm("TForm2");
  TComponent* foreign = other.Drop(Class("TQuery"));
  Designer->SelectComponent(foreign);
  EXPECT_EQ(Designer->Selection().size(), 3u) << "a component of another form is not selected";

  delete table;
  EXPECT_EQ(SelectionNames(), (std::vector<std::string>{"Form1", "Timer1"}));
  Designer->SelectComponent(nullptr);
  EXPECT_TRUE(Designer->Selection().empty());
}

TEST_F(FormDesigner, RefusedDropLeavesNothingAndShowsNoErrorBox) {
  static TClassInfo& early = RuntimeClass("TEarlyRefuser", [](TComponent*) -> TComponent* { Abort(); });
  static TClassInfo& late =
      RuntimeClass("TLateRefuser", [](TComponent* owner) -> TComponent* { return new TLateRefuser(owner); });
  TComponent* table = Drop("TTable");
  auto* log = new TRemovalLog(Form);
  Designer->SelectComponent(table);
  int modified = Designer->ModifiedCount();
  int exceptions = Application().ExceptionCount();
  for (const TClassInfo* cls : {&early, &late}) {
    EXPECT_EQ(Designer->Drop(*cls), nullptr) << cls->Name;
    EXPECT_EQ(Form->ComponentCount(), 2) << cls->Name;
    EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Table1"}) << cls->Name;
  }
  EXPECT_EQ(Designer->ModifiedCount(), modified);
  EXPECT_EQ(Application().ExceptionCount(), exceptions);
  EXPECT_TRUE(Dialogs().Events().empty());
  EXPECT_EQ(log->Removed, std::vector<std::string>{""}) << "the late refuser was inserted, then removed";
}

TEST_F(FormDesigner, FailingConstructorShowsTheErrorBox) {
  static TClassInfo& failing =
      RuntimeClass("TFailing", [](TComponent*) -> TComponent* { throw EComponentError("Cannot connect"); });
  EXPECT_EQ(Designer->Drop(failing), nullptr);
  ASSERT_EQ(Dialogs().Events().size(), 1u);
  EXPECT_EQ(Dialogs().Events()[0].What, DialogEvent::Kind::Exception);
  EXPECT_EQ(Dialogs().Events()[0].Text, "Cannot connect");
  EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Form1"});
}

TEST_F(FormDesigner, ModifiedCountsEveryCall) {
  struct Step {
    const char* What;
    std::function<void()> Run;
    int Added;
  };
  TComponent* table = nullptr;
  const Step steps[] = {
      {"drop", [&] { table = Drop("TTable"); }, 1},
      {"rename", [&] { Designer->Rename(table, "Orders"); }, 1},
      {"design position", [&] { Designer->SetDesignPosition(table, 10, 20); }, 1},
      {"component's own call", [&] { FormDesignerOf(Form)->Modified(); }, 1},
      {"selection", [&] { Designer->SelectComponent(table); }, 0},
      {"delete key", [&] { SendMessageA(Form->Handle(), WM_KEYDOWN, VK_DELETE, 0); }, 1},
      {"delete key with only the form selected", [&] { SendMessageA(Form->Handle(), WM_KEYDOWN, VK_DELETE, 0); }, 0},
  };
  int calls = 0;
  Designer->OnModified = [&] { ++calls; };
  for (const Step& s : steps) {
    int before = Designer->ModifiedCount();
    s.Run();
    EXPECT_EQ(Designer->ModifiedCount() - before, s.Added) << s.What;
  }
  EXPECT_EQ(calls, Designer->ModifiedCount());
}

TEST_F(FormDesigner, RenameGoesThroughTheDesigner) {
  TComponent* table = Drop("TTable");
  Designer->Rename(table, "Customers");
  EXPECT_EQ(table->Name(), "Customers");
  EXPECT_EQ(Form->FindComponent("customers"), table);
  Drop("TQuery", "Orders");
  EXPECT_THROW(Designer->Rename(table, "ORDERS"), EComponentError);
  EXPECT_THROW(Designer->Rename(table, "1st"), EComponentError);
  EXPECT_EQ(table->Name(), "Customers");
}

TEST_F(FormDesigner, DeleteKeyDestroysTheSelectionAndSelectsTheForm) {
  auto* log = new TRemovalLog(Form);
  log->SetName("Log");
  TComponent* table = Drop("TTable");
  TComponent* timer = Drop("TTimer");
  Drop("TQuery");
  Designer->SelectComponent(table);
  Designer->AddToSelection(Form);
  Designer->AddToSelection(timer);
  SendMessageA(Form->Handle(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(log->Removed, (std::vector<std::string>{"Table1", "Timer1"}));
  EXPECT_EQ(Form->FindComponent("Table1"), nullptr);
  EXPECT_EQ(Form->FindComponent("Timer1"), nullptr);
  EXPECT_NE(Form->FindComponent("Query1"), nullptr);
  EXPECT_EQ(SelectionNames(), std::vector<std::string>{"Form1"});
}

TEST_F(FormDesigner, DeletingAControlTakesItsChildControls) {
  auto* panel = static_cast<TWinControl*>(Drop("TPanel"));
  auto* button = static_cast<TControl*>(Drop("TButton"));
  auto* label = static_cast<TControl*>(Drop("TLabel"));
  button->SetParent(panel);
  EXPECT_EQ(panel->Parent(), Form);
  EXPECT_EQ(label->Parent(), Form);
  Designer->SelectComponent(panel);
  SendMessageA(Form->Handle(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Form->FindComponent("Panel1"), nullptr);
  EXPECT_EQ(Form->FindComponent("Button1"), nullptr);
  EXPECT_EQ(Form->FindComponent("Label1"), label);
}

TEST_F(FormDesigner, OtherKeysAndMessagesPassThrough) {
  TMessage key{WM_KEYDOWN, 'A', 0, 0};
  TMessage mouse{WM_MOUSEMOVE, 0, 0, 0};
  EXPECT_FALSE(Designer->IsDesignMsg(Form, key));
  EXPECT_FALSE(Designer->IsDesignMsg(Form, mouse));
  TMessage del{WM_KEYDOWN, VK_DELETE, 0, 0};
  EXPECT_TRUE(Designer->IsDesignMsg(Form, del));
}

TEST_F(FormDesigner, ClosingAFormWithComponentsLeavesNoWindows) {
  Drop("TTable");
  Drop("TButton");
  HWND window = Form->Handle();
  std::size_t before = WindowSystem::Current().WindowCount();
  Session->Close(Form);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_LT(WindowSystem::Current().WindowCount(), before);
  EXPECT_TRUE(Session->Roots().empty());
  EXPECT_EQ(WindowSystem::Current().WindowCount(), 1u) << "only the desktop is left";
}

// A dropped button, label, panel or edit shows its name, and keeps following it while it is its
// name; the classes that show no text get none.
TEST_F(FormDesigner, DroppedControlsShowTheirNameUntilTheirTextIsChanged) {
  struct Case {
    const char* Class;
    const char* Property;
    std::string Shown;  // after the drop
  } cases[] = {
      {"TButton", "Caption", "Button1"}, {"TLabel", "Caption", "Label1"},    {"TPanel", "Caption", "Panel1"},
      {"TEdit", "Text", "Edit1"},        {"TComboBox", "Text", "ComboBox1"}, {"TCheckBox", "Caption", "CheckBox1"},
      {"TListBox", "Caption", ""},       {"TPageControl", "Caption", ""},    {"TDBEdit", "Caption", ""},
  };
  auto text = [](TComponent& c, const char* property) {
    for (const TPropertyInfo* p : c.ClassType().AllProperties())
      if (p->Name == property && p->GetString) return p->GetString(c);
    return std::string("(none)");
  };
  for (const Case& c : cases) {
    TComponent* dropped = Drop(c.Class);
    ASSERT_NE(dropped, nullptr) << c.Class;
    EXPECT_EQ(text(*dropped, c.Property), c.Shown) << c.Class;
  }
  TComponent* button = Form->FindComponent("Button1");
  Designer->Rename(button, "OkButton");
  EXPECT_EQ(text(*button, "Caption"), "OkButton");
  for (const TPropertyInfo* p : button->ClassType().AllProperties())
    if (p->Name == "Caption") p->SetString(*button, "Go");
  Designer->Rename(button, "GoButton");
  EXPECT_EQ(text(*button, "Caption"), "Go");
}

TEST_F(FormDesigner, DroppedStandardControlsGetTheirUsualSizeAndTheirPlace) {
  const std::pair<const char*, TRect> cases[] = {{"TButton", Bounds(16, 24, 75, 25)},
                                                 {"TEdit", Bounds(16, 24, 121, 21)},
                                                 {"TLabel", Bounds(16, 24, 32, 13)},
                                                 {"TDBGrid", Bounds(16, 24, 320, 120)},
                                                 {"TPanel", Bounds(16, 24, 185, 41)}};
  for (const auto& [cls, bounds] : cases) {
    auto* control = dynamic_cast<TControl*>(Designer->Drop(Class(cls), {}, TPoint{16, 24}));
    ASSERT_NE(control, nullptr) << cls;
    EXPECT_EQ(control->BoundsRect(), bounds) << cls;
  }
}
