// Presses on the bar's buttons: selection, the component editor and the popup menu.
#include <utility>

#include "tests/trovix/fixture.h"

namespace {

class ButtonPressTest : public EditedFormTest {
 protected:
  void Press(TTrovebar* bar, const std::string& name, TMouseButton button = mbRight, int x = 5, int y = 7) {
    TSpeedButton* b = ButtonOf(*bar, name);
    ASSERT_NE(b, nullptr) << "no button for " << name;
    bar->BtnClick(b, button, {}, x, y);
  }

  static std::vector<std::string> Captions(TMenuItem* item) {
    std::vector<std::string> out;
    for (int i = 0; i < item->Count(); ++i) out.push_back(item->Items(i)->Caption());
    return out;
  }
  static std::vector<int> Tags(TMenuItem* item) {
    std::vector<int> out;
    for (int i = 0; i < item->Count(); ++i) out.push_back(item->Items(i)->Tag());
    return out;
  }
};

TEST_F(ButtonPressTest, RightPressBuildsTheSixFixedItemsAndOpensAtThePressPoint) {
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}});
  ASSERT_EQ(RecordNames(*bar), std::vector<std::string>{"Table1"});

  Press(bar, "Table1", mbRight, 5, 7);

  TMenuItem* items = bar->PopupMenu().Items();
  EXPECT_EQ(Captions(items), (std::vector<std::string>{"About \"Table1\"", "Move To", "Change Title of \"Table1\"",
                                                       "Delete \"Table1\"", "MOVE LEFT", "MOVE RIGHT"}));
  EXPECT_EQ(Tags(items), (std::vector<int>{-1, -2, -3, -4, -5, -6}));
  EXPECT_FALSE(items->Items(1)->OnClick) << "the Move To holder has no click handler";

  EXPECT_EQ(Popups().OpenMenu(), &bar->PopupMenu());
  TSpeedButton* button = ButtonOf(*bar, "Table1");
  TPoint expected = button->Parent()->ClientToScreen(TPoint{button->Left() + 5, button->Top() + 7});
  EXPECT_EQ(Popups().OpenedAt(), expected);
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form->FindComponent("Table1")});
  ASSERT_NE(bar->Editor(), nullptr);
  EXPECT_EQ(bar->Editor()->Component(), Form->FindComponent("Table1"));
}

TEST_F(ButtonPressTest, MoveItemsAreEnabledByThePressedRecordsPosition) {
  struct Row {
    int records;
    int pressed;
    bool backEnabled;
    bool forwardEnabled;
  };
  const Row rows[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 2, true, false}, {3, 1, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE("records " + std::to_string(row.records) + ", pressed " + std::to_string(row.pressed));
    TearDown();
    SetUp();
    std::vector<std::pair<std::string, std::string>> components;
    for (int i = 0; i < row.records; ++i) components.push_back({"TTimer", "Timer" + std::to_string(i + 1)});
    TTrovebar* bar = Collected("Bar1", components);
    Press(bar, "Timer" + std::to_string(row.pressed + 1));
    TMenuItem* items = bar->PopupMenu().Items();
    EXPECT_EQ(items->Items(4)->Enabled(), row.backEnabled);
    EXPECT_EQ(items->Items(5)->Enabled(), row.forwardEnabled);
  }
}

TEST_F(ButtonPressTest, MoveCaptionsFollowTheSide) {
  struct Row {
    TAttachSide side;
    const char* back;
    const char* forward;
  };
  const Row rows[] = {
      {asLeft, "MOVE UP", "MOVE DOWN"}, {asTop, "MOVE LEFT", "MOVE RIGHT"}, {asNone, "MOVE LEFT", "MOVE RIGHT"}};
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}});
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.side));
    bar->SetAttachSide(row.side);
    ASSERT_EQ(bar->AttachSide(), row.side);
    Press(bar, "Timer1");
    EXPECT_EQ(bar->PopupMenu().Items()->Items(4)->Caption(), row.back);
    EXPECT_EQ(bar->PopupMenu().Items()->Items(5)->Caption(), row.forward);
  }
}

TEST_F(ButtonPressTest, LoneCollectorHasAnEmptyDisabledMoveTo) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}});
  Press(bar, "Timer1");
  TMenuItem* moveTo = bar->PopupMenu().Items()->Items(1);
  EXPECT_EQ(moveTo->Count(), 0);
  EXPECT_FALSE(moveTo->Enabled());
}

TEST_F(ButtonPressTest, MoveToListsEveryOtherCollectorInFormOrder) {
  TTrovebar* a = AddBar("A");
  TTrovebar* b = AddBar("B");
  TTrovebar* c = AddBar("C");
  c->SetAttachSide(asLeft);  // listed whatever its side
  Add("TTimer", "Timer1");
  b->Collect();
  ASSERT_EQ(RecordNames(*b), std::vector<std::string>{"Timer1"});
  (void)a;

  // Twice: the second press rebuilds the submenu instead of adding to it.
  for (int press = 0; press < 2; ++press) {
    Press(b, "Timer1");
    TMenuItem* moveTo = b->PopupMenu().Items()->Items(1);
    EXPECT_EQ(Captions(moveTo), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Tags(moveTo), (std::vector<int>{-100, -101}));
    EXPECT_TRUE(moveTo->Enabled());
  }
}

TEST_F(ButtonPressTest, VerbsComeFirstAndTheMenuIsTrimmedAtTheNextPress) {
  Host->GiveVerbs(TestClass("TDataSet"), {"Fields Editor...", "Explore"});
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}, {"TTimer", "Timer1"}});
  TMenuItem* items = bar->PopupMenu().Items();
  const std::vector<std::string> fixedForTimer = {"About \"Timer1\"",  "Move To",   "Change Title of \"Timer1\"",
                                                  "Delete \"Timer1\"", "MOVE LEFT", "MOVE RIGHT"};

  Press(bar, "Table1");
  EXPECT_EQ(Captions(items),
            (std::vector<std::string>{"Fields Editor...", "Explore", "-", "About \"Table1\"", "Move To",
                                      "Change Title of \"Table1\"", "Delete \"Table1\"", "MOVE LEFT", "MOVE RIGHT"}));
  EXPECT_EQ(Tags(items), (std::vector<int>{0, 1, 0, -1, -2, -3, -4, -5, -6}));
  EXPECT_TRUE(items->Items(2)->IsLine());
  EXPECT_FALSE(items->Items(2)->OnClick) << "the separator reaches no command";
  EXPECT_TRUE(items->Items(0)->OnClick);

  Press(bar, "Timer1");
  EXPECT_EQ(Captions(items), fixedForTimer) << "an editor without verbs gives the six fixed items, no separator";

  Press(bar, "Table1");
  Press(bar, "Table1");
  EXPECT_EQ(items->Count(), 9) << "each press trims the previous verbs before adding its own";
}

TEST_F(ButtonPressTest, LeftAndMiddlePressesSelectWithoutAMenu) {
  for (TMouseButton button : {mbLeft, mbMiddle}) {
    SCOPED_TRACE(static_cast<int>(button));
    TearDown();
    SetUp();
    TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}, {"TTable", "Table1"}});
    Designer->Selection.clear();
    Press(bar, "Table1", button);
    TComponent* table = Form->FindComponent("Table1");
    EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{table});
    ASSERT_NE(bar->Editor(), nullptr);
    EXPECT_EQ(bar->Editor()->Component(), table);
    EXPECT_EQ(Popups().OpenMenu(), nullptr);
    EXPECT_FALSE(ButtonOf(*bar, "Table1")->Down()) << "the press itself does not put the button down";
    EXPECT_EQ(bar->PopupMenu().Items()->Items(0)->Caption(), "") << "the menu is not built";
  }
}

TEST_F(ButtonPressTest, EachPressReplacesTheEditor) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}, {"TTable", "Table1"}});
  Press(bar, "Timer1", mbLeft);
  EXPECT_EQ(bar->Editor()->Component(), Form->FindComponent("Timer1"));
  Press(bar, "Table1", mbLeft);
  EXPECT_EQ(bar->Editor()->Component(), Form->FindComponent("Table1"));
}

TEST_F(ButtonPressTest, RightPressPutsItsButtonDownAndReleasesTheOther) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}, {"TTable", "Table1"}});
  Press(bar, "Timer1");
  Press(bar, "Table1");
  EXPECT_FALSE(ButtonOf(*bar, "Timer1")->Down());
  EXPECT_TRUE(ButtonOf(*bar, "Table1")->Down());
}

TEST_F(ButtonPressTest, PressOnARecordNotYetResolvedDoesNothing) {
  TTrovebar* bar = AddBar("Bar1");
  Add("TTimer", "Timer1");
  // As the stored list leaves a record before the first refresh: no component yet.
  bar->AddComponent("Timer1", "Timer1", "TTimer");
  ASSERT_EQ(RecordNames(*bar), std::vector<std::string>{"Timer1"});
  ASSERT_EQ(RecordOf(*bar, "Timer1")->Component, nullptr);
  Designer->Selection = {Form};

  Press(bar, "Timer1");

  EXPECT_EQ(bar->Editor(), nullptr);
  EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form});
  EXPECT_EQ(Popups().OpenMenu(), nullptr);
}

TEST_F(ButtonPressTest, PressFromAnUnknownSenderStandsForTheFirstRecord) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}, {"TTable", "Table1"}});
  TComponent* stranger = Add("TTimer", "Timer9");
  bar->BtnClick(stranger, mbRight, {}, 1, 1);
  EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form->FindComponent("Timer1")});
  EXPECT_EQ(bar->PopupMenu().Items()->Items(0)->Caption(), "About \"Timer1\"");
  EXPECT_FALSE(bar->PopupMenu().Items()->Items(4)->Enabled());
  EXPECT_EQ(Popups().OpenMenu(), &bar->PopupMenu());
}

TEST_F(ButtonPressTest, PressOnAnEmptyBarDoesNothing) {
  TTrovebar* bar = AddBar("Bar1");
  bar->Collect();
  ASSERT_EQ(bar->NVCs().Count(), 0);
  Designer->Selection = {Form};
  bar->BtnClick(bar, mbRight, {}, 1, 1);
  EXPECT_EQ(bar->Editor(), nullptr);
  EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form});
  EXPECT_EQ(Popups().OpenMenu(), nullptr);
}

TEST_F(ButtonPressTest, TitleHoldingFormatTextIsShownAsItStands) {
  TTrovebar* bar = Collected("Bar1", {{"TTimer", "Timer1"}});
  RecordOf(*bar, "Timer1")->Title = "50%s off %d %%";
  Press(bar, "Timer1");
  EXPECT_EQ(bar->PopupMenu().Items()->Items(0)->Caption(), "About \"50%s off %d %%\"");
}

TEST_F(ButtonPressTest, DoubleClickRunsTheEditorsDefaultAction) {
  Host->GiveVerbs(TestClass("TDataSet"), {"Fields Editor..."});
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}, {"TTable", "Table2"}});

  bar->BtnDblClick(ButtonOf(*bar, "Table1"));
  EXPECT_TRUE(Host->Log.empty()) << "no press yet, so no editor";

  Press(bar, "Table2", mbLeft);
  bar->BtnDblClick(ButtonOf(*bar, "Table2"));
  EXPECT_EQ(Host->Log, std::vector<std::string>{"edit Table2"});
}

TEST_F(ButtonPressTest, DoubleClickAfterTheComponentWentDoesNothing) {
  Host->GiveVerbs(TestClass("TDataSet"), {"Fields Editor..."});
  TTrovebar* bar = Collected("Bar1", {{"TTable", "Table1"}, {"TTable", "Table2"}});
  Press(bar, "Table2", mbLeft);
  TSpeedButton* other = ButtonOf(*bar, "Table1");
  delete Form->FindComponent("Table2");
  if (bar->Editor()) {
    EXPECT_EQ(bar->Editor()->Component(), nullptr) << "the editor lets go of a destroyed component";
  }

  bar->BtnDblClick(other);
  EXPECT_TRUE(Host->Log.empty());
}

}  // namespace
