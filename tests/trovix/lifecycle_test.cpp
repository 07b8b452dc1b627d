// Construction, defaults, the data-module refusal, destruction and the hand-over of records.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

class TTestDataModule : public TDataModule {
 public:
  TTestDataModule(TComponent* owner, const TClassInfo& cls) : TDataModule(owner), FClass(&cls) {}
  const TClassInfo& ClassType() const override { return *FClass; }

 private:
  const TClassInfo* FClass;
};

std::string RefusalText(const std::string& cls) {
  return "Trovix can be used in your TDataModule after you have changed the Class of the DataModule unit:\r"
         "\r"
         "FROM THIS:\r"
         "   " +
         cls +
         " = class(TDataModule)\r"
         "TO THIS:\r"
         "   " +
         cls +
         " = class(TForm)\r"
         "\r"
         "Close and re-open the module then drop a Trovix. Thank you!";
}

std::vector<std::string> Messages(const HeadlessDialogService& dialogs) {
  std::vector<std::string> texts;
  for (const DialogEvent& e : dialogs.Events())
    texts.push_back((e.What == DialogEvent::Kind::Message ? "message: " : "other: ") + e.Text);
  return texts;
}

using LifecycleTest = DesignedFormTest;

TEST_F(LifecycleTest, DataModuleOwnerIsRefusedWithTheMessageAndNoErrorBox) {
  const TClassInfo& child = MakeRuntimeClass("TDataModule2", &TDataModule::StaticClass());
  const TClassInfo& long40 = MakeRuntimeClass("TCustomerOrdersAndInvoicesDataModuleXYZ1", &TDataModule::StaticClass());
  const TClassInfo& base = MakeRuntimeClass("TBaseModule", &TDataModule::StaticClass());
  const TClassInfo& grandchild = MakeRuntimeClass("TOrdersModule", &base);
  ASSERT_EQ(long40.Name.size(), 40u);

  for (const TClassInfo* cls : {&child, &long40, &grandchild}) {
    SCOPED_TRACE(cls->Name);
    Dialogs().ClearEvents();
    TTestDataModule module(nullptr, *cls);
    module.SetDesigning(true);
    // The designer's drop: construction by class, with what escapes it going to the handler.
    try {
      TTrovebar::StaticClass().Create(&module);
      ADD_FAILURE() << "the collector was made";
    } catch (...) {
      Application().HandleException(std::current_exception());
    }
    EXPECT_EQ(module.ComponentCount(), 0);
    EXPECT_EQ(Messages(Dialogs()), std::vector<std::string>{"message: " + RefusalText(cls->Name)});
  }
}

TEST_F(LifecycleTest, FirstCollectorStartsWithItsDefaults) {
  TTrovebar* bar = AddBar("Trovebar1");
  EXPECT_EQ(bar->Owner(), Form);
  EXPECT_EQ(bar->Parent(), Form);
  EXPECT_TRUE(bar->AutoHide());
  EXPECT_TRUE(bar->Hidden());
  EXPECT_EQ(bar->AttachSide(), asTop);
  EXPECT_EQ(bar->ButtonWidth(), 130);
  EXPECT_EQ(bar->ButtonHeight(), 28);
  EXPECT_EQ(bar->HiddenBarWidth(), 3);
  EXPECT_EQ(bar->Margin(), 2);
  EXPECT_EQ(bar->Spacing(), 2);
  EXPECT_EQ(bar->ScrollTime(), 400);
  EXPECT_TRUE(bar->ShowTitles());
  EXPECT_TRUE(bar->ShowPicture());
  EXPECT_EQ(bar->Layout(), blGlyphLeft);
  EXPECT_TRUE(bar->Designing());
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->NVCs().Count(), 0);
  EXPECT_EQ(bar->ForeignNames().Count(), 0);
  EXPECT_EQ(bar->Editor(), nullptr);
  EXPECT_EQ(bar->VersionInfo().rfind("2.1 (", 0), 0u) << bar->VersionInfo();
  EXPECT_EQ(bar->VersionInfo().back(), ')');
  EXPECT_TRUE(bar->ControlStyle().Contains(csDesignInteractive));
  EXPECT_TRUE(bar->ControlStyle().Contains(csOpaque));

  TTabSet& tabs = bar->TabSet();
  EXPECT_EQ(tabs.Owner(), nullptr);
  EXPECT_EQ(tabs.Parent(), bar);
  EXPECT_FALSE(tabs.DitherBackground());
  EXPECT_EQ(tabs.Height(), 17);
  EXPECT_EQ(tabs.Align(), alBottom);
  EXPECT_TRUE(tabs.OnChange);
  EXPECT_TRUE(tabs.OnMouseMove());

  TPopupMenu& menu = bar->PopupMenu();
  EXPECT_EQ(menu.Owner(), bar);
  ASSERT_EQ(menu.Items()->Count(), 6);
  for (int i = 0; i < 6; ++i) {
    TMenuItem* item = menu.Items()->Items(i);
    EXPECT_EQ(item->Tag(), -1 - i);
    EXPECT_EQ(item->Caption(), "");
    EXPECT_EQ(item->Owner(), bar);
    EXPECT_TRUE(item->OnClick);
  }
}

// The menu is made when it is first wanted. Its items are the collector's own components, as if
// they had been made with it, and being made they ask for no pass of a named, designed collector.
TEST_F(LifecycleTest, PopupMenuIsMadeWhenFirstWantedAndAsksForNoPass) {
  TTrovebar* bar = AddBar("Trovebar1");
  Idle();
  const auto& queue = WindowSystem::Current().Queue();
  ASSERT_TRUE(queue.empty());
  EXPECT_EQ(bar->ComponentCount(), 0);

  TPopupMenu& menu = bar->PopupMenu();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(bar->ComponentCount(), 7);
  EXPECT_EQ(bar->Components(0), &menu);
  EXPECT_EQ(&bar->PopupMenu(), &menu);
  EXPECT_EQ(bar->ComponentCount(), 7);

  // What the collector is told of afterwards asks for a pass as before.
  auto* verb = new TMenuItem(bar);
  EXPECT_EQ(queue.size(), 1u);
  delete verb;
  Idle();
}

TEST_F(LifecycleTest, VersionInfoShowsTheVersionWhateverIsWrittenAndIsNeverStored) {
  TTrovebar* bar = AddBar("Trovebar1");
  const std::string shown = bar->VersionInfo();
  const TPropertyInfo* prop = bar->ClassType().FindProperty("VersionInfo");
  ASSERT_NE(prop, nullptr);
  prop->SetString(*bar, "9.9 typed");
  EXPECT_EQ(bar->VersionInfo(), shown);
  EXPECT_EQ(bar->VersionDummy(), "9.9 typed");
  EXPECT_FALSE(prop->Stored(*bar));
}

TEST_F(LifecycleTest, PublishedPropertiesComeInTheirOrderWithTheirStoredDefaults) {
  struct Row {
    const char* Name;
    std::optional<std::int64_t> Default;
  };
  const Row rows[] = {{"VersionInfo", std::nullopt}, {"AutoHide", 1},        {"AttachSide", 1},  {"ButtonWidth", 130},
                      {"HiddenBarWidth", 3},         {"Font", std::nullopt}, {"Layout", 0},      {"Margin", 2},
                      {"ScrollTime", 400},           {"ShowTitles", 1},      {"ShowPicture", 1}, {"Spacing", 2},
                      {"ButtonHeight", 27}};
  const auto& own = TTrovebar::StaticClass().Properties;
  ASSERT_EQ(own.size(), std::size(rows));
  for (std::size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(own[i].Name, rows[i].Name);
    EXPECT_EQ(own[i].Default, rows[i].Default) << rows[i].Name;
  }
  EXPECT_EQ(TTrovebar::StaticClass().FindProperty("AttachSide")->Names,
            (std::vector<std::string>{"asLeft", "asTop", "asNone"}));
  EXPECT_EQ(TTrovebar::StaticClass().FindProperty("Layout")->Names,
            (std::vector<std::string>{"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}));

  // The constructed height of 28 differs from the stored default, so it is always written.
  TTrovebar* bar = AddBar("Trovebar1");
  const TPropertyInfo* height = TTrovebar::StaticClass().FindProperty("ButtonHeight");
  EXPECT_TRUE(height->Stored(*bar));
  height->SetOrd(*bar, 27);
  ASSERT_EQ(bar->ButtonHeight(), 27);
  EXPECT_FALSE(height->Stored(*bar)) << "a height of 27 is left out and comes back as the constructed 28";
  EXPECT_FALSE(TTrovebar::StaticClass().FindProperty("ButtonWidth")->Stored(*bar));
  EXPECT_FALSE(TTrovebar::StaticClass().FindProperty("AutoHide")->Stored(*bar));
  EXPECT_EQ(TTrovebar::StaticClass().FindProperty("Font")->Stored(*bar), bar->IsFontStored());
}

TEST_F(LifecycleTest, AutoHideIsTakenFromTheCollectorsOnTheSameSide) {
  struct Other {
    TAttachSide Side;
    bool AutoHide;
  };
  struct Row {
    std::vector<Other> Others;
    bool AutoHide;
    bool Hidden;
  };
  const Row rows[] = {
      {{{asTop, false}}, false, false},
      {{{asLeft, false}}, true, true},
      {{{asTop, false}, {asTop, true}}, true, false},
      {{{asTop, true}, {asTop, false}}, false, false},
      {{{asNone, false}, {asTop, true}}, true, true},
  };
  for (const Row& row : rows) {
    TearDown();
    SetUp();
    for (std::size_t i = 0; i < row.Others.size(); ++i) {
      TTrovebar* other = AddBar("Other" + std::to_string(i));
      TTrovebarTestAccess::AttachSide(*other) = row.Others[i].Side;
      TTrovebarTestAccess::AutoHide(*other) = row.Others[i].AutoHide;
    }
    TTrovebar* bar = AddBar("NewBar");
    EXPECT_EQ(bar->AutoHide(), row.AutoHide) << "case " << (&row - rows);
    EXPECT_EQ(bar->Hidden(), row.Hidden) << "case " << (&row - rows);
  }
}

// What a new collector takes from the others is kept from one collector made to the next: it must
// follow the others' changes of side and AutoHide, and collectors that go.
TEST_F(LifecycleTest, AutoHideIsTakenFromTheCollectorsAsTheyAreNowOneAfterAnother) {
  struct Step {
    std::function<void()> Act;  // before the next collector is made
    bool AutoHide;
    bool Hidden;
  };
  TTrovebar* bars[8] = {};
  auto bar = [&](int i) { return bars[i]; };
  const Step steps[] = {
      {[] {}, true, true},
      {[&] { bar(0)->SetAutoHide(false); }, false, false},
      // Nobody left on the top.
      {[&] {
         bar(0)->SetAttachSide(asLeft);
         bar(1)->SetAttachSide(asLeft);
       },
       true, true},
      // One that does not hide comes back to the top, before the one made there last.
      {[&] { bar(1)->SetAttachSide(asTop); }, true, false},
      // And goes.
      {[&] {
         delete bar(1);
         bars[1] = nullptr;
       },
       true, true},
      {[&] { bar(2)->SetAutoHide(false); }, false, false},
      // The one made last, not heard yet, goes to the left, as one read from a file does, where
      // it does not hide; then, heard already, it comes back to the top.
      {[&] {
         bar(0)->SetAutoHide(true);
         TTrovebarTestAccess::AutoHide(*bar(5)) = false;
         bar(5)->SetAttachSide(asLeft);
       },
       true, true},
      {[&] { bar(5)->SetAttachSide(asTop); }, true, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].Act();
    bars[i] = AddBar("Bar" + std::to_string(i));
    EXPECT_EQ(bars[i]->AutoHide(), steps[i].AutoHide) << "step " << i;
    EXPECT_EQ(bars[i]->Hidden(), steps[i].Hidden) << "step " << i;
  }
}

TEST_F(LifecycleTest, OutsideTheDesignerTheCollectorIsInvisibleAndInert) {
  TForm running(nullptr);
  running.HandleNeeded();
  auto* bar = new TTrovebar(&running);
  bar->SetName("Trovebar1");
  auto* table = new TTestComponent(&running, TestClass("TTable"));
  table->SetName("Table1");
  Idle();
  bar->Collect();
  EXPECT_FALSE(bar->Designing());
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->NVCs().Count(), 0);
}

class HandOverTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    A = AddBar("A");
    B = AddBar("B");
    C = AddBar("C");
    for (const char* name : {"P", "Q", "R", "X"}) Add("TTable", name);
    Idle();
    // Whoever took them in the passes gives them up; the case sets the records itself.
    for (TTrovebar* bar : {A, B, C}) {
      bar->FreeNVCs();
      TTrovebarTestAccess::ForeignNames(*bar).Clear();
    }
    Dialogs().ClearEvents();
  }
  TTrovebar* A = nullptr;
  TTrovebar* B = nullptr;
  TTrovebar* C = nullptr;
};

TEST_F(HandOverTest, RecordsGoToTheFirstOtherCollectorLastFirstWithTheMessage) {
  A->AddComponent("P", "Title P", "TTable");
  A->AddComponent("Q", "Q", "TTable");
  A->AddComponent("R", "R", "TTable");
  B->AddComponent("X", "X", "TTable");
  // A name held before by another collector does not keep the receiver from taking it.
  TTrovebarTestAccess::ForeignNames(*B).Add("q");

  delete A;
  A = nullptr;

  EXPECT_EQ(RecordNames(*B), (std::vector<std::string>{"X", "R", "Q", "P"}));
  EXPECT_EQ(RecordOf(*B, "P")->Title, "Title P");
  EXPECT_EQ(RecordOf(*B, "P")->ClassName.Text(), "TTable");
  EXPECT_NE(ButtonOf(*B, "P"), nullptr);
  EXPECT_EQ(ButtonOf(*B, "P")->Parent(), B);
  EXPECT_EQ(B->ForeignNames().IndexOf("Q"), -1);
  EXPECT_EQ(C->NVCs().Count(), 0);
  EXPECT_EQ(
      Messages(Dialogs()),
      std::vector<std::string>{"message: Collected components of \"A\" has been moved to \"B\", due to Delete action"});
}

TEST_F(HandOverTest, MessageIsShownAlsoWhenTheReceiverRefusesTheRecord) {
  A->AddComponent("P", "P", "TTable");
  // A third collector holding the same name, as a crafted form file could make it.
  auto record = std::make_unique<TNVC>();
  record->Name = "P";
  TTrovebarTestAccess::NVCs(*C).Add(std::move(record));

  delete A;
  A = nullptr;
  EXPECT_EQ(B->NVCs().Count(), 0);
  EXPECT_EQ(B->ForeignNames().IndexOf("P"), 0);
  EXPECT_EQ(
      Messages(Dialogs()),
      std::vector<std::string>{"message: Collected components of \"A\" has been moved to \"B\", due to Delete action"});
}

TEST_F(HandOverTest, NoMessageWhenTheDeletedCollectorHeldNothing) {
  B->AddComponent("X", "X", "TTable");
  delete A;
  A = nullptr;
  EXPECT_TRUE(Dialogs().Events().empty());
  EXPECT_EQ(RecordNames(*B), std::vector<std::string>{"X"});
}

TEST_F(HandOverTest, ClosingTheFormHandsNothingOverAndShowsNothing) {
  A->AddComponent("P", "P", "TTable");
  B->AddComponent("Q", "Q", "TTable");
  delete Form;
  Form = nullptr;
  EXPECT_TRUE(Dialogs().Events().empty());
}

TEST_F(LifecycleTest, DeletingTheOnlyCollectorShowsNoMessageAndStopsItsTimers) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  Idle();
  bar->Collect();
  ASSERT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});
  HWND window = bar->Handle();
  delete bar;
  EXPECT_TRUE(Dialogs().Events().empty());
  EXPECT_FALSE(WindowSystem::Current().IsWindow(window));
  EXPECT_FALSE(WindowSystem::Current().HasTimer(window, 1));
  EXPECT_FALSE(WindowSystem::Current().HasTimer(window, 2));
  EXPECT_EQ(Form->ComponentCount(), 1);
}

TEST_F(LifecycleTest, CollectRequestOfThisCollectorRunsThePass) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  Idle();
  bar->FreeNVCs();
  SendMessageA(bar->Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});
}

}  // namespace
