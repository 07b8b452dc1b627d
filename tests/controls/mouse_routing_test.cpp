#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

namespace {

// A form with a panel (a windowed control) at (10, 10) of its client area, 200 by 50, holding the
// speed buttons A at (0, 0) and B at (23, 0), and C at (46, 0) hidden. Every mouse event of the
// panel and the buttons is logged as "NAME event x,y".
class MouseRouting : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    panel = new TCustomControl(form.get());
    panel->SetName("Panel");
    panel->SetBounds(10, 10, 200, 50);
    panel->SetParent(form.get());
    Watch(*panel);
    for (const char* name : {"A", "B", "C"}) {
      auto* b = new TSpeedButton(form.get());
      b->SetName(name);
      b->SetLeft(23 * static_cast<int>(buttons.size()));
      b->SetParent(panel);
      Watch(*b);
      buttons.push_back(b);
    }
    buttons[2]->SetVisible(false);
    form->HandleNeeded();
  }
  void TearDown() override { form.reset(); }
  void Watch(TControl& c) {
    auto name = c.Name();
    auto line = [this, name](const char* what, int x, int y) {
      log.push_back(name + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    };
    c.OnMouseMove() = [line](TObject*, TShiftState, int x, int y) { line("move", x, y); };
    c.OnMouseDown() = [line](TObject*, TMouseButton b, TShiftState, int x, int y) {
      line(b == mbLeft ? "down" : "rdown", x, y);
    };
    c.OnMouseUp() = [line](TObject*, TMouseButton b, TShiftState, int x, int y) {
      line(b == mbLeft ? "up" : "rup", x, y);
    };
    c.OnClick() = [this, name](TObject*) { log.push_back(name + " click"); };
  }
  // The user's mouse at a point of the panel's client area.
  void Input(UINT msg, WPARAM keys, int x, int y) {
    WindowSystem::Current().MouseInput(msg, keys, panel->ClientToScreen({x, y}));
  }
  std::unique_ptr<TForm> form;
  TCustomControl* panel = nullptr;
  std::vector<TSpeedButton*> buttons;
  std::vector<std::string> log;
};

TEST_F(MouseRouting, AMessageGoesToTheFrontmostShownControlAtThePointInItsCoordinates) {
  struct Case {
    int X, Y;
    std::string Expected;
  } cases[] = {
      {5, 30, "Panel move 5,30"}, {3, 3, "A move 3,3"},       {22, 21, "A move 22,21"},       {23, 0, "B move 0,0"},
      {45, 21, "B move 22,21"},   {46, 5, "Panel move 46,5"}, {199, 49, "Panel move 199,49"},
  };
  for (const Case& c : cases) {
    log.clear();
    Input(WM_MOUSEMOVE, 0, c.X, c.Y);
    EXPECT_EQ(log, std::vector<std::string>{c.Expected}) << "at " << c.X << "," << c.Y;
  }
  log.clear();
  WindowSystem::Current().MouseInput(WM_MOUSEMOVE, 0, form->ClientToScreen({300, 300}));
  EXPECT_TRUE(log.empty()) << "the form itself took that one";
}

TEST_F(MouseRouting, APressCapturesTheMouseForItsControlUntilTheLastButtonIsReleased) {
  Input(WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
  Input(WM_MOUSEMOVE, MK_LBUTTON, 30, 5);
  Input(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 150, 40);
  Input(WM_LBUTTONUP, MK_RBUTTON, 150, 40);
  Input(WM_RBUTTONUP, 0, 300, -20);
  Input(WM_MOUSEMOVE, 0, 30, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"A down 3,3", "A move 30,5", "A rdown 150,40", "A up 150,40",
                                           "A rup 300,-20", "B move 7,5"}))
      << "released outside the button: no click";
  log.clear();
  Input(WM_LBUTTONDOWN, MK_LBUTTON, 30, 5);
  Input(WM_LBUTTONUP, 0, 31, 6);
  EXPECT_EQ(log, (std::vector<std::string>{"B down 7,5", "B up 8,6", "B click"}));
  log.clear();
  Input(WM_LBUTTONDOWN, MK_LBUTTON, 100, 20);
  Input(WM_MOUSEMOVE, MK_LBUTTON, 250, 70);
  Input(WM_LBUTTONUP, 0, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"Panel down 100,20", "Panel move 250,70", "Panel up 5,5", "Panel click"}))
      << "a windowed control holds the mouse for itself";
  EXPECT_EQ(WindowSystem::Current().GetCapture(), 0u);
}

TEST_F(MouseRouting, ACapturedButtonThatGoesAwayLeavesTheMouseToItsParent) {
  Input(WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
  delete buttons[0];
  Input(WM_LBUTTONUP, 0, 4, 4);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "A down 3,3");
  EXPECT_EQ(log[1], "Panel up 4,4");
  EXPECT_EQ(log.size(), 2u) << "the panel was not pressed: its release is no click";
  EXPECT_EQ(panel->MouseCaptureControl(), nullptr);
  EXPECT_EQ(WindowSystem::Current().GetCapture(), 0u);
}

TEST_F(MouseRouting, AReleaseClicksOnlyAControlThatWasPressedFirst) {
  struct Step {
    TControl* To;  // a message sent straight to it; the user's mouse over the panel without one
    UINT Msg;
    WPARAM Keys;
    int X, Y;
  };
  struct Case {
    const char* What;
    std::vector<Step> Steps;
    int Clicks;
  } cases[] = {
      {"a release alone", {{nullptr, WM_LBUTTONUP, 0, 100, 20}}, 0},
      {"a press and its release",
       {{nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 100, 20}, {nullptr, WM_LBUTTONUP, 0, 101, 21}},
       1},
      {"a second release after a click",
       {{nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 100, 20},
        {nullptr, WM_LBUTTONUP, 0, 100, 20},
        {nullptr, WM_LBUTTONUP, 0, 100, 20}},
       1},
      {"a right press before a left release",
       {{nullptr, WM_RBUTTONDOWN, MK_RBUTTON, 100, 20}, {nullptr, WM_LBUTTONUP, MK_RBUTTON, 100, 20}},
       0},
      {"a release sent alone", {{panel, WM_LBUTTONUP, 0, 100, 20}}, 0},
      {"a press and release sent",
       {{panel, WM_LBUTTONDOWN, MK_LBUTTON, 100, 20}, {panel, WM_LBUTTONUP, 0, 100, 20}},
       1},
      {"a press on the form, its release sent to the panel",
       {{form.get(), WM_LBUTTONDOWN, MK_LBUTTON, 5, 5}, {panel, WM_LBUTTONUP, 0, 100, 20}},
       0},
      {"a double click", {{panel, WM_LBUTTONDBLCLK, MK_LBUTTON, 100, 20}, {panel, WM_LBUTTONUP, 0, 100, 20}}, 1},
  };
  for (const Case& c : cases) {
    log.clear();
    for (const Step& s : c.Steps) {
      if (s.To) SendMouseMessage(*s.To, s.Msg, s.Keys, s.X, s.Y);
      else Input(s.Msg, s.Keys, s.X, s.Y);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "Panel click"), c.Clicks) << c.What;
    WindowSystem::Current().ReleaseCapture();
  }
}

TEST_F(MouseRouting, LosingTheCaptureEndsTheHoldOfTheGraphicControl) {
  Input(WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
  EXPECT_EQ(panel->MouseCaptureControl(), buttons[0]);
  WindowSystem::Current().ReleaseCapture();
  EXPECT_EQ(panel->MouseCaptureControl(), nullptr);
  Input(WM_LBUTTONUP, 0, 30, 5);
  EXPECT_EQ(log.back(), "B up 7,5");
}

TEST_F(MouseRouting, MessagesSentToAControlStayWithItScriptsAddressControlsDirectly) {
  SendMouseMessage(*panel, WM_MOUSEMOVE, 0, 30, 5);
  SendMouseMessage(*buttons[1], WM_MOUSEMOVE, 0, 1, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"Panel move 30,5", "B move 1,2"}));
  EXPECT_EQ(WindowSystem::Current().GetCapture(), 0u);
}

}  // namespace
