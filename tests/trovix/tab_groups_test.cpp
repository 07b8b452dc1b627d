// Collectors on one side as a group of tabs: the strips, a pick on a strip, mouse moves over it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/trovix/fixture.h"

namespace {

std::vector<std::string> TabTexts(TTrovebar& bar) {
  std::vector<std::string> texts;
  for (int i = 0; i < bar.TabSet().Tabs().Count(); ++i) texts.push_back(bar.TabSet().Tabs()[i]);
  return texts;
}

// Position in the parent's z-order; a larger value is further in front.
int ZOrder(const TControl& control) {
  const auto& list = control.Parent()->ControlList();
  return static_cast<int>(std::find(list.begin(), list.end(), &control) - list.begin());
}

class TabGroupsTest : public DesignedFormTest {
 protected:
  TTrovebar* Bar(const std::string& name) {
    TTrovebar* bar = AddBar(name);
    bar->SetScrollTime(0);
    return bar;
  }
};

TEST_F(TabGroupsTest, LoneCollectorShowsItsOwnTab) {
  TTrovebar* a = Bar("A");
  a->UpdateTabList();
  EXPECT_EQ(TabTexts(*a), std::vector<std::string>{"A"});
  EXPECT_EQ(a->TabSet().TabIndex(), 0);
}

TEST_F(TabGroupsTest, EachStripListsItsSideInFormOrderWithItsOwnTabCurrent) {
  TTrovebar* a = Bar("A");
  TTrovebar* c = Bar("C");
  TTrovebar* b = Bar("B");
  c->SetAttachSide(asLeft);
  for (TTrovebar* bar : {a, b, c}) bar->UpdateTabList();

  struct Row {
    TTrovebar* bar;
    std::vector<std::string> tabs;
    int current;
  };
  const Row rows[] = {{a, {"A", "B"}, 0}, {b, {"A", "B"}, 1}, {c, {"C"}, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bar->Name());
    EXPECT_EQ(TabTexts(*row.bar), row.tabs);
    EXPECT_EQ(row.bar->TabSet().TabIndex(), row.current);
  }
}

TEST_F(TabGroupsTest, StripsRebuiltAfterARenameNameTheGroupAsItIsThen) {
  // The strips of a group share their texts while they name the same tabs; a strip rebuilt
  // after a rename names the new group, and one not rebuilt keeps the names it had.
  TTrovebar* a = Bar("A");
  TTrovebar* b = Bar("B");
  TTrovebar* c = Bar("C");
  for (TTrovebar* bar : {a, b, c}) bar->UpdateTabList();
  b->SetName("Bee");
  c->UpdateTabList();
  struct Row {
    TTrovebar* bar;
    std::vector<std::string> tabs;
    int current;
  };
  const Row before[] = {{a, {"A", "B", "C"}, 0}, {b, {"A", "B", "C"}, 1}, {c, {"A", "Bee", "C"}, 2}};
  for (const Row& row : before) {
    SCOPED_TRACE(row.bar->Name());
    EXPECT_EQ(TabTexts(*row.bar), row.tabs);
    EXPECT_EQ(row.bar->TabSet().TabIndex(), row.current);
  }
  a->UpdateTabList();
  EXPECT_EQ(TabTexts(*a), (std::vector<std::string>{"A", "Bee", "C"}));
  EXPECT_EQ(TabTexts(*b), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TabGroupsTest, PickingAnotherTabSwitchesToThatCollector) {
  struct Row {
    bool autoHide;
    bool aHiddenAfter;
  };
  const Row rows[] = {{true, true}, {false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.autoHide ? "auto-hide on" : "auto-hide off");
    TearDown();
    SetUp();
    TTrovebar* a = Bar("A");
    TTrovebar* b = Bar("B");
    Add("TTimer", "Timer1");
    a->Collect();
    b->UpdateTabList();
    if (!row.autoHide) a->SetAutoHide(false);
    a->ShowBar();
    ASSERT_FALSE(a->Hidden());
    ASSERT_GT(ZOrder(*a), ZOrder(*b));
    a->BtnClick(ButtonOf(*a, "Timer1"), mbRight, {}, 1, 1);
    TSpeedButton* pressed = ButtonOf(*a, "Timer1");
    ASSERT_TRUE(pressed->Down());

    a->TabSet().SetTabIndex(1);

    EXPECT_EQ(a->Hidden(), row.aHiddenAfter);
    EXPECT_FALSE(b->Hidden()) << "the picked bar comes out";
    EXPECT_GT(ZOrder(*b), ZOrder(*a)) << "the picked bar is in front";
    EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{b});
    EXPECT_FALSE(pressed->Down()) << "this bar's pressed button goes up";
    EXPECT_FALSE(pressed->AllowAllUp());
    EXPECT_EQ(a->TabSet().TabIndex(), 0) << "a strip keeps its own tab current";
    EXPECT_EQ(TabTexts(*b), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(b->TabSet().TabIndex(), 1);
  }
}

TEST_F(TabGroupsTest, RebuildThatMovesTheOwnTabSwitchesNothing) {
  TTrovebar* a = Bar("A");
  TTrovebar* b = Bar("B");
  a->UpdateTabList();
  b->UpdateTabList();
  ASSERT_EQ(b->TabSet().TabIndex(), 1);
  a->SetAttachSide(asLeft);
  Designer->Selection = {Form};
  const bool aHidden = a->Hidden(), bHidden = b->Hidden();
  const int aZ = ZOrder(*a), bZ = ZOrder(*b);

  b->UpdateTabList();

  EXPECT_EQ(TabTexts(*b), std::vector<std::string>{"B"});
  EXPECT_EQ(b->TabSet().TabIndex(), 0);
  EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form});
  EXPECT_EQ(a->Hidden(), aHidden);
  EXPECT_EQ(b->Hidden(), bHidden);
  EXPECT_EQ(ZOrder(*a), aZ);
  EXPECT_EQ(ZOrder(*b), bZ);
}

TEST_F(TabGroupsTest, PickOfATabNamingNoCollectorRebuildsTheStrip) {
  enum Change { Renamed, RenamedAndReused, Removed };
  struct Row {
    const char* what;
    Change change;
    std::vector<std::string> tabsAfter;
  };
  const Row rows[] = {{"renamed", Renamed, {"A", "B2"}},
                      {"renamed, old name now a timer's", RenamedAndReused, {"A", "B2"}},
                      {"removed", Removed, {"A"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    TTrovebar* a = Bar("A");
    TTrovebar* b = Bar("B");
    a->UpdateTabList();
    a->ShowBar();
    if (row.change == Removed) {
      delete b;
    } else {
      b->SetName("B2");
      if (row.change == RenamedAndReused) Add("TTimer", "B");
    }
    Designer->Selection = {Form};
    ASSERT_EQ(TabTexts(*a), (std::vector<std::string>{"A", "B"})) << "the strip is out of date";

    a->TabSet().SetTabIndex(1);

    EXPECT_EQ(TabTexts(*a), row.tabsAfter);
    EXPECT_EQ(a->TabSet().TabIndex(), 0);
    EXPECT_FALSE(a->Hidden());
    EXPECT_EQ(Designer->Selection, std::vector<TComponent*>{Form});
  }
}

TEST_F(TabGroupsTest, OutsideTheDesignerAPickOnlyChangesTheTab) {
  auto plain = std::make_unique<TForm>(nullptr);
  plain->SetName("Form2");
  plain->SetClientSize(640, 480);
  plain->HandleNeeded();
  auto* a = new TTrovebar(plain.get());
  a->SetName("A");
  auto* b = new TTrovebar(plain.get());
  b->SetName("B");
  ASSERT_FALSE(a->Designing());
  a->UpdateTabList();
  ASSERT_EQ(TabTexts(*a), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(a->TabSet().TabIndex(), 0);
  const bool aHidden = a->Hidden(), bHidden = b->Hidden();
  const int aZ = ZOrder(*a), bZ = ZOrder(*b);

  a->TabSet().SetTabIndex(1);

  EXPECT_EQ(a->TabSet().TabIndex(), 1);
  EXPECT_EQ(a->Hidden(), aHidden);
  EXPECT_EQ(b->Hidden(), bHidden);
  EXPECT_EQ(ZOrder(*a), aZ);
  EXPECT_EQ(ZOrder(*b), bZ);
  EXPECT_TRUE(b->TabSet().Tabs().Count() == 0) << "the picked collector's strip is not rebuilt";
}

class ProbeBar : public TTrovebar {
 public:
  using TTrovebar::TTrovebar;
  void MouseMove(TShiftState shift, int x, int y) override { Moves.push_back({x, y}); }
  std::vector<TPoint> Moves;
};

TEST_F(TabGroupsTest, MouseMovesOverTheStripArriveInTheStripsCoordinates) {
  auto* bar = new ProbeBar(Form);
  bar->SetName("Bar1");
  struct Row {
    TRect barBounds;
    TPoint at;
  };
  const Row rows[] = {
      {Bounds(0, 0, 300, 60), {2, 3}}, {Bounds(40, 100, 300, 60), {150, 16}}, {Bounds(5, 5, 200, 80), {0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.at.X) + "," + std::to_string(row.at.Y));
    bar->SetBounds(row.barBounds.Left, row.barBounds.Top, row.barBounds.Right - row.barBounds.Left,
                   row.barBounds.Bottom - row.barBounds.Top);
    bar->Moves.clear();
    bar->TabSet().Perform(WM_MOUSEMOVE, 0, MakeMouseLParam(row.at.X, row.at.Y));
    ASSERT_EQ(bar->Moves.size(), 1u);
    EXPECT_EQ(bar->Moves[0], row.at);
  }
}

}  // namespace

namespace {

// What a strip names when rebuilt: the collectors of its side in the form's order.
std::vector<std::string> GroupOf(TForm& form, const TTrovebar& bar) {
  std::vector<std::string> names;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* other = dynamic_cast<TTrovebar*>(form.Components(i)); other && other->AttachSide() == bar.AttachSide())
      names.push_back(other->Name());
  return names;
}

// A component that rebuilds a strip whenever the form hears of a new component, as it hears of it.
class RebuildingOnInsert : public TComponent {
 public:
  RebuildingOnInsert(TComponent* owner, TTrovebar& bar) : TComponent(owner), FBar(bar) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opInsert && component != this) FBar.UpdateTabList();
  }

 private:
  TTrovebar& FBar;
};

}  // namespace

TEST_F(TabGroupsTest, AfterAnyChangeEveryStripNamesItsGroupAsARebuildWould) {
  // The groups are kept from one rebuild to the next while nothing they depend on changed;
  // whatever changed, every strip rebuilt names its side's collectors with its own tab current.
  std::vector<TTrovebar*> bars{Bar("A"), Bar("B"), Bar("C")};
  struct Step {
    const char* What;
    std::function<void()> Change;
  };
  TTrovebar* unnamed = nullptr;
  const Step steps[] = {
      {"nothing", [] {}},
      {"a collector came", [&] { bars.push_back(Bar("D")); }},
      {"one renamed", [&] { bars[1]->SetName("Bee"); }},
      {"one changed sides", [&] { bars[2]->SetAttachSide(asLeft); }},
      {"one changed sides as the reader sets them", [&] { TTrovebarTestAccess::AttachSide(*bars[0]) = asLeft; }},
      {"one came without a name", [&] { bars.push_back(unnamed = new TTrovebar(Form)); }},
      {"it got its name", [&] { unnamed->SetName("E"); }},
      {"one went", [&] { delete bars[3], bars.erase(bars.begin() + 3); }},
      {"a rebuild while one was being made",
       [&] {
         new RebuildingOnInsert(Form, *bars[0]);
         bars.push_back(Bar("F"));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    for (TTrovebar* bar : bars) {
      SCOPED_TRACE(bar->Name());
      bar->UpdateTabList();
      const std::vector<std::string> group = GroupOf(*Form, *bar);
      EXPECT_EQ(TabTexts(*bar), group);
      const auto own = std::find(group.begin(), group.end(), bar->Name()) - group.begin();
      EXPECT_EQ(bar->TabSet().TabIndex(), static_cast<int>(own));
    }
  }
}
