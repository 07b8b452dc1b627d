// Auto-hide: the slide and its steps, retracting and showing, the mouse's hot zones, the poll,
// the window's timers, and the auto-hide setting shared by a form's collectors.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/bmp.h"
#include "tests/trovix/fixture.h"

class AutoHideTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Bar = AddBar("Trovebar1");
  }
  void TearDown() override {
    WindowSystem::Current().SetPaintHook(nullptr);
    DesignedFormTest::TearDown();
    if (Palette) UnloadModule(Palette);
  }
  // A shown bar with auto-hide on, as after the user turned it off and on again.
  void MakeShown(TTrovebar* bar) {
    const int scrollTime = bar->ScrollTime();
    bar->SetScrollTime(0);
    bar->SetAutoHide(false);
    bar->SetAutoHide(true);
    bar->SetScrollTime(scrollTime);
    ASSERT_FALSE(bar->Hidden());
    ASSERT_TRUE(bar->AutoHide());
  }
  void Poll(TTrovebar* bar) { bar->Perform(WM_TIMER, 1, 0); }
  void CursorAt(int x, int y) { WindowSystem::Current().SetCursorPos({x, y}); }
  TRect ScreenRect(TTrovebar* bar) {
    TRect r;
    GetWindowRect(bar->Handle(), &r);
    return r;
  }
  void CursorFarAway() { CursorAt(5000, 5000); }

  TTrovebar* Bar = nullptr;
  HINSTANCE Palette = 0;
};

TEST_F(AutoHideTest, SlideStepsFollowTheElapsedTimeAndEndExactly) {
  std::vector<int> steps;
  HWND window = Bar->Handle();
  WindowSystem::Current().SetPaintHook([&](HWND painted) {
    if (painted == window) steps.push_back(Bar->Top());
  });
  Bar->SetBounds(0, 0, 640, 100);
  // Each pass repaints the bar and then the form: 50 ms each, so the passes read 0, 100, 200 ...
  WindowSystem::Current().SetFrameTime(50);
  Bar->ScrollBar(-97);
  std::vector<int> expected{0, -24, -48, -73, -97};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(Bar->Top(), -97);
  EXPECT_EQ(Bar->Left(), 0);
}

TEST_F(AutoHideTest, SlideInNeverPassesTheEdgeAndTheFinalPlacementEndsIt) {
  std::vector<int> steps;
  HWND window = Bar->Handle();
  WindowSystem::Current().SetPaintHook([&](HWND painted) {
    if (painted == window) steps.push_back(Bar->Left());
  });
  Bar->SetAttachSide(asLeft);
  Bar->SetBounds(-97, 0, 100, 300);
  WindowSystem::Current().SetFrameTime(41);  // passes read 0, 82, 164, 246, 328, 410
  Bar->ScrollBar(97);
  // At 410 ms the position would be 2: that pass leaves Left where it was.
  std::vector<int> expected{-97, -77, -57, -37, -17, -17};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(Bar->Left(), 0);
}

TEST_F(AutoHideTest, ExactHalvesGoToTheEvenNeighbour) {
  struct Case {
    int Start;
    int Distance;
    int ExpectedAtHalfTime;
  };
  const Case cases[] = {
      {0, -97, -48},   // -48.5
      {-100, 5, -98},  // 2.5
      {-100, 7, -96},  // 3.5
      {0, -5, -2},     // -2.5
  };
  WindowSystem::Current().SetFrameTime(100);  // passes read 0, 200, 400
  for (const Case& c : cases) {
    std::vector<int> steps;
    HWND window = Bar->Handle();
    WindowSystem::Current().SetPaintHook([&](HWND painted) {
      if (painted == window) steps.push_back(Bar->Top());
    });
    Bar->SetBounds(0, c.Start, 640, 100);
    Bar->ScrollBar(c.Distance);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], c.ExpectedAtHalfTime) << c.Distance;
    EXPECT_EQ(Bar->Top(), c.Start + c.Distance);
  }
}

TEST_F(AutoHideTest, NoScrollTimeJumpsWithoutARepaint) {
  for (int scrollTime : {0, -5}) {
    Bar->SetScrollTime(0);
    MakeShown(Bar);
    Bar->SetScrollTime(scrollTime);
    Bar->SetBounds(0, 0, 640, 60);
    const std::uint64_t repaints = WindowSystem::Current().UpdateWindowCount();
    Bar->HideBar();
    EXPECT_EQ(Bar->Top(), -57);
    EXPECT_TRUE(Bar->Hidden());
    Bar->ShowBar();
    EXPECT_EQ(Bar->Top(), 0);
    EXPECT_FALSE(Bar->Hidden());
    EXPECT_EQ(WindowSystem::Current().UpdateWindowCount(), repaints) << scrollTime;
  }
}

TEST_F(AutoHideTest, HideBarActsOnlyOnAShownBarWithAutoHide) {
  Bar->SetScrollTime(0);
  Bar->SetBounds(0, -52, 640, 55);
  ASSERT_TRUE(Bar->Hidden());
  Bar->HideBar();
  EXPECT_EQ(Bar->BoundsRect(), Bounds(0, -52, 640, 55)) << "already retracted";

  Bar->SetAutoHide(false);
  ASSERT_FALSE(Bar->Hidden());
  ASSERT_EQ(Bar->Top(), 0);
  Bar->HideBar();
  EXPECT_FALSE(Bar->Hidden()) << "auto-hide off";
  EXPECT_EQ(Bar->Top(), 0);
}

TEST_F(AutoHideTest, FreeBarCountsAsRetractedWithoutMoving) {
  MakeShown(Bar);
  Bar->SetAttachSide(asNone);
  for (int top : {9, 10}) {
    Bar->SetBounds(20, top, 300, 80);
    Bar->HideBar();
    EXPECT_TRUE(Bar->Hidden());
    EXPECT_EQ(Bar->BoundsRect(), Bounds(20, top, 300, 80));
    Bar->MouseMove({}, 5, 5);
    EXPECT_EQ(Bar->Hidden(), top >= 10) << "Top " << top;
    EXPECT_EQ(Bar->BoundsRect(), Bounds(20, top, 300, 80));
    Bar->ShowBar();
  }
}

TEST_F(AutoHideTest, MouseShowsTheBarOnlyInsideItsHotZone) {
  struct Case {
    TAttachSide Side;
    int X;
    int Y;
    bool Shows;
  };
  const Case cases[] = {
      {asTop, 500, 30, true}, {asTop, 500, 31, false}, {asTop, 0, 16, true},    {asLeft, 110, 500, true},
      {asLeft, 139, 0, true}, {asLeft, 140, 0, true},  {asLeft, 109, 0, false}, {asLeft, 141, 0, false},
  };
  Bar->SetScrollTime(0);
  Form->SetClientSize(640, 200);
  for (const Case& c : cases) {
    Bar->SetAttachSide(c.Side);
    ASSERT_TRUE(Bar->Hidden());
    if (c.Side == asLeft) {
      ASSERT_EQ(Bar->Width(), 140);
    }
    Bar->MouseMove({}, c.X, c.Y);
    EXPECT_EQ(!Bar->Hidden(), c.Shows) << static_cast<int>(c.Side) << " at " << c.X << "," << c.Y;
    // Back to the retracted place.
    Bar->HideBar();
    Bar->SetAttachSide(c.Side);
  }
}

TEST_F(AutoHideTest, RetractedTopBarShowsFromItsStripButNotFromRowsAboveIt) {
  Bar->SetScrollTime(0);
  Bar->SetHiddenBarWidth(40);
  Bar->SetButtonHeight(73);  // one row: 73 + 10 + 17 = 100 pixels
  Bar->SetAttachSide(asTop);
  ASSERT_EQ(Bar->BoundsRect(), Bounds(0, -60, 640, 100));
  ASSERT_EQ(Bar->TabSet().Top(), 83);
  Bar->MouseMove({}, 10, 82);
  EXPECT_TRUE(Bar->Hidden()) << "row 82 of the bar lies above the strip";
  // Moves over the strip arrive in the strip's own coordinates, 0 to 16.
  Bar->MouseMove({}, 10, 16);
  EXPECT_FALSE(Bar->Hidden()) << "the strip's own rows pass the zone test";
  EXPECT_EQ(Bar->Top(), 0);
}

TEST_F(AutoHideTest, PollRetractsOnlyOnceTheCursorIsMoreThanFortyPixelsAway) {
  struct Case {
    bool LeftEdge;
    int Offset;  // outwards from the bar's left edge, or from its right edge (the first column past it)
    bool Retracts;
  };
  const Case cases[] = {
      {true, 40, false}, {true, 41, true}, {false, 39, false}, {false, 40, true},  // 60, 59, 279, 280 for 100..240
  };
  Bar->SetScrollTime(0);
  Bar->SetAttachSide(asLeft);
  for (const Case& c : cases) {
    MakeShown(Bar);
    Bar->SetAttachSide(asLeft);
    TRect r = ScreenRect(Bar);
    const int y = (r.Top + r.Bottom) / 2;
    CursorAt(c.LeftEdge ? r.Left - c.Offset : r.Right + c.Offset, y);
    Poll(Bar);
    EXPECT_EQ(Bar->Hidden(), c.Retracts) << (c.LeftEdge ? "left " : "right ") << c.Offset;
  }
}

TEST_F(AutoHideTest, PollKeepsABarShownWhileItOrOneOfItsComponentsIsSelected) {
  TComponent* timer = Add("TTimer", "Timer1");
  TComponent* other = Add("TTimer", "Uncollected1");
  Bar->AddComponent("Timer1", "Timer1", "TTimer");
  Bar->ComponentRefUpd();
  struct Case {
    std::vector<TComponent*> Selection;
    bool Retracts;
  };
  const std::vector<Case> cases = {
      {{Bar}, false}, {{other, timer}, false}, {{Form}, true}, {{other}, true}, {{}, true},
  };
  Bar->SetScrollTime(0);
  for (const Case& c : cases) {
    MakeShown(Bar);
    Designer->Selection = c.Selection;
    CursorFarAway();
    Poll(Bar);
    EXPECT_EQ(Bar->Hidden(), c.Retracts) << c.Selection.size();
  }
}

TEST_F(AutoHideTest, PollAtRestMovesNothingAndLoadsNoBitmap) {
  BitmapImage image;
  image.Width = image.Height = 4;
  image.Pixels.assign(16, 0xFFC0C0C0u);
  std::vector<std::uint8_t> file = EncodeBmp(image);
  Palette = LoadModule("palette.bpl");
  AddResource(Palette, ResourceType::Bitmap, "TTimer", std::vector<std::uint8_t>(file.begin() + 14, file.end()));

  auto* bar = new CountingBar(Form);
  bar->SetName("Trovebar2");
  for (int i = 1; i <= 5; ++i) {
    std::string name = "Timer" + std::to_string(i);
    Add("TTimer", name);
    bar->AddComponent(name, name, "TTimer");
  }
  CursorFarAway();
  Poll(bar);
  ASSERT_NE(bar->NVCs()[4]->Button->Glyph()->Handle(), 0u);
  std::vector<TRect> before;
  for (const auto& record : bar->NVCs()) before.push_back(record->Button->BoundsRect());
  const TRect barBefore = bar->BoundsRect();

  bar->SetBoundsCalls = 0;
  const std::uint64_t loads = LoadBitmapCallCount();
  Poll(bar);
  Poll(bar);
  EXPECT_EQ(bar->SetBoundsCalls, 0);
  EXPECT_EQ(LoadBitmapCallCount(), loads);
  EXPECT_EQ(bar->BoundsRect(), barBefore);
  std::vector<TRect> after;
  for (const auto& record : bar->NVCs()) after.push_back(record->Button->BoundsRect());
  EXPECT_EQ(after, before);
}

TEST_F(AutoHideTest, PollFollowsTheFormsSizeWithinOneTick) {
  CursorFarAway();
  Poll(Bar);
  EXPECT_EQ(Bar->BoundsRect(), Bounds(0, -52, 640, 55));
  Form->SetClientSize(500, 300);
  Poll(Bar);
  EXPECT_EQ(Bar->BoundsRect(), Bounds(0, -52, 500, 55));
}

TEST_F(AutoHideTest, FirstTickOfTheOneShotCollectsOnceAndPolls) {
  Add("TTimer", "Timer1");
  auto* bar = AddBar("Trovebar2");  // constructed after the timer: it heard of no insertion
  HWND window = bar->Handle();
  EXPECT_TRUE(WindowSystem::Current().HasTimer(window, 1));
  EXPECT_TRUE(WindowSystem::Current().HasTimer(window, 2));
  EXPECT_EQ(bar->TimerHandle(), 1u) << "the result of starting the poll";
  CursorFarAway();
  WindowSystem::Current().GetClock().Advance(1);
  bar->Perform(WM_TIMER, 2, 0);
  EXPECT_FALSE(WindowSystem::Current().HasTimer(window, 2));
  EXPECT_TRUE(WindowSystem::Current().HasTimer(window, 1));
  ASSERT_EQ(bar->NVCs().Count(), 1);
  EXPECT_NE(bar->NVCs()[0]->Component, nullptr);
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, -52, 640, 55)) << "the same tick re-docks the bar";
  delete bar;
  EXPECT_FALSE(WindowSystem::Current().HasTimer(window, 1));
}

TEST_F(AutoHideTest, ABarDroppedIntoAPanelReturnsToTheFormAtTheNextMouseMove) {
  auto* panel = new TTestControl(Form, TestClass("TPanel"));
  panel->SetName("Panel1");
  panel->SetParent(Form);
  panel->SetBounds(100, 100, 300, 200);
  Add("TTimer", "Timer1");
  Bar->SetParent(panel);
  Bar->MouseMove({}, 500, 500);
  EXPECT_EQ(Bar->Parent(), Form);
  EXPECT_EQ(Bar->BoundsRect(), Bounds(0, -52, 640, 55)) << "re-docked";
  EXPECT_EQ(Bar->NVCs().Count(), 1) << "and collected";
}

TEST_F(AutoHideTest, OutsideTheDesignerThePollAsksNoDesigner) {
  auto* form = new TForm(nullptr);
  form->SetName("Running");
  auto* bar = new TTrovebar(form);
  ASSERT_FALSE(bar->Designing());
  bar->SetScrollTime(0);
  bar->SetAutoHide(false);  // makes the window, which starts the timers
  bar->SetAutoHide(true);
  ASSERT_FALSE(bar->Hidden());
  CursorFarAway();
  WindowSystem::Current().GetClock().Advance(200);
  WindowSystem::Current().ProcessMessages();
  EXPECT_FALSE(bar->Hidden()) << "no selection to ask about: nothing retracts";
  delete form;
}

TEST_F(AutoHideTest, SwitchingAutoHideSwitchesEveryCollectorOfTheForm) {
  auto* b = AddBar("Trovebar2");
  auto* c = AddBar("Trovebar3");
  std::vector<TTrovebar*> bars{Bar, b, c};
  for (TTrovebar* bar : bars) bar->SetAttachSide(asTop);
  Bar->SetScrollTime(0);
  Bar->SetAutoHide(false);
  Bar->SetScrollTime(400);
  for (TTrovebar* bar : bars) ASSERT_FALSE(bar->Hidden());

  Bar->SetAutoHide(true);
  EXPECT_FALSE(Bar->Hidden()) << "the switching collector waits for the poll";
  EXPECT_EQ(Bar->Top(), 0);
  for (TTrovebar* other : {b, c}) {
    EXPECT_TRUE(other->AutoHide());
    EXPECT_TRUE(other->Hidden());
    EXPECT_EQ(other->Top(), 3 - 55) << "retracted at once";
    EXPECT_EQ(other->ScrollTime(), 400) << "restored";
  }

  Bar->HideBar();
  std::vector<HWND> repainted;
  WindowSystem::Current().SetPaintHook([&](HWND w) { repainted.push_back(w); });
  Bar->SetAutoHide(false);
  for (TTrovebar* bar : bars) {
    EXPECT_FALSE(bar->AutoHide());
    EXPECT_FALSE(bar->Hidden());
    EXPECT_EQ(bar->Top(), 0);
  }
  EXPECT_FALSE(repainted.empty()) << "this collector slides";
  for (HWND w : repainted) EXPECT_TRUE(w == Bar->Handle() || w == Form->Handle()) << "the others jump";
}

TEST_F(AutoHideTest, SwitchingAutoHideReachesTheCollectorsTheFormHasNow) {
  auto* b = AddBar("Trovebar2");
  auto* c = AddBar("Trovebar3");
  Bar->SetAutoHide(false);
  // One goes, components and another collector come, and one comes while the form is read.
  delete b;
  Add("TTimer", "Timer1");
  auto* d = AddBar("Trovebar4");
  Add("TTable", "Table1");
  auto* read = new TTrovebar(Form);
  read->SetComponentState(csLoading, true);
  Bar->SetAutoHide(true);
  for (TTrovebar* other : {c, d, read}) {
    EXPECT_TRUE(other->AutoHide()) << other->Name();
    EXPECT_TRUE(other->Hidden()) << other->Name();
  }
  read->SetAutoHide(false);
  for (TTrovebar* other : {Bar, c, d}) {
    EXPECT_FALSE(other->AutoHide()) << other->Name();
    EXPECT_FALSE(other->Hidden()) << other->Name();
  }
}

TEST_F(AutoHideTest, AutoHideMessagesThatChangeNothing) {
  auto* b = AddBar("Trovebar2");
  b->SetScrollTime(0);
  SendMessageA(b->Handle(), CM_AUTOHIDE, 0, reinterpret_cast<LPARAM>(Bar));
  ASSERT_FALSE(b->AutoHide());
  Bar->SetAutoHide(true);  // its current value: nothing is sent
  EXPECT_FALSE(b->AutoHide());
  SendMessageA(b->Handle(), CM_AUTOHIDE, 2, reinterpret_cast<LPARAM>(Bar));
  EXPECT_FALSE(b->AutoHide()) << "an unknown WParam is ignored";
  SendMessageA(b->Handle(), CM_AUTOHIDE, 1, reinterpret_cast<LPARAM>(b));
  EXPECT_FALSE(b->AutoHide()) << "a collector ignores its own message";
}
