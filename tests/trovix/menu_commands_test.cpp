// The commands of the buttons' popup menu, clicked through the headless popup service.
#include <optional>
#include <utility>

#include "tests/trovix/fixture.h"

namespace {

using Kind = DialogEvent::Kind;

class MenuCommandsTest : public EditedFormTest {
 protected:
  // A right press on the record's button: selects its component and opens the menu.
  void RightPress(TTrovebar* bar, const std::string& name) {
    TSpeedButton* b = ButtonOf(*bar, name);
    ASSERT_NE(b, nullptr) << "no button for " << name;
    bar->BtnClick(b, mbRight, {}, 3, 3);
    ASSERT_EQ(Popups().OpenMenu(), &bar->PopupMenu());
  }

  static TMenuItem* ItemWithTag(TMenuItem* parent, int tag) {
    for (int i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Items(i);
      if (item->Tag() == tag && item->OnClick) return item;
      if (TMenuItem* sub = ItemWithTag(item, tag)) return sub;
    }
    return nullptr;
  }

  // Clicks the open menu's item of that tag. The item is enabled first, as a menu left open
  // while the bar changed would show it.
  void Click(TTrovebar* bar, int tag) {
    TMenuItem* item = ItemWithTag(bar->PopupMenu().Items(), tag);
    ASSERT_NE(item, nullptr) << "no item with tag " << tag;
    item->SetEnabled(true);
    Popups().ClickItem(*item);
  }

  std::vector<Kind> EventKinds() const {
    std::vector<Kind> kinds;
    for (const DialogEvent& e : HeadlessDialogs()->Events()) kinds.push_back(e.What);
    return kinds;
  }
};

TEST_F(MenuCommandsTest, AboutShowsStoredClassAndLiveParentClass) {
  struct Row {
    std::string cls, name, title, storedClass, expected;
  };
  const Row rows[] = {
      {"TTable", "Table1", "Customers", "TQuery",
       "Title: Customers\rName:  Table1\rClass: TQuery\rInherited Class: TDBDataSet"},
      {"TTimer", "Timer1", "Timer1", "TTimer",
       "Title: Timer1\rName:  Timer1\rClass: TTimer\rInherited Class: TComponent"},
      {"TTimer", "Timer1", "%s and %d", "TTimer",
       "Title: %s and %d\rName:  Timer1\rClass: TTimer\rInherited Class: TComponent"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    TearDown();
    SetUp();
    TTrovebar* bar = AddBar("Bar1");
    Add(row.cls, row.name);
    bar->AddComponent(row.name, row.title, row.storedClass);
    bar->ComponentRefUpd();
    RightPress(bar, row.name);
    Dialogs().ClearEvents();
    Click(bar, -1);
    ASSERT_EQ(EventKinds(), std::vector<Kind>{Kind::Message});
    EXPECT_EQ(Dialogs().Events()[0].Text, row.expected);
  }
}

TEST_F(MenuCommandsTest, VerbItemRunsThatVerbOfTheEditor) {
  Host->GiveVerbs(TestClass("TDataSet"), {"Fields Editor...", "Explore"});
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}});
  RightPress(bar, "Table1");
  Click(bar, 1);
  EXPECT_EQ(Host->Log, std::vector<std::string>{"verb 1 Table1"});
}

TEST_F(MenuCommandsTest, TagsOutsideTheTableDoNothing) {
  Host->GiveVerbs(TestClass("TDataSet"), {"Fields Editor..."});
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}, {"TTable", "Table2"}});
  AddBar("Bar2");
  RightPress(bar, "Table2");
  Dialogs().ClearEvents();
  for (int tag : {1000, 5000, -2, -7, -99, -200, -1000}) {
    SCOPED_TRACE(tag);
    auto* item = new TMenuItem(bar);  // owned by the collector, like the menu's own items
    item->SetCaption("Bar2");
    item->SetTag(tag);
    bar->PopupVerbMenuClick(item);
    EXPECT_TRUE(Host->Log.empty());
    EXPECT_TRUE(Dialogs().Events().empty());
    EXPECT_EQ(RecordNames(*bar), (std::vector<std::string>{"Table1", "Table2"}));
    EXPECT_NE(Form->FindComponent("Table2"), nullptr);
  }
}

TEST_F(MenuCommandsTest, ChangeTitle) {
  struct Row {
    const char* what;
    std::vector<std::optional<std::string>> answers;
    std::string timerTitle;  // the third record's title
    std::string expectedTitle;
    int expectedModified;
    std::vector<Kind> expectedDialogs;
    std::string clashText;
  };
  const std::string customersClash = "Customers is allready assigned to Table1, please enter another title";
  const std::vector<Row> rows = {
      {"OK without editing", {"Orders"}, "Timer1", "Orders", 0, {Kind::Input}, ""},
      {"Cancel after editing", {std::nullopt}, "Timer1", "Orders", 0, {Kind::Input}, ""},
      {"a free title", {"Sales"}, "Timer1", "Sales", 1, {Kind::Input}, ""},
      {"differs only in case", {"customers"}, "Timer1", "customers", 1, {Kind::Input}, ""},
      {"empty and free", {""}, "Timer1", "", 1, {Kind::Input}, ""},
      {"clash, then Cancel",
       {"Customers", std::nullopt},
       "Timer1",
       "Orders",
       0,
       {Kind::Input, Kind::MessageDlg, Kind::Input},
       customersClash},
      {"clash, then a free title",
       {"Customers", "Sales"},
       "Timer1",
       "Sales",
       1,
       {Kind::Input, Kind::MessageDlg, Kind::Input},
       customersClash},
      {"empty and taken",
       {"", std::nullopt},
       "",
       "Orders",
       0,
       {Kind::Input, Kind::MessageDlg, Kind::Input},
       " is allready assigned to Timer1, please enter another title"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}, {"TTable", "Table2"}, {"TTimer", "Timer1"}});
    RecordOf(*bar, "Table1")->Title = "Customers";
    RecordOf(*bar, "Table2")->Title = "Orders";
    RecordOf(*bar, "Timer1")->Title = row.timerTitle;
    RightPress(bar, "Table2");
    Dialogs().ClearEvents();
    for (const auto& answer : row.answers) Dialogs().QueueInputAnswer(answer);

    Click(bar, -3);

    EXPECT_EQ(RecordOf(*bar, "Table2")->Title, row.expectedTitle);
    EXPECT_EQ(RecordOf(*bar, "Table1")->Title, "Customers");
    EXPECT_EQ(Designer->ModifiedCount, row.expectedModified);
    ASSERT_EQ(EventKinds(), row.expectedDialogs);
    for (const DialogEvent& e : Dialogs().Events()) {
      if (e.What == Kind::Input) {
        EXPECT_EQ(e.Caption, "Title of Table2");
        EXPECT_EQ(e.Prompt, "Title");
        EXPECT_EQ(e.Value, "Orders") << "every dialog starts from the stored title";
      } else {
        EXPECT_EQ(e.Text, row.clashText);
        EXPECT_EQ(e.Type, mtError);
        EXPECT_EQ(e.Buttons, TMsgDlgButtons{mbOK});
      }
    }
  }
}

TEST_F(MenuCommandsTest, ChangeTitleIgnoresTitlesOfOtherCollectors) {
  TTrovebar* x = Collected("X", {{"TTable", "Table1"}});
  TTrovebar* y = AddBar("Y");
  Add("TTable", "Table2");
  y->Collect();
  ASSERT_EQ(RecordNames(*y), std::vector<std::string>{"Table2"});
  RecordOf(*x, "Table1")->Title = "Shared";
  RightPress(y, "Table2");
  Dialogs().QueueInputAnswer("Shared");
  Click(y, -3);
  EXPECT_EQ(RecordOf(*y, "Table2")->Title, "Shared");
  EXPECT_EQ(Designer->ModifiedCount, 1);
}

TEST_F(MenuCommandsTest, MovesExchangeWithTheNeighbour) {
  struct Row {
    int tag;
    std::string pressed;
    std::vector<std::string> expected;
  };
  const Row rows[] = {{-6, "A", {"B", "A", "C"}}, {-5, "C", {"A", "C", "B"}}, {-5, "B", {"B", "A", "C"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.tag) + " on " + row.pressed);
    TearDown();
    SetUp();
    TTrovebar* bar = Collected("Bar1", {{"TTimer", "A"}, {"TTimer", "B"}, {"TTimer", "C"}});
    RightPress(bar, row.pressed);
    Dialogs().ClearEvents();
    Click(bar, row.tag);
    EXPECT_EQ(RecordNames(*bar), row.expected);
    EXPECT_EQ(Designer->ModifiedCount, 0);
    EXPECT_TRUE(Dialogs().Events().empty());
  }
}

TEST_F(MenuCommandsTest, IndexErrorsReachTheErrorBoxAndChangeNothing) {
  struct Row {
    const char* what;
    int tag;
    std::string pressed;
    enum { Keep, SelectForm, SelectNothing } selection;
  };
  const Row rows[] = {
      {"move back on the first", -5, "A", Row::Keep},
      {"move forward on the last", -6, "C", Row::Keep},
      {"About without a current record", -1, "A", Row::SelectForm},
      {"Change Title without a current record", -3, "A", Row::SelectForm},
      {"move back without a current record", -5, "B", Row::SelectForm},
      {"move forward without a current record", -6, "B", Row::SelectForm},
      {"Move To without a current record", -100, "A", Row::SelectForm},
      {"About with an empty selection", -1, "A", Row::SelectNothing},
      {"Delete with an empty selection", -4, "A", Row::SelectNothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    TTrovebar* bar = Collected("X", {{"TTimer", "A"}, {"TTimer", "B"}, {"TTimer", "C"}});
    TTrovebar* other = AddBar("Y");
    RightPress(bar, row.pressed);
    if (row.selection == Row::SelectForm) Designer->Selection = {Form};
    if (row.selection == Row::SelectNothing) Designer->Selection.clear();
    Dialogs().ClearEvents();

    Click(bar, row.tag);

    ASSERT_EQ(EventKinds(), std::vector<Kind>{Kind::Exception});
    EXPECT_EQ(Dialogs().Events()[0].ExceptionClass, "EListError");
    EXPECT_EQ(RecordNames(*bar), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(bar->ForeignNames().Count(), 0);
    EXPECT_EQ(other->NVCs().Count(), 0);
    EXPECT_NE(Form->FindComponent(row.pressed), nullptr);
    EXPECT_EQ(Designer->ModifiedCount, 0);
  }
}

TEST_F(MenuCommandsTest, VerbAndDeleteRunWithoutACurrentRecord) {
  Host->GiveVerbs(TestClass("TTimer"), {"Start"});
  TTrovebar* x = Collected("X", {{"TTimer", "A"}});
  TTrovebar* y = AddBar("Y");
  TComponent* held = Add("TTimer", "Z");
  y->Collect();
  ASSERT_EQ(RecordNames(*y), std::vector<std::string>{"Z"});

  RightPress(x, "A");
  Designer->Selection = {held};
  Click(x, 0);
  EXPECT_EQ(Host->Log, std::vector<std::string>{"verb 0 A"});

  RightPress(x, "A");
  Designer->Selection = {held};
  Click(x, -4);
  EXPECT_EQ(Form->FindComponent("Z"), nullptr) << "the designer deleted its selection";
  EXPECT_NE(Form->FindComponent("A"), nullptr);
}

TEST_F(MenuCommandsTest, DeleteRemovesTheComponentAndThePassDropsItsRecord) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "A"}, {"TTimer", "B"}});
  RightPress(bar, "B");
  Click(bar, -4);
  EXPECT_EQ(Form->FindComponent("B"), nullptr);
  Idle();
  EXPECT_EQ(RecordNames(*bar), std::vector<std::string>{"A"});
}

TEST_F(MenuCommandsTest, MoveToHandsTheRecordToTheNamedCollector) {
  TTrovebar* x = AddBar("X");
  TTrovebar* y = AddBar("Y");
  Add("TTable", "Table1");
  Add("TTable", "Table2");
  x->Collect();
  Add("TTimer", "Timer1");
  y->Collect();
  ASSERT_EQ(RecordNames(*x), (std::vector<std::string>{"Table1", "Table2"}));
  ASSERT_EQ(RecordNames(*y), std::vector<std::string>{"Timer1"});
  ASSERT_GE(y->ForeignNames().IndexOf("Table1"), 0) << "Y met X's records in its pass";
  RecordOf(*x, "Table1")->Title = "Customers";

  RightPress(x, "Table1");
  Click(x, -100);

  EXPECT_EQ(RecordNames(*x), std::vector<std::string>{"Table2"});
  EXPECT_GE(x->ForeignNames().IndexOf("Table1"), 0);
  EXPECT_EQ(RecordNames(*y), (std::vector<std::string>{"Timer1", "Table1"}));
  EXPECT_LT(y->ForeignNames().IndexOf("Table1"), 0);
  EXPECT_GE(y->ForeignNames().IndexOf("Table2"), 0) << "only the moved name leaves Y's list";
  TNVC* moved = RecordOf(*y, "Table1");
  EXPECT_EQ(moved->Title, "Customers");
  EXPECT_EQ(moved->ClassName.Text(), "TTable");
  EXPECT_EQ(moved->Component, Form->FindComponent("Table1")) << "the receiver was refreshed";
  EXPECT_NE(moved->Button, nullptr);
  EXPECT_EQ(Designer->ModifiedCount, 0);

  x->Collect();
  EXPECT_EQ(RecordNames(*x), std::vector<std::string>{"Table2"}) << "X does not take it back";
}

TEST_F(MenuCommandsTest, MoveToAGoneCollectorKeepsTheRecord) {
  struct Row {
    const char* what;
    bool reuseName;
  };
  const Row rows[] = {{"target renamed", false}, {"target renamed, its old name now a timer's", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    TTrovebar* x = Collected("X", {{"TTable", "Table1"}, {"TTable", "Table2"}});
    TTrovebar* y = AddBar("Y");
    RightPress(x, "Table1");
    y->SetName("Z");
    if (row.reuseName) Add("TTimer", "Y");
    Dialogs().ClearEvents();

    Click(x, -100);

    EXPECT_EQ(RecordNames(*x), (std::vector<std::string>{"Table1", "Table2"}));
    EXPECT_EQ(x->ForeignNames().Count(), 0);
    EXPECT_EQ(y->NVCs().Count(), 0);
    EXPECT_TRUE(Dialogs().Events().empty());
  }
}

}  // namespace
