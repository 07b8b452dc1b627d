// The bar's size on its side, its docked and retracted places, and switching sides.

#include <climits>
#include <functional>
#include <string>

#include "tests/trovix/fixture.h"

class BarGeometryTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Bar = new CountingBar(Form);
    Bar->SetName("Trovebar1");
  }
  // count named components on the form, each with the bar's record of it.
  void Collect(int count) {
    for (int i = 1; i <= count; ++i) {
      std::string name = "Timer" + std::to_string(++Made);
      Add("TTimer", name);
      Bar->AddComponent(name, name, "TTimer");
    }
  }
  TControl* BottomAligned(const std::string& cls, int height, TWinControl* parent) {
    auto* control = new TTestControl(Form, TestClass(cls));
    control->SetName(cls.substr(1) + std::to_string(++Made));
    control->SetParent(parent);
    control->SetHeight(height);
    control->SetAlign(alBottom);
    return control;
  }

  CountingBar* Bar = nullptr;
  int Made = 0;
};

TEST_F(BarGeometryTest, TopBarHeightCountsRowsAtTheFormsWidth) {
  struct Case {
    int ClientWidth;
    int Count;
    int ExpectedHeight;
  };
  const Case cases[] = {
      {400, 7, 111}, {400, 6, 83},
      {400, 0, 55},  {391, 3, 55},  // capacity 391 div 130 = 3, although the walk puts the third in a second row
      {130, 5, 55},  {100, 5, 55},
  };
  for (const Case& c : cases) {
    Bar->FreeNVCs();
    Form->SetClientSize(c.ClientWidth, 300);
    Collect(c.Count);
    Bar->SetAttachSide(asTop);
    EXPECT_EQ(Bar->GetBarHeight(), c.ExpectedHeight) << c.ClientWidth << " / " << c.Count;
    EXPECT_EQ(Bar->GetBarWidth(), c.ClientWidth);
  }
}

TEST_F(BarGeometryTest, LeftBarWidthCountsColumnsAtTheFormsHeight) {
  struct Case {
    int ClientHeight;
    int Count;
    bool AnotherLeftBar;
    int ExpectedWidth;
  };
  const Case cases[] = {
      {200, 7, false, 270}, {200, 3, false, 140},
      {200, 3, true, 270},  {200, 13, true, 400},  // the second collector never adds a third column
      {28, 5, false, 140},  {10, 5, false, 140},
  };
  for (const Case& c : cases) {
    Bar->FreeNVCs();
    Form->SetClientSize(640, c.ClientHeight);
    Collect(c.Count);
    TTrovebar* other = nullptr;
    if (c.AnotherLeftBar) {
      other = AddBar("Trovebar2");
      other->SetAttachSide(asLeft);
    }
    Bar->SetAttachSide(asLeft);
    EXPECT_EQ(Bar->GetBarWidth(), c.ExpectedWidth) << c.ClientHeight << " / " << c.Count << " / " << c.AnotherLeftBar;
    if (other) {
      EXPECT_EQ(other->GetBarWidth(), 270) << "the other, empty, collector takes two columns as well";
      delete other;
    }
  }
}

TEST_F(BarGeometryTest, LeftBarHeightLeavesOutEveryBottomAlignedControl) {
  Form->SetClientSize(640, 300);
  Bar->SetAttachSide(asLeft);
  EXPECT_EQ(Bar->GetBarHeight(), 300);
  BottomAligned("TStatusBar", 19, Form);
  auto* holder = new TTestControl(Form, TestClass("TPanel"));
  holder->SetName("Holder");
  holder->SetParent(Form);
  TControl* panel = BottomAligned("TPanel", 41, holder);  // inside another control, and hidden
  panel->SetVisible(false);
  EXPECT_EQ(Bar->GetBarHeight(), 240);
  BottomAligned("TPanel", 500, Form);
  EXPECT_EQ(Bar->GetBarHeight(), 0) << "never negative";
}

// The sizes are asked for on every poll tick and kept between ticks: each change of what they
// count shows in the next answer, asked right after the one before.
TEST_F(BarGeometryTest, LeftBarSizesFollowEveryChangeOfWhatTheyCount) {
  Form->SetClientSize(640, 300);
  Bar->SetAttachSide(asLeft);
  TControl* status = BottomAligned("TStatusBar", 19, Form);
  auto* plain = new TTestControl(Form, TestClass("TPanel"));
  plain->SetName("Plain");
  plain->SetParent(Form);
  plain->SetHeight(30);
  auto* elsewhere = new TTestControl(nullptr, TestClass("TPanel"));
  elsewhere->SetHeight(7);
  elsewhere->SetAlign(alBottom);
  TControl* gone = nullptr;
  struct Step {
    const char* What;
    std::function<void()> Change;
    int ExpectedHeight;
  };
  const Step steps[] = {
      {"as made", [] {}, 281},
      {"a bottom-aligned control grows", [&] { status->SetHeight(25); }, 275},
      {"a control takes the bottom side", [&] { plain->SetAlign(alBottom); }, 245},
      {"a control owned elsewhere does not count", [&] { elsewhere->SetHeight(9); }, 245},
      {"until the form takes it", [&] { Form->InsertComponent(elsewhere); }, 236},
      {"one made after the last answer", [&] { gone = BottomAligned("TPanel", 11, Form); }, 225},
      {"and destroyed", [&] { delete gone; }, 236},
      {"a control leaves the bottom side", [&] { plain->SetAlign(alTop); }, 266},
      {"the form gives one up", [&] { Form->RemoveComponent(elsewhere); }, 275},
      {"the bar itself on the bottom side", [&] { Bar->SetAlign(alBottom); }, 275},
      {"the form grows", [&] { Form->SetClientSize(640, 400); }, 375},
  };
  for (const Step& step : steps) {
    step.Change();
    EXPECT_EQ(Bar->GetBarHeight(), step.ExpectedHeight) << step.What;
  }
  delete elsewhere;

  Bar->SetAlign(alNone);
  TTrovebar* other = AddBar("Trovebar2");
  EXPECT_EQ(Bar->GetBarWidth(), 140);
  TTrovebarTestAccess::AttachSide(*other) = asLeft;
  EXPECT_EQ(Bar->GetBarWidth(), 270) << "another collector turned to the left";
  other->SetAttachSide(asTop);
  EXPECT_EQ(Bar->GetBarWidth(), 140) << "and turned back";
  other->SetAttachSide(asLeft);
  EXPECT_EQ(Bar->GetBarWidth(), 270);
  delete other;
  EXPECT_EQ(Bar->GetBarWidth(), 140) << "the other collector went";
}

TEST_F(BarGeometryTest, RetractedBarKeepsHiddenBarWidthPixelsOnTheForm) {
  struct Case {
    TAttachSide Side;
    int HiddenBarWidth;
    TRect Expected;
  };
  const Case cases[] = {
      {asLeft, 3, Bounds(-267, 0, 270, 200)},
      {asTop, 3, Bounds(0, -108, 400, 111)},
      {asTop, 5, Bounds(0, -106, 400, 111)},
  };
  Form->SetClientSize(400, 200);
  Collect(7);
  ASSERT_TRUE(Bar->Hidden());
  for (const Case& c : cases) {
    Bar->SetHiddenBarWidth(c.HiddenBarWidth);
    Bar->SetAttachSide(c.Side);
    EXPECT_EQ(Bar->BoundsRect(), c.Expected) << static_cast<int>(c.Side) << " / " << c.HiddenBarWidth;
  }
}

TEST_F(BarGeometryTest, ASideChangeMovesOnceAndARestingBarIsNotMoved) {
  Form->SetClientSize(640, 200);
  Collect(3);
  Bar->SetAttachSide(asTop);
  Bar->SetBoundsCalls = 0;
  Bar->SetAttachSide(asLeft);
  EXPECT_EQ(Bar->SetBoundsCalls, 1);
  EXPECT_EQ(Bar->BoundsRect(), Bounds(3 - 140, 0, 140, 200)) << "a retracted bar goes to its new place at once";

  // A tab that no rebuild would keep tells whether the strip was rebuilt.
  Bar->TabSet().Tabs().Add("stale");
  Bar->SetBoundsCalls = 0;
  Bar->SetAttachSide(asLeft);
  EXPECT_EQ(Bar->SetBoundsCalls, 0);
  EXPECT_GE(Bar->TabSet().Tabs().IndexOf("stale"), 0) << "the same side leaves the tab list alone";
  EXPECT_TRUE(Bar->Hidden()) << "and shows nothing";
}

TEST_F(BarGeometryTest, ASideChangeWhileTheFormIsReadLeavesTheTabListAlone) {
  Bar->TabSet().Tabs().Add("stale");
  Bar->SetComponentState(csLoading, true);
  Bar->SetAttachSide(asLeft);
  Bar->SetComponentState(csLoading, false);
  EXPECT_GE(Bar->TabSet().Tabs().IndexOf("stale"), 0);
  EXPECT_EQ(Bar->AttachSide(), asLeft);
}

TEST_F(BarGeometryTest, FreeBarIsShownFirstAndKeepsItsPlaceAndSize) {
  Form->SetClientSize(640, 300);
  Collect(2);
  Bar->SetScrollTime(0);
  Bar->SetAttachSide(asTop);
  ASSERT_EQ(Bar->Top(), 3 - 55);
  Bar->SetBoundsCalls = 0;
  Bar->SetAttachSide(asNone);
  EXPECT_FALSE(Bar->Hidden());
  EXPECT_EQ(Bar->BoundsRect(), Bounds(0, 0, 640, 55)) << "brought back along the top edge, then left as it is";
  EXPECT_EQ(Bar->SetBoundsCalls, 1) << "only the slide's own placement";
  Bar->SetBounds(30, 40, 300, 90);
  Bar->SetAttachSide(asNone);
  EXPECT_EQ(Bar->BoundsRect(), Bounds(30, 40, 300, 90));
  EXPECT_EQ(Bar->GetBarWidth(), 300);
  EXPECT_EQ(Bar->GetBarHeight(), 90);
}

// The counts need positive button sizes and, for a left bar, room for one button under the
// next; outside that the sizes stay ordinary integers and follow the walk of the refresh.
TEST_F(BarGeometryTest, DegenerateButtonSizesGiveOrdinarySizes) {
  struct Case {
    TAttachSide Side;
    int ButtonWidth;
    int ButtonHeight;
    int ClientHeight;
    int Count;
    int ExpectedWidth;
    int ExpectedHeight;
  };
  const Case cases[] = {
      {asTop, 0, 28, 200, 5, 640, 55},  // no width to divide by: one row
      {asTop, -130, 28, 200, 5, 640, 55},
      {asTop, 130, 0, 200, 12, 640, 27},   // 3 rows of nothing
      {asTop, 130, -50, 200, 12, 640, 0},  // never negative
      {asLeft, 130, 0, 200, 5, 140, 200},  // no height to divide by: one column
      {asLeft, 130, -28, 200, 5, 140, 200},
      {asLeft, 130, 28, 40, 3, 400, 40},  // taller than a button, no room for a second: a column each
      {asLeft, -130, 28, 200, 7, 0, 200},
      {asLeft, INT_MAX, 28, 200, 7, INT_MAX, 200},
      {asTop, 130, INT_MAX, 200, 12, 640, INT_MAX},
      {asLeft, INT_MIN, INT_MIN, 200, 3, 0, 200},
  };
  for (const Case& c : cases) {
    Bar->FreeNVCs();
    Form->SetClientSize(640, c.ClientHeight);
    Collect(c.Count);
    Bar->SetButtonWidth(c.ButtonWidth);
    Bar->SetButtonHeight(c.ButtonHeight);
    Bar->SetAttachSide(c.Side);
    EXPECT_EQ(Bar->GetBarWidth(), c.ExpectedWidth) << c.ButtonWidth << " x " << c.ButtonHeight;
    EXPECT_EQ(Bar->GetBarHeight(), c.ExpectedHeight) << c.ButtonWidth << " x " << c.ButtonHeight;
    // The poll re-docks on every tick with whatever the sizes are.
    Bar->SetHiddenBarWidth(INT_MIN);
    Bar->SetAttachSide(c.Side);
    Bar->SetHiddenBarWidth(INT_MAX);
    Bar->SetAttachSide(c.Side);
    Bar->SetHiddenBarWidth(3);
  }
}
