// The designer's icon windows and the collected components' designer positions: hidden far
// left of the form, or laid out in a grid from the form's top-left corner.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/designer/icon_windows.h"
#include "platform/system/win_api.h"
#include "tests/trovix/fixture.h"

namespace {

TPoint DesignPlace(const TComponent* c) {
  const auto info = static_cast<std::uint32_t>(c->DesignInfo());
  return {static_cast<std::int16_t>(info & 0xFFFF), static_cast<std::int16_t>(info >> 16)};
}

}  // namespace

class IconHidingTest : public DesignedFormTest {
 protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Bar = AddBar("Trovebar1");
  }
  // A child window of the form; later ones lie in front of earlier ones.
  HWND Window(const std::string& cls, int width = 28, int height = 28) {
    return WindowSystem::Current().CreateWindowHandle(cls, Form->Handle(), Bounds(200, 200, width, height), nullptr);
  }
  std::vector<HWND> Icons(int count) {
    std::vector<HWND> icons;
    for (int i = 0; i < count; ++i) icons.push_back(Window("TContainer"));
    return icons;
  }
  static TPoint Place(HWND window) {
    TRect r = WindowSystem::Current().BoundsOf(window);
    return {r.Left, r.Top};
  }
  static std::vector<TPoint> Places(const std::vector<HWND>& windows) {
    std::vector<TPoint> places;
    for (HWND w : windows) places.push_back(Place(w));
    return places;
  }
  void SetFormWidth(int width) { Form->SetClientSize(width - TCustomForm::FrameWidth, 300); }
  TComponent* Collected(const std::string& name) {
    TComponent* c = Add("TTimer", name);
    Bar->AddComponent(name, name, "TTimer");
    return c;
  }

  TTrovebar* Bar = nullptr;
};

TEST_F(IconHidingTest, ShowingLaysTheIconsOutInRowsThatEndAfterACellPastTheWidth) {
  struct Case {
    int FormWidth;
    std::vector<TPoint> Expected;
  };
  const Case cases[] = {
      {100, {{0, 0}, {30, 0}, {60, 0}, {90, 0}, {0, 30}}},
      {57, {{0, 0}, {30, 0}, {60, 0}, {0, 30}}},
      {56, {{0, 0}, {30, 0}, {0, 30}, {30, 30}}},
      {26, {{0, 0}, {0, 30}, {0, 60}}},
  };
  for (const Case& c : cases) {
    SetFormWidth(c.FormWidth);
    ASSERT_EQ(Form->Width(), c.FormWidth);
    std::vector<HWND> icons = Icons(static_cast<int>(c.Expected.size()));
    Bar->ShowComponents(true);
    EXPECT_EQ(Places(icons), c.Expected) << "form width " << c.FormWidth;
    for (HWND w : icons) WindowSystem::Current().DestroyWindowHandle(w);
  }
}

TEST_F(IconHidingTest, ShowingGivesTheCollectedComponentsTheGridInListOrder) {
  SetFormWidth(57);
  std::vector<TComponent*> components{Collected("Timer1"), Collected("Timer2"), Collected("Timer3"),
                                      Collected("Timer4")};
  Bar->ComponentRefUpd();
  Bar->AddComponent("Ghost", "Ghost", "TTimer");  // not resolved: no component to place
  Bar->ShowComponents(true);
  std::vector<TPoint> places;
  for (TComponent* c : components) places.push_back(DesignPlace(c));
  std::vector<TPoint> expected{{0, 0}, {30, 0}, {60, 0}, {0, 30}};
  EXPECT_EQ(places, expected);
}

TEST_F(IconHidingTest, HidingPutsEveryCollectedComponentAndIconFarLeft) {
  std::vector<TComponent*> components{Collected("Timer1"), Collected("Timer2"), Collected("Timer3")};
  Bar->ComponentRefUpd();
  std::vector<HWND> icons = Icons(3);
  Bar->ShowComponents(false);
  for (TComponent* c : components) EXPECT_EQ(c->DesignInfo(), 0xD8F0) << c->Name();
  std::vector<TPoint> expected{{-10000, 0}, {-9970, 0}, {-9940, 0}};
  EXPECT_EQ(Places(icons), expected);
}

TEST_F(IconHidingTest, HidingAgainPutsFarLeftWhatMovedOrCameOrFoundItsComponentSince) {
  // A later hiding may look only at the records that can have changed since the last one;
  // whatever happened in between, every collected component ends far left.
  TComponent* first = Collected("Timer1");
  Bar->ComponentRefUpd();
  Bar->AddComponent("Timer2", "Timer2", "TTimer");  // its component comes later
  Bar->ShowComponents(false);
  struct Step {
    const char* What;
    std::function<void()> Change;
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"a component moved", [&] { first->SetDesignInfo(MakeDesignInfo(5, 5)); }},
      {"a record found its component", [&] { Add("TTimer", "Timer2"), Bar->ComponentRefUpd(); }},
      {"a record came", [&] { Collected("Timer3"), Bar->ComponentRefUpd(); }},
      {"the components shown", [&] { Bar->ShowComponents(true); }},
      {"a component gone and one of its name made",
       [&] {
         delete Form->FindComponent("Timer2"), Bar->ComponentRefUpd();
         Collected("Timer2"), Bar->ComponentRefUpd();
       }},
  };
  for (const Step& step : steps) {
    step.Change();
    Bar->ShowComponents(false);
    for (int i = 0; i < Form->ComponentCount(); ++i) {
      const TComponent* c = Form->Components(i);
      if (c == Bar) continue;
      EXPECT_EQ(c->DesignInfo(), 0xD8F0) << c->Name() << " after " << step.What;
    }
  }
}

TEST_F(IconHidingTest, HiddenIconsBeyondOneRowStartAFurtherRowFarLeft) {
  std::vector<HWND> icons = Icons(700);
  Bar->ShowComponents(false);
  struct Row {
    int Index;
    TPoint Expected;
  };
  const Row rows[] = {
      {0, {-10000, 0}}, {332, {-40, 0}}, {333, {-10000, 30}}, {665, {-40, 30}}, {666, {-10000, 60}}, {699, {-9010, 60}},
  };
  for (const Row& row : rows) EXPECT_EQ(Place(icons[static_cast<std::size_t>(row.Index)]), row.Expected) << row.Index;
  for (HWND w : icons) EXPECT_LE(Place(w).X + 28, 0) << "a hidden icon shows on the form";
}

TEST_F(IconHidingTest, OtherWindowsOfTheIconClassGoBelowTheLastIcon) {
  SetFormWidth(26);
  HWND before = Window("TContainer", 60, 14);
  HWND icon = Window("TContainer");
  HWND caption = Window("TContainer", 60, 14);
  Bar->ShowComponents(true);
  EXPECT_EQ(Place(before), (TPoint{-30, 30})) << "met before any icon";
  EXPECT_EQ(Place(icon), (TPoint{0, 0}));
  EXPECT_EQ(Place(caption), (TPoint{-30, 60})) << "after an icon that ended its row at y = 0";

  SetFormWidth(640);
  Bar->ShowComponents(true);
  EXPECT_EQ(Place(caption), (TPoint{0, 30})) << "right under an icon that did not end its row";
}

TEST_F(IconHidingTest, OnlyWindowsOfExactlyTheIconClassMove) {
  HWND icon = Window("TContainer");
  std::vector<HWND> others{Window("TContainerX"), Window("tcontainer"), Window("TContaine"), Window("TPanel")};
  HWND last = Window("TContainer");
  Bar->ShowComponents(true);
  EXPECT_EQ(Place(icon), (TPoint{0, 0}));
  EXPECT_EQ(Place(last), (TPoint{30, 0})) << "the others take no cell";
  for (HWND w : others) EXPECT_EQ(Place(w), (TPoint{200, 200})) << WindowSystem::Current().ClassNameOf(w);
}

TEST_F(IconHidingTest, ShowingBringsBackIconsThatAnotherCollectorHid) {
  TTrovebar* other = AddBar("Trovebar2");
  std::vector<HWND> icons = Icons(2);
  other->ShowComponents(false);
  Bar->ShowComponents(true);
  std::vector<TPoint> expected{{0, 0}, {30, 0}};
  EXPECT_EQ(Places(icons), expected);
}

TEST_F(IconHidingTest, HidingAgainAfterAChangeOfTheWindowsPlacesThemAsAFirstWalkWould) {
  // Each later walk may go on from where the last one stopped; whatever changed the windows in
  // between, they end where a walk over all of them puts them.
  WindowSystem& ws = WindowSystem::Current();
  std::vector<HWND> icons = Icons(3);
  Bar->ShowComponents(false);
  auto expect = [&](const std::vector<HWND>& windows, const char* after) {
    std::vector<TPoint> expected;
    for (std::size_t i = 0; i < windows.size(); ++i) expected.push_back({-10000 + 30 * static_cast<int>(i), 0});
    EXPECT_EQ(Places(windows), expected) << after;
  };
  struct Step {
    const char* What;
    std::function<void()> Change;
  };
  const Step steps[] = {
      {"nothing", [] {}},
      {"an icon moved", [&] { ws.SetBounds(icons[1], Bounds(5, 5, 28, 28)); }},
      {"new icons in front", [&] { icons.push_back(Window("TContainer")), icons.push_back(Window("TContainer")); }},
      {"another window brought to the front", [&] { ws.BringToFront(Bar->Handle()); }},
      {"an icon gone", [&] { ws.DestroyWindowHandle(icons[0]), icons.erase(icons.begin()); }},
      {"an icon sent to the back",
       [&] { ws.SendToBack(icons[2]), std::rotate(icons.begin(), icons.begin() + 2, icons.begin() + 3); }},
      {"an icon brought to the front",
       [&] { ws.BringToFront(icons[0]), std::rotate(icons.begin(), icons.begin() + 1, icons.end()); }},
      {"an icon grown", [&] { ws.SetBounds(icons[1], Bounds(0, 0, 30, 28)), icons.erase(icons.begin() + 1); }},
      {"another window moved", [&] { ws.SetBounds(Bar->Handle(), Bounds(0, 40, 100, 20)); }},
      {"other windows passed each other", [&] { Window("TPanel"), ws.SendToBack(Window("TPanel")); }},
      {"an icon made behind the others",
       [&] { icons.insert(icons.begin(), Window("TContainer")), ws.SendToBack(icons[0]); }},
      {"an icon made in front of another window", [&] { icons.push_back(Window("TContainer")), Window("TPanel"); }},
      {"an icon placed before another", [&] { ws.PlaceInFrontOf(icons[0], icons[1]), std::swap(icons[0], icons[1]); }},
  };
  for (const Step& step : steps) {
    step.Change();
    Bar->ShowComponents(false);
    expect(icons, step.What);
  }
  SetFormWidth(300);
  icons.push_back(Window("TContainer"));
  Bar->ShowComponents(false);
  expect(icons, "the form narrowed");
}

TEST_F(IconHidingTest, AWalkGoesOnFromAnotherCollectorsOnlyOverTheSameForm) {
  // Where the icons go does not depend on the collector that hides them, so one collector's walk
  // may go on from another's; never from a walk over another form's icons.
  WindowSystem& ws = WindowSystem::Current();
  TTrovebar* second = AddBar("Trovebar2");
  auto* otherForm = new TForm(nullptr);
  otherForm->SetName("Form2");
  otherForm->SetDesigning(true);
  otherForm->SetClientSize(640, 480);
  otherForm->HandleNeeded();
  auto* otherBar = new TTrovebar(otherForm);
  otherBar->SetName("Trovebar1");
  auto otherIcon = [&] {
    return ws.CreateWindowHandle("TContainer", otherForm->Handle(), Bounds(200, 200, 28, 28), nullptr);
  };
  std::vector<HWND> icons = Icons(2);
  std::vector<HWND> otherIcons{otherIcon()};
  auto hidden = [](std::size_t count) {
    std::vector<TPoint> places;
    for (std::size_t i = 0; i < count; ++i) places.push_back({-10000 + 30 * static_cast<int>(i), 0});
    return places;
  };
  Bar->ShowComponents(false);
  otherBar->ShowComponents(false);
  icons.push_back(Window("TContainer"));
  otherIcons.push_back(otherIcon());
  second->ShowComponents(false);
  otherBar->ShowComponents(false);
  EXPECT_EQ(Places(icons), hidden(icons.size()));
  EXPECT_EQ(Places(otherIcons), hidden(otherIcons.size()));
  icons.push_back(Window("TContainer"));
  Bar->ShowComponents(false);
  EXPECT_EQ(Places(icons), hidden(icons.size()));
  delete otherForm;
}
