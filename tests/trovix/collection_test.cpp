// The collection pass: what is collected, the records and their buttons, foreign names, the
// deferred requests, renames and removals.
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using CollectionTest = DesignedFormTest;

TEST_F(CollectionTest, PassTakesTheNonVisualComponentsInFormOrder) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  Add("TDataSource", "DataSource1");
  auto* menu = new TMainMenu(Form);
  menu->SetName("MainMenu1");
  Add("TTimer", "Timer1");
  (new TTestControl(Form, TestClass("TButton")))->SetName("Button1");
  (new TTestControl(Form, TestClass("TPanel")))->SetName("Panel1");
  Idle();

  EXPECT_EQ(RecordNames(*bar), (std::vector<std::string>{"Table1", "DataSource1", "MainMenu1", "Timer1"}));
  TNVC* table = RecordOf(*bar, "Table1");
  EXPECT_EQ(table->Title, "Table1");
  EXPECT_EQ(table->ClassName.Text(), "TTable");
}

TEST_F(CollectionTest, ClassRuleComparesExcludedNamesExactlyAlongTheChain) {
  struct Row {
    const char* Class;
    const char* Parent;  // nullptr: a class of the shared test chains
    bool Collected;
  };
  const Row rows[] = {
      {"TStringField", nullptr, false},  {"TIntegerField", nullptr, false},   {"TField", nullptr, false},
      {"Tfield", nullptr, true},         {"TTable", nullptr, true},           {"TButton", nullptr, false},
      {"TPanel", nullptr, false},        {"TMenuitem", "TComponent", true},   {"TTROVEBAR", "TComponent", true},
      {"TControls", "TComponent", true}, {"TMyField", "TStringField", false},
  };
  TTrovebar* bar = AddBar("Trovebar1");
  for (const Row& row : rows) {
    const TClassInfo& cls = row.Parent == nullptr ? TestClass(row.Class)
                            : std::string(row.Parent) == "TComponent"
                                ? MakeRuntimeClass(row.Class, &TComponent::StaticClass())
                                : MakeRuntimeClass(row.Class, &TestClass(row.Parent));
    TTestComponent component(nullptr, cls);
    EXPECT_EQ(bar->CanWeCollect(&component), row.Collected) << row.Class;
  }
  TMenuItem item(nullptr);
  EXPECT_FALSE(bar->CanWeCollect(&item));
  EXPECT_FALSE(bar->CanWeCollect(bar));
  TTrovebar* other = AddBar("Trovebar2");
  EXPECT_FALSE(bar->CanWeCollect(other));
}

TEST_F(CollectionTest, FieldsMenuItemsAndCollectorsAreNeverCollected) {
  TTrovebar* bar = AddBar("Trovebar1");
  AddBar("Trovebar2");
  Add("TTable", "Table1");
  Add("TStringField", "Table1Name");
  Add("Tfield", "OddCase1");
  auto* menu = new TMainMenu(Form);
  menu->SetName("MainMenu1");
  auto* item = new TMenuItem(Form);
  item->SetName("File1");
  menu->Items()->Add(item);
  Idle();
  std::vector<std::string> all = RecordNames(*bar);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Table1Name"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "File1"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Trovebar2"), 0);
}

TEST_F(CollectionTest, RecordButtonHasTheSettingsOfTheCollector) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  bar->AddComponent("Table1", "Customers", "TTable");
  TSpeedButton* button = ButtonOf(*bar, "Table1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Owner(), nullptr);
  EXPECT_EQ(button->Parent(), bar);
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(button->Width(), bar->ButtonWidth());
  EXPECT_EQ(button->Height(), bar->ButtonHeight());
  EXPECT_EQ(button->GroupIndex(), 1);
  EXPECT_FALSE(button->AllowAllUp());
  EXPECT_EQ(button->Layout(), bar->Layout());
  EXPECT_EQ(button->Margin(), bar->Margin());
  EXPECT_EQ(button->Spacing(), bar->Spacing());
  EXPECT_EQ(button->Caption(), "Customers");
  EXPECT_TRUE(button->OnMouseDown());
  EXPECT_TRUE(button->OnDblClick());
  EXPECT_EQ(RecordOf(*bar, "Table1")->Component, nullptr);
}

TEST_F(CollectionTest, UnnamedComponentIsTakenByThePassAfterItIsNamed) {
  TTrovebar* bar = AddBar("Trovebar1");
  TComponent* table = Add("TTable", "");
  Idle();
  EXPECT_EQ(bar->NVCs().Count(), 0);
  table->SetName("Table1");
  bar->Collect();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});
}

TEST_F(CollectionTest, InsertionAndRemovalRequestADeferredPass) {
  TTrovebar* bar = AddBar("Trovebar1");
  Idle();
  TComponent* table = Add("TTable", "");
  table->SetName("Table1");
  EXPECT_EQ(bar->NVCs().Count(), 0) << "the pass waits for the message loop";
  Idle();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});

  Add("TTimer", "Timer1");
  Idle();
  TSpeedButton* timerButton = ButtonOf(*bar, "Timer1");
  delete table;
  Idle();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Timer1"});
  EXPECT_EQ(ButtonOf(*bar, "Timer1"), timerButton);
  int buttons = 0;
  for (TControl* c : bar->ControlList()) buttons += c->Is<TSpeedButton>() ? 1 : 0;
  EXPECT_EQ(buttons, 1);
}

TEST_F(CollectionTest, NotificationsPostNothingUnlessPlainlyDesigning) {
  TTrovebar* bar = AddBar("Trovebar1");
  Idle();
  const auto& queue = WindowSystem::Current().Queue();

  // Same name as the collector: nothing, and not passed on.
  TTestComponent twin(nullptr, TestClass("TTable"));
  twin.SetName("Trovebar1");
  bar->Notification(&twin, opInsert);
  EXPECT_TRUE(queue.empty());

  TTestComponent other(nullptr, TestClass("TTable"));
  other.SetName("Table9");
  for (TComponentStateItem state : {csLoading, csReading, csAncestor}) {
    bar->SetComponentState(state, true);
    bar->Notification(&other, opInsert);
    EXPECT_TRUE(queue.empty()) << static_cast<int>(state);
    bar->SetComponentState(state, false);
  }

  bar->Notification(&other, opRemove);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().Msg, CM_COLLECT);
  EXPECT_EQ(queue.front().WParam, 0u);
  EXPECT_EQ(queue.front().LParam, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(queue.front().Window, bar->Handle());
  bar->Notification(nullptr, opInsert);
  EXPECT_EQ(queue.size(), 1u);
  Idle();
}

TEST_F(CollectionTest, PassDoesNothingWhileTheFormIsRead) {
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TTable", "Table1");
  bar->SetComponentState(csLoading, true);
  Idle();
  bar->Collect();
  EXPECT_EQ(bar->NVCs().Count(), 0);
  bar->SetComponentState(csLoading, false);
  bar->Collect();
  EXPECT_EQ(bar->NVCs().Count(), 1);
}

TEST_F(CollectionTest, CollectRequestOfAnotherCollectorIsIgnored) {
  TTrovebar* a = AddBar("A");
  TTrovebar* b = AddBar("B");
  Idle();
  TComponent* table = Add("TTable", "");
  Idle();
  table->SetName("Table1");
  SendMessageA(a->Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(a->NVCs().Count(), 0);
  EXPECT_EQ(b->NVCs().Count(), 0);
}

TEST_F(CollectionTest, OfTwoRequestsForOneTableTheLastPosterTakesIt) {
  TTrovebar* a = AddBar("A");
  TTrovebar* b = AddBar("B");
  Idle();
  TComponent* table = Add("TTable", "");
  Idle();
  table->SetName("Table1");

  PostMessageA(a->Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(a));
  PostMessageA(b->Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(b));
  Idle();

  EXPECT_EQ(RecordNames(*b), std::vector<std::string>{"Table1"});
  EXPECT_EQ(a->NVCs().Count(), 0);
  EXPECT_EQ(a->ForeignNames().IndexOf("Table1"), 0);
  EXPECT_EQ(b->ForeignNames().Count(), 0);
  // A's pass ran last, so its bar is in front.
  EXPECT_GT(Form->ZOrderOf(a), Form->ZOrderOf(b));
}

TEST_F(CollectionTest, NameHeldElsewhereOrAlreadyHeldChangesNothing) {
  TTrovebar* a = AddBar("A");
  TTrovebar* b = AddBar("B");
  Add("TTable", "Table1");
  Idle();
  a->FreeNVCs();
  b->FreeNVCs();
  TTrovebarTestAccess::ForeignNames(*a).Clear();
  TTrovebarTestAccess::ForeignNames(*b).Clear();

  b->AddComponent("Table1", "Table1", "TTable");
  a->AddComponent("Table1", "Table1", "TTable");
  EXPECT_EQ(a->NVCs().Count(), 0);
  EXPECT_EQ(a->ForeignNames().Items(), std::vector<std::string>{"Table1"});
  // Refused at the first step from now on, also in other letter case.
  a->AddComponent("TABLE1", "x", "TTable");
  EXPECT_EQ(a->ForeignNames().Items(), std::vector<std::string>{"Table1"});
  EXPECT_EQ(a->NVCs().Count(), 0);

  b->AddComponent("Table1", "Other title", "TTable");
  EXPECT_EQ(RecordNames(*b), std::vector<std::string>{"Table1"});
  EXPECT_EQ(RecordOf(*b, "Table1")->Title, "Table1");
}

TEST_F(CollectionTest, RenameIsSeenByTheNextPass) {
  TTrovebar* bar = AddBar("Trovebar1");
  TComponent* table = Add("TTable", "Table1");
  Add("TTimer", "Timer1");
  Idle();
  ASSERT_EQ(RecordNames(*bar), (std::vector<std::string>{"Table1", "Timer1"}));
  table->SetName("Orders");
  bar->Collect();
  EXPECT_EQ(RecordNames(*bar), (std::vector<std::string>{"Timer1", "Orders"}));
  EXPECT_EQ(RecordOf(*bar, "Orders")->Title, "Orders");
}

TEST_F(CollectionTest, RenamedComponentIsNotTakenByASecondCollector) {
  TTrovebar* a = AddBar("A");
  TComponent* table = Add("TTable", "Table1");
  Idle();
  ASSERT_EQ(RecordNames(*a), std::vector<std::string>{"Table1"});
  ASSERT_EQ(RecordOf(*a, "Table1")->Component, table);
  TTrovebar* b = AddBar("B");
  // No notification tells anyone of a rename; B's pass comes before A's next refresh.
  table->SetName("Orders");
  b->Collect();
  EXPECT_EQ(b->NVCs().Count(), 0);
  EXPECT_EQ(b->ForeignNames().IndexOf("Orders"), 0);
  a->Collect();
  EXPECT_EQ(RecordNames(*a), std::vector<std::string>{"Orders"});
  EXPECT_EQ(b->NVCs().Count(), 0);
}

TEST_F(CollectionTest, DestroyedComponentIsForgottenAtOnce) {
  FakeHostServices host;
  TTrovebar* bar = AddBar("Trovebar1");
  TComponent* table = Add("TTable", "Table1");
  Idle();
  ASSERT_EQ(RecordOf(*bar, "Table1")->Component, table);
  TTrovebarTestAccess::Editor(*bar) = GetComponentEditor(table, Designer.get());
  // Between the removal and the pass that drops the record, the record must not use it.
  delete table;
  TNVC* record = RecordOf(*bar, "Table1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Component, nullptr);
  EXPECT_EQ(bar->Editor(), nullptr);
  bar->ComponentRefUpd();
  Idle();
  EXPECT_EQ(bar->NVCs().Count(), 0);
}

TEST_F(CollectionTest, NameOfADeletedComponentBecomesFreeAgain) {
  TTrovebar* a = AddBar("A");
  TTrovebar* b = AddBar("B");
  TComponent* table = Add("TTable", "");
  Idle();
  table->SetName("Table1");
  b->Collect();
  a->Collect();
  ASSERT_EQ(a->ForeignNames().IndexOf("Table1"), 0);

  delete table;
  Idle();
  EXPECT_EQ(a->ForeignNames().Count(), 0);
  EXPECT_EQ(b->NVCs().Count(), 0);

  TComponent* again = Add("TTable", "");
  Idle();
  again->SetName("Table1");
  a->Collect();
  EXPECT_EQ(RecordNames(*a), std::vector<std::string>{"Table1"});
}

TEST_F(CollectionTest, ACollectorThatHoldsNothingEndsAsAPassOverTheWholeFormWould) {
  // A collector that holds nothing may go on from what the last pass of one that held nothing
  // found; whatever changed in between, it ends with the records and foreign names of a pass
  // over the whole form.
  TTrovebar* a = AddBar("A");
  Add("TTable", "Table1");
  Add("TTimer", "Timer1");
  TComponent* unnamed = Add("TTimer", "");
  Idle();
  ASSERT_EQ(RecordNames(*a), (std::vector<std::string>{"Table1", "Timer1"}));
  using Names = std::vector<std::string>;
  struct Step {
    const char* What;
    std::function<void()> Change;
    Names Records, Foreign;
  };
  const Step steps[] = {
      {"nothing", [] {}, {}, {"Table1", "Timer1"}},
      {"a component named", [&] { unnamed->SetName("Timer2"); }, {"Timer2"}, {"Table1", "Timer1"}},
      {"a record let go",
       [&] {
         a->FreeNVC(TTrovebarTestAccess::NVCs(*a)[1]);
         TTrovebarTestAccess::NVCs(*a).Delete(1);
       },
       {"Timer1"},
       {"Table1", "Timer2"}},
      {"a component came", [&] { Add("TQuery", "Query1"); }, {"Query1"}, {"Table1", "Timer1", "Timer2"}},
      {"a component renamed",
       [&] { Form->FindComponent("Table1")->SetName("Orders"); },
       {},
       {"Orders", "Timer1", "Timer2", "Query1"}},
      {"a component gone", [&] { delete Form->FindComponent("Timer2"); }, {}, {"Orders", "Timer1", "Query1"}},
  };
  int made = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    // One that holds nothing passes first, then the change, then another that holds nothing.
    AddBar("Before" + std::to_string(++made))->Collect();
    step.Change();
    TTrovebar* after = AddBar("After" + std::to_string(made));
    after->Collect();
    EXPECT_EQ(RecordNames(*after), step.Records);
    EXPECT_EQ(after->ForeignNames().Items(), step.Foreign);
  }
}

TEST_F(CollectionTest, APassAfterTheRefreshFollowedARenameTakesTheNameItsRecordGaveUp) {
  // A record keeps its old name until a refresh sees the rename: a new component of that name is
  // refused while it does, and taken by the first pass after.
  TTrovebar* bar = AddBar("Trovebar1");
  Add("TDatabase", "Database1");
  Idle();
  Form->FindComponent("Database1")->SetName("Orders");
  Add("TDatabase", "Database1");
  bar->Collect();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"Orders"});
  bar->Collect();
  EXPECT_EQ(RecordNames(*bar), (std::vector<std::string>{"Orders", "Database1"}));
}

TEST_F(CollectionTest, DeletingTheCollectorDuringItsOwnRequestIsSafe) {
  TTrovebar* bar = AddBar("Trovebar1");
  Idle();
  Designer->SelectComponent(bar);
  // The request is handled first and pumps the queue, where the Delete key waits.
  PostMessageA(bar->Handle(), CM_COLLECT, 0, reinterpret_cast<LPARAM>(bar));
  PostMessageA(Form->Handle(), WM_KEYDOWN, VK_DELETE, 0);
  Idle();
  EXPECT_EQ(Form->FindComponent("Trovebar1"), nullptr);
}

// Passes over the whole form end as AddComponent's steps taken one component after another would,
// whatever the collectors' records hold: stale names, names in another case, records resolved to
// a renamed component, components held by several, names barred before; and as the form and the
// records change between the passes. Two forms are made alike from the same draws: on one the
// collectors pass as the designer runs them, on the other they take the steps one by one.
class WholePassTest : public DesignedFormTest {
 protected:
  struct Change {
    std::size_t Bar = 0, What = 0, At = 0;
    std::string Name;
  };
  struct Plan {
    std::vector<std::size_t> Parts;  // what each part is: an index of Classes, a collector, none
    struct Record {
      std::size_t Bar = 0;
      std::string Name;
      std::size_t Resolved = 0;  // a part, or past them for none
    };
    std::vector<Record> Records;
    std::vector<std::pair<std::size_t, std::string>> Barred;
    std::vector<Change> Changes;
  };
  static constexpr const char* Classes[] = {"TTable", "TQuery", "TTimer", "TDataSource", "TStringField", "TButton"};
  static constexpr std::size_t Bar = 6, Unnamed = 7;

  static Plan Draw(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    Plan plan;
    const std::size_t parts = 8 + pick(20);
    for (std::size_t i = 0; i < parts; ++i) plan.Parts.push_back(pick(8));
    plan.Parts[pick(parts)] = Bar;
    auto someName = [&] {
      const std::size_t at = pick(parts + 2);
      if (at >= parts) return "Gone" + std::to_string(at);
      std::string name = PartName(plan, at);
      if (pick(4) == 0)
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return name;
    };
    std::size_t bars = 0;
    for (std::size_t kind : plan.Parts) bars += kind == Bar ? 1 : 0;
    for (std::size_t b = 0; b < bars; ++b) {
      for (std::size_t r = pick(5); r > 0; --r) plan.Records.push_back({b, someName(), pick(parts + 3)});
      for (std::size_t f = pick(3); f > 0; --f) plan.Barred.emplace_back(b, someName());
    }
    for (int round = 0; round < 24; ++round) plan.Changes.push_back({pick(bars), pick(14), pick(parts), someName()});
    return plan;
  }
  static std::string PartName(const Plan& plan, std::size_t at) {
    if (plan.Parts[at] == Unnamed) return "";
    return (plan.Parts[at] == Bar ? "Bar" : "Part") + std::to_string(at);
  }

  // Makes the form of the plan, lets its collectors pass (or take the steps) with the changes in
  // between, and gives what every collector holds and bars after each pass.
  std::vector<std::string> Run(const Plan& plan, bool stepByStep) {
    auto* form = new TForm(nullptr);
    form->SetName("Form1");
    form->SetDesigning(true);
    FakeDesigner designer(form);
    form->SetDesigner(&designer);
    form->SetClientSize(640, 480);
    form->HandleNeeded();
    std::vector<TComponent*> parts;
    std::vector<TTrovebar*> bars;
    for (std::size_t i = 0; i < plan.Parts.size(); ++i) {
      const std::size_t kind = plan.Parts[i];
      TComponent* made = nullptr;
      if (kind == Bar) bars.push_back(static_cast<TTrovebar*>(made = new TTrovebar(form)));
      else if (kind == Unnamed) made = new TTestComponent(form, TestClass("TTimer"));
      else if (kind == 5) made = new TTestControl(form, TestClass(Classes[kind]));
      else made = new TTestComponent(form, TestClass(Classes[kind]));
      made->SetName(PartName(plan, i));
      parts.push_back(made);
    }
    for (const Plan::Record& r : plan.Records) {
      TNVC& record = TTrovebarTestAccess::Append(*bars[r.Bar], r.Name, r.Name, "TTable");
      if (r.Resolved < parts.size()) record.Component = parts[r.Resolved];
    }
    for (const auto& [b, name] : plan.Barred) TTrovebarTestAccess::ForeignNames(*bars[b]).Add(name);

    std::vector<std::string> seen;
    int round = 0;
    for (const Change& change : plan.Changes) {
      ++round;
      TComponent*& part = parts[change.At];
      TTrovebar& bar = *bars[change.Bar];
      const bool plain = part && !part->Is<TTrovebar>();
      switch (change.What) {
        case 0:
          if (plain) part->SetName(part->Name().empty() ? "Named" + std::to_string(round) : "");
          break;
        case 1: {
          auto* made = new TTestComponent(form, TestClass("TTimer"));
          made->SetName("Late" + std::to_string(round));
          parts.push_back(made);
          break;
        }
        case 2:
          if (bar.NVCs().Count() > 0) TTrovebarTestAccess::NVCs(bar)[0]->Name = change.Name;
          break;
        case 3: TTrovebarTestAccess::Append(bar, change.Name, change.Name, "TTimer"); break;
        case 4:
          if (plain) {
            delete part;
            part = nullptr;
          }
          break;
        default: break;
      }
      if (stepByStep) StepByStep(bar, *form);
      else bar.Collect();
      for (const TTrovebar* each : bars) seen.push_back(std::to_string(round) + " " + Holding(*each));
    }
    delete form;
    return seen;
  }

  // The steps of a pass over every component, one by one, as AddComponent takes them.
  static void StepByStep(TTrovebar& bar, TForm& form) {
    TSharedNameList& foreign = TTrovebarTestAccess::ForeignNames(bar);
    for (int i = foreign.Count() - 1; i >= 0; --i)
      if (!form.FindComponent(foreign[i])) foreign.Delete(i);
    auto& records = TTrovebarTestAccess::NVCs(bar);
    for (int i = records.Count() - 1; i >= 0; --i) {
      if (records[i] && form.FindComponent(records[i]->Name)) continue;
      bar.FreeNVC(records[i]);
      records.Delete(i);
    }
    for (int i = 0; i < form.ComponentCount(); ++i) {
      TComponent* c = form.Components(i);
      if (!c->Name().empty() && bar.CanWeCollect(c)) bar.AddComponent(c->Name(), c->Name(), c->ClassName());
    }
    bar.ComponentRefUpd();
  }

  // What a collector holds and bars.
  static std::string Holding(const TTrovebar& bar) {
    std::string text = bar.Name() + ": records";
    for (const auto& r : bar.NVCs())
      text += " " + (r ? r->Name + "/" + r->Title + "/" + (r->Component ? r->Component->Name() : "-") : "<nil>");
    text += "; foreign";
    for (const std::string& name : bar.ForeignNames().Items()) text += " " + name;
    return text;
  }
};

TEST_F(WholePassTest, PassesEndAsTheStepsOneByOne) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const Plan plan = Draw(seed);
    ASSERT_EQ(Run(plan, false), Run(plan, true)) << "seed " << seed;
  }
}

}  // namespace
