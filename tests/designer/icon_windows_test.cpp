#include "platform/designer/icon_windows.h"

#include <functional>

#include "session_fixture.h"

namespace {
std::string ClassNameOf(HWND window) {
  char buffer[254];
  GetClassNameA(window, buffer, sizeof buffer);
  return buffer;
}

TRect ClientOf(HWND window) {
  TRect r;
  GetClientRect(window, &r);
  return r;
}

// The form's child windows as a walk from the back meets them.
std::vector<HWND> WalkFromTheBack(HWND form) {
  std::vector<HWND> windows;
  HWND first = GetWindow(form, GW_CHILD);
  for (HWND w = first ? GetWindow(first, GW_HWNDLAST) : 0; w; w = GetWindow(w, GW_HWNDPREV)) windows.push_back(w);
  return windows;
}
}  // namespace

TEST(DesignInfo, HalvesAreSigned16BitLeftAndTop) {
  struct Row {
    std::uint32_t Bits;
    TPoint Position;
  };
  const Row rows[] = {
      {0x00320064u, {100, 50}},
      {0x0000D8F0u, {-10000, 0}},
      {0xFFFFFFFFu, {-1, -1}},
      {0x7FFF8000u, {-32768, 32767}},
  };
  for (const Row& r : rows) {
    auto info = static_cast<std::int32_t>(r.Bits);
    EXPECT_EQ(DesignPosition(info), r.Position) << std::hex << r.Bits;
    EXPECT_EQ(MakeDesignInfo(r.Position.X, r.Position.Y), info) << std::hex << r.Bits;
  }
}

using IconWindowsTest = SessionTest;

TEST_F(IconWindowsTest, OnlyNonVisualComponentsOtherThanFieldsMenuItemsAndActionsGetIcons) {
  struct Row {
    const char* Class;
    bool Icon;
  };
  const Row rows[] = {
      {"TTable", true},         {"TDataSource", true}, {"TTimer", true},     {"TMainMenu", true},
      {"TPopupMenu", true},     {"TOpenDialog", true}, {"TImageList", true}, {"TStringField", false},
      {"TIntegerField", false}, {"TMenuItem", false},  {"TButton", false},   {"TLabel", false},
      {"TSpeedButton", false},  {"TTabSet", false},    {"TDBGrid", false},   {"TActionList", true},
      {"TAction", false},       {"TFileExit", false},  {"TNextTab", false},
  };
  for (const Row& r : rows) {
    TComponent* c = Drop(r.Class);
    ASSERT_NE(c, nullptr) << r.Class;
    EXPECT_EQ(Designer->Icons().IconOf(c) != 0, r.Icon) << r.Class;
    EXPECT_EQ(HasDesignerIcon(*c), r.Icon) << r.Class;
  }
}

TEST_F(IconWindowsTest, IconIs28By28PlacedFromDesignInfoWithItsCaptionRightAfterIt) {
  TComponent* table = Designer->Drop(Class("TTable"), {}, TPoint{100, 50});
  TComponent* timer = Designer->Drop(Class("TTimer"), {}, TPoint{-10000, 0});
  for (TComponent* c : {table, timer}) {
    HWND icon = Designer->Icons().IconOf(c);
    HWND caption = Designer->Icons().CaptionOf(c);
    TPoint at = DesignPosition(c->DesignInfo());
    EXPECT_EQ(ClassNameOf(icon), "TContainer");
    EXPECT_EQ(ClassNameOf(caption), "TContainer");
    EXPECT_EQ(GetWindow(icon, GW_OWNER), 0u);
    EXPECT_EQ(WindowSystem::Current().ParentOf(icon), Form->Handle());
    EXPECT_EQ(ClientOf(icon), Rect(0, 0, 28, 28)) << c->Name();
    EXPECT_NE(ClientOf(caption), Rect(0, 0, 28, 28)) << c->Name();
    EXPECT_EQ(WindowSystem::Current().BoundsOf(icon), Bounds(at.X, at.Y, 28, 28)) << c->Name();
    EXPECT_EQ(Session->IconOwner(icon), c);
    EXPECT_EQ(Session->IconOwner(caption), c);
    EXPECT_FALSE(Session->IsIconCaption(icon));
    EXPECT_TRUE(Session->IsIconCaption(caption));
  }
  std::vector<HWND> expected = {Designer->Icons().IconOf(table), Designer->Icons().CaptionOf(table),
                                Designer->Icons().IconOf(timer), Designer->Icons().CaptionOf(timer)};
  EXPECT_EQ(WalkFromTheBack(Form->Handle()), expected);
}

// A caption is centred under its icon, however long its name, when made, renamed and moved: the
// captions of icons a little apart do not run into each other.
TEST_F(IconWindowsTest, CaptionIsCentredUnderItsIcon) {
  TComponent* timer = Designer->Drop(Class("TTimer"), {}, TPoint{100, 50});
  auto centre = [](const TRect& r) { return r.Left + r.Width() / 2; };
  HWND icon = Designer->Icons().IconOf(timer);
  HWND caption = Designer->Icons().CaptionOf(timer);
  for (const char* name : {"T", "ARatherLongNameForATimer"}) {
    Designer->Rename(timer, name);
    EXPECT_NEAR(centre(WindowSystem::Current().BoundsOf(caption)), centre(WindowSystem::Current().BoundsOf(icon)), 1)
        << name;
  }
  Designer->SetDesignPosition(timer, 300, 200);
  EXPECT_NEAR(centre(WindowSystem::Current().BoundsOf(caption)), 300 + IconWindows::IconSize / 2, 1);
}

TEST_F(IconWindowsTest, MovingAnIconKeepsDesignInfoAndDestroyingRemovesIt) {
  TComponent* table = Designer->Drop(Class("TTable"), {}, TPoint{30, 60});
  HWND icon = Designer->Icons().IconOf(table);
  HWND caption = Designer->Icons().CaptionOf(table);
  SetWindowPos(icon, 0, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(DesignPosition(table->DesignInfo()), (TPoint{30, 60}));
  Designer->SetDesignPosition(table, 5, 7);
  EXPECT_EQ(WindowSystem::Current().BoundsOf(icon), Bounds(5, 7, 28, 28));
  delete table;
  EXPECT_FALSE(IsWindow(icon));
  EXPECT_FALSE(IsWindow(caption));
  EXPECT_EQ(Session->IconOwner(icon), nullptr);
}

TEST_F(IconWindowsTest, TheWindowsOfEveryIconAreKnownAfterIconsWentAndWereMadeAgain) {
  std::vector<TComponent*> timers;
  std::vector<HWND> others;  // windows that are no icon's, made between the icons
  for (int i = 0; i < 6; ++i) {
    timers.push_back(Designer->Drop(Class("TTimer"), {}, TPoint{40 * i, 10}));
    auto* button = dynamic_cast<TWinControl*>(Designer->Drop(Class("TButton"), {}, TPoint{40 * i, 100}));
    ASSERT_NE(button, nullptr);
    others.push_back(button->Handle());
  }
  others.push_back(Designer->Icons().IconOf(timers[1]));
  others.push_back(Designer->Icons().CaptionOf(timers[1]));
  delete timers[1];
  timers.erase(timers.begin() + 1);
  WindowSystem::Current().DestroyWindowHandle(Designer->Icons().CaptionOf(timers[2]));  // made again
  Designer->Icons().Sync(*Form);
  others.push_back(0);
  for (const TComponent* c : timers) {
    HWND icon = Designer->Icons().IconOf(c), caption = Designer->Icons().CaptionOf(c);
    ASSERT_TRUE(IsWindow(icon) && IsWindow(caption)) << c->Name();
    EXPECT_EQ(Designer->Icons().Owner(icon), c) << c->Name();
    EXPECT_EQ(Designer->Icons().Owner(caption), c) << c->Name();
    EXPECT_FALSE(Designer->Icons().IsCaption(icon)) << c->Name();
    EXPECT_TRUE(Designer->Icons().IsCaption(caption)) << c->Name();
  }
  for (HWND w : others) {
    EXPECT_EQ(Designer->Icons().Owner(w), nullptr) << w;
    EXPECT_FALSE(Designer->Icons().IsCaption(w)) << w;
  }
}

TEST_F(IconWindowsTest, ComponentsMadeOutsideADropGetTheirIconsFromTheMessageLoop) {
  TComponent* timer = ConstructComponent(Class("TTimer"), Form);
  auto* button = ConstructComponent(Class("TButton"), Form);
  EXPECT_EQ(Designer->Icons().IconOf(timer), 0u) << "its class is known only once it is built";
  Session->Idle();
  EXPECT_NE(Designer->Icons().IconOf(timer), 0u);
  EXPECT_EQ(Designer->Icons().IconOf(button), 0u);
  // The name may come later: the caption is sized to it.
  HWND caption = Designer->Icons().CaptionOf(timer);
  int unnamed = ClientOf(caption).Width();
  Designer->Rename(timer, "HeartbeatTimer");
  EXPECT_GT(ClientOf(caption).Width(), unnamed);
  EXPECT_EQ(ClientOf(caption).Height(), IconWindows::CaptionHeight);
}

TEST_F(IconWindowsTest, ReadComponentsArePlacedFromTheirDesignInfo) {
  TComponent* table = ConstructComponent(Class("TTable"), Form);
  table->SetName("Table1");
  table->SetDesignInfo(MakeDesignInfo(48, 96));
  Designer->FormRead();
  EXPECT_EQ(WindowSystem::Current().BoundsOf(Designer->Icons().IconOf(table)), Bounds(48, 96, 28, 28));
}

TEST_F(IconWindowsTest, RunningFormsShowNoIcons) {
  TCustomForm& running = Session->RunForm("TMainForm");
  ConstructComponent(Class("TTimer"), &running);
  Session->Idle();
  EXPECT_TRUE(WindowSystem::Current().ChildrenOf(running.Handle()).empty());
}

TEST_F(IconWindowsTest, EverySyncLeavesEachCaptionAtItsNameAndEveryIconWithItsWindows) {
  // A sync may skip what has not changed since the last one; whatever changed, the icons end as
  // a sync of them all makes them.
  WindowSystem& ws = WindowSystem::Current();
  TComponent* first = Designer->Drop(Class("TTimer"), {}, TPoint{10, 10});
  TComponent* second = Designer->Drop(Class("TTimer"), {}, TPoint{50, 10});
  auto width = [&](TComponent* c) { return ClientOf(Designer->Icons().CaptionOf(c)).Width(); };
  const int shortName = width(first);
  bool renamed = false;
  struct Step {
    const char* What;
    std::function<void()> Change;
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"a rename", [&] { first->SetName("AMuchLongerTimerName"), renamed = true; }},
      {"a caption resized", [&] { ws.SetBounds(Designer->Icons().CaptionOf(second), Bounds(0, 0, 3, 3)); }},
      {"an icon window destroyed", [&] { ws.DestroyWindowHandle(Designer->Icons().IconOf(second)); }},
      {"a component dropped",
       [&] {
         Designer->Drop(Class("TTimer"), {}, TPoint{90, 10});
       }},
  };
  for (const Step& step : steps) {
    step.Change();
    Designer->Icons().Sync(*Form);
    for (TComponent* c : {first, second}) {
      ASSERT_TRUE(IsWindow(Designer->Icons().IconOf(c))) << step.What;
      ASSERT_TRUE(IsWindow(Designer->Icons().CaptionOf(c))) << step.What;
      EXPECT_EQ(ClientOf(Designer->Icons().CaptionOf(c)).Height(), IconWindows::CaptionHeight) << step.What;
    }
    EXPECT_EQ(width(first) > shortName, renamed) << step.What;
    EXPECT_EQ(width(second), shortName) << step.What;
  }
}
