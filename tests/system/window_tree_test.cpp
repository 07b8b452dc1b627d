#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

namespace {

class WindowTree : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  WindowSystem& ws() { return WindowSystem::Current(); }
  HWND Make(const std::string& cls, HWND parent, TRect bounds = {}) {
    return ws().CreateWindowHandle(cls, parent, bounds, nullptr);
  }
  // The children of a window as GetWindow walks them from the front.
  std::vector<HWND> FrontToBack(HWND parent) {
    std::vector<HWND> order;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    return order;
  }
  void ChangeSiblingsAtRandom(int every);
};

TEST_F(WindowTree, GetWindowWalksFromTheFrontAndANewChildGoesToTheFront) {
  HWND parent = Make("TForm", 0);
  HWND a = Make("A", parent), b = Make("B", parent), c = Make("C", parent);
  EXPECT_EQ(FrontToBack(parent), (std::vector<HWND>{c, b, a}));
  EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), c);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b) << "GW_HWNDPREV steps towards the front";
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), 0u);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0u);
  EXPECT_EQ(GetWindow(a, GW_CHILD), 0u);
}

TEST_F(WindowTree, ZOrderChangesAndSetWindowPosPlaces) {
  HWND parent = Make("TForm", 0);
  HWND a = Make("A", parent), b = Make("B", parent), c = Make("C", parent);
  struct Case {
    const char* What;
    HWND Window, InsertAfter;
    std::vector<HWND> Expected;  // front to back
  };
  const Case cases[] = {
      {"a to the top", a, HWND_TOP, {a, c, b}},
      {"a to the bottom", a, HWND_BOTTOM, {c, b, a}},
      {"a directly behind c", a, c, {c, a, b}},
      {"c directly behind b", c, b, {a, b, c}},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(SetWindowPos(k.Window, k.InsertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) << k.What;
    EXPECT_EQ(FrontToBack(parent), k.Expected) << k.What;
  }
  ws().SendToBack(a);
  ws().BringToFront(c);
  EXPECT_EQ(FrontToBack(parent), (std::vector<HWND>{c, b, a}));
  ASSERT_TRUE(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(FrontToBack(parent), (std::vector<HWND>{c, b, a})) << "SWP_NOZORDER keeps the order";
}

TEST_F(WindowTree, SetWindowPosFlagsKeepWhatTheySay) {
  struct Case {
    UINT Flags;
    TRect Expected;  // in the parent's client coordinates
  };
  const Case cases[] = {
      {SWP_NOZORDER, Bounds(1, 2, 30, 40)},
      {SWP_NOZORDER | SWP_NOMOVE, Bounds(10, 20, 30, 40)},
      {SWP_NOZORDER | SWP_NOSIZE, Bounds(1, 2, 100, 50)},
      {SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE, Bounds(10, 20, 100, 50)},
  };
  for (const Case& k : cases) {
    PlatformContext fresh;
    HWND form = Make("TForm", 0, Bounds(0, 0, 300, 300));
    HWND w = Make("TContainer", form, Bounds(10, 20, 100, 50));
    ASSERT_TRUE(SetWindowPos(w, 0, 1, 2, 30, 40, k.Flags));
    EXPECT_EQ(ws().BoundsOf(w), k.Expected) << "flags " << k.Flags;
  }
  EXPECT_FALSE(SetWindowPos(0xDEAD, 0, 0, 0, 0, 0, 0));
}

TEST_F(WindowTree, RectanglesAreInScreenCoordinatesAndTheClientAreaLosesTheFrame) {
  HWND form = Make("TForm", 0, Bounds(100, 50, 400, 300));
  ws().SetClientInsets(form, {4, 23, 4, 4});
  HWND panel = Make("TPanel", form, Bounds(10, 20, 200, 100));
  HWND inner = Make("TButton", panel, Bounds(5, 6, 30, 20));
  struct Case {
    HWND Window;
    TRect WindowRect, ClientRect;
  };
  const Case cases[] = {
      {form, Rect(100, 50, 500, 350), Rect(0, 0, 392, 273)},
      {panel, Rect(114, 93, 314, 193), Rect(0, 0, 200, 100)},
      {inner, Rect(119, 99, 149, 119), Rect(0, 0, 30, 20)},
  };
  for (const Case& k : cases) {
    TRect r;
    ASSERT_TRUE(GetWindowRect(k.Window, &r));
    EXPECT_EQ(r, k.WindowRect) << "window " << k.Window;
    ASSERT_TRUE(GetClientRect(k.Window, &r));
    EXPECT_EQ(r, k.ClientRect) << "window " << k.Window;
  }
  // Insets given back are none again; given anew, they hold again.
  TRect now;
  ws().SetClientInsets(form, {});
  ASSERT_TRUE(GetClientRect(form, &now));
  EXPECT_EQ(now, Rect(0, 0, 400, 300));
  ASSERT_TRUE(GetWindowRect(inner, &now));
  EXPECT_EQ(now, Rect(115, 76, 145, 96));
  ws().SetClientInsets(form, {1, 2, 3, 4});
  ASSERT_TRUE(GetClientRect(form, &now));
  EXPECT_EQ(now, Rect(0, 0, 396, 294));
  TRect untouched = Rect(1, 2, 3, 4), r = untouched;
  EXPECT_FALSE(GetWindowRect(0xDEAD, &r));
  EXPECT_FALSE(GetClientRect(0xDEAD, &r));
  EXPECT_EQ(r, untouched);
}

TEST_F(WindowTree, GetClassNameTruncatesToTheCallersBuffer) {
  HWND w = Make("TContainer", 0);
  struct Case {
    int Size;
    std::string Expected;
  };
  const Case cases[] = {{64, "TContainer"}, {11, "TContainer"}, {10, "TContaine"}, {5, "TCon"}, {1, ""}};
  for (const Case& k : cases) {
    char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    int n = GetClassNameA(w, buffer, k.Size);
    EXPECT_EQ(n, static_cast<int>(k.Expected.size())) << "size " << k.Size;
    EXPECT_EQ(std::string(buffer), k.Expected) << "size " << k.Size;
    EXPECT_EQ(buffer[k.Size], 'x') << "nothing written past the buffer, size " << k.Size;
  }
  char buffer[8] = "keep";
  EXPECT_EQ(GetClassNameA(w, buffer, 0), 0);
  EXPECT_EQ(std::string(buffer), "keep");
  EXPECT_EQ(GetClassNameA(0xDEAD, buffer, 8), 0);
}

TEST_F(WindowTree, ZOrderAndPlacesFollowEveryChangeOfTheSiblings) {
  // Many changes of a few siblings against a plain list of them; the runs of windows placed in
  // front of the same sibling use up the room between two places again and again. Looked at after
  // every step, and after every 25, so that the places left by the windows that went stay open
  // while the others come, go and move.
  for (const int every : {1, 25}) {
    SCOPED_TRACE("looked at every " + std::to_string(every) + " steps");
    ChangeSiblingsAtRandom(every);
  }
}

void WindowTree::ChangeSiblingsAtRandom(int every) {
  HWND form = Make("TForm", 0), other = Make("TForm", 0);
  std::vector<HWND> model;  // back to front
  std::mt19937 random(20);
  auto pick = [&] { return model[std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random)]; };
  auto erase = [&](HWND w) { model.erase(std::find(model.begin(), model.end(), w)); };
  for (int step = 0; step < 3000; ++step) {
    const int op = model.size() < 3 ? 0 : std::uniform_int_distribution<int>(0, 7)(random);
    if (op == 0 || op == 1) {
      model.push_back(Make(op == 0 ? "A" : "B", form));
    } else if (op == 2) {
      HWND w = pick();
      ws().DestroyWindowHandle(w), erase(w);
    } else if (op == 3) {
      // Brought to the front, it counts as placed on its class's stamps when it passed one of its
      // class, whatever gaps the windows that went left among them.
      HWND w = pick();
      const std::string cls = ws().ClassNameOf(w);
      const auto after = std::find(model.begin(), model.end(), w) + 1;
      const bool passes = std::any_of(after, model.end(), [&](HWND o) { return ws().ClassNameOf(o) == cls; });
      const auto placed = ws().ClassStampsOf(form, cls).Placed;
      ws().BringToFront(w), erase(w), model.push_back(w);
      ASSERT_EQ(ws().ClassStampsOf(form, cls).Placed != placed, passes) << "step " << step;
    } else if (op == 4) {
      HWND w = pick();
      ws().SendToBack(w), erase(w), model.insert(model.begin(), w);
    } else if (op == 5) {
      // A run in front of one sibling, each new one between it and the last.
      HWND at = pick();
      for (int i = 0; i < 40 && model.size() > 1; ++i) {
        HWND w = pick();
        if (w == at) continue;
        ws().PlaceInFrontOf(w, at), erase(w);
        model.insert(std::find(model.begin(), model.end(), at) + 1, w);
      }
    } else if (op == 6) {
      HWND w = pick();
      ws().SetParentWindow(w, other), erase(w);
      ws().SetParentWindow(w, form), model.push_back(w);
    } else {
      HWND w = Make("A", other);
      ws().SetParentWindow(w, form), model.push_back(w);
    }
    if (step % every != 0) continue;
    const HWND probe = pick();
    ASSERT_EQ(ws().ChildIndexOf(probe), std::find(model.begin(), model.end(), probe) - model.begin())
        << "step " << step;
    ASSERT_EQ(ws().ChildrenOf(form), model) << "step " << step;
  }
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(ws().ChildIndexOf(model[i]), static_cast<std::ptrdiff_t>(i));
  std::vector<HWND> frontToBack(model.rbegin(), model.rend());
  EXPECT_EQ(FrontToBack(form), frontToBack);
  EXPECT_EQ(ws().ChildIndexOf(0xDEAD), -1);
}

TEST_F(WindowTree, WindowsBroughtToTheFrontOrGoneAmongTheGapsOfOthersAreFound) {
  // The windows that go from among their siblings leave gaps that nothing closes until the
  // siblings are next read by place, while the windows that stood behind one sent to the back
  // know their places no longer: each must still be found, on either side of the gaps.
  HWND form = Make("TForm", 0);
  std::vector<HWND> model;
  for (int i = 0; i < 80; ++i) model.push_back(Make(i % 2 ? "A" : "B", form));
  ws().SendToBack(model.back());
  model.insert(model.begin(), model.back()), model.pop_back();
  auto gone = [&](std::size_t at) { ws().DestroyWindowHandle(model[at]), model.erase(model.begin() + at); };
  auto front = [&](std::size_t at) {
    ws().BringToFront(model[at]), model.push_back(model[at]), model.erase(model.begin() + at);
  };
  for (int i = 0; i < 24; ++i) gone(20);  // a run of gaps in the middle
  front(5);
  front(40);
  gone(3);
  front(model.size() - 3);
  gone(model.size() - 2);
  front(19);
  front(20);
  EXPECT_EQ(ws().ChildrenOf(form), model);
}

TEST_F(WindowTree, AClasssStampsCountWhatBefellItsOwnWindowsOnly) {
  // A walk over the children of one class must look again after a change of those windows, and
  // need not after changes of others.
  HWND form = Make("TForm", 0), elsewhere = Make("TForm", 0);
  HWND a1 = Make("A", form, Bounds(0, 0, 10, 10)), b1 = Make("B", form, Bounds(0, 0, 10, 10));
  HWND a2 = Make("A", form), b2 = Make("B", form);
  struct Case {
    const char* What;
    std::function<void()> Change;
    bool APlaced, ACame, BPlaced, BCame;
  };
  const Case cases[] = {
      {"an A moved", [&] { ws().SetBounds(a1, Bounds(5, 0, 10, 10)); }, true, false, false, false},
      {"an A resized in place", [&] { ws().SetBounds(a1, Bounds(5, 0, 20, 10)); }, true, false, false, false},
      {"an A's frame changed",
       [&] {
         ws().SetClientInsets(a1, {1, 1, 1, 1});
       },
       true, false, false, false},
      {"a B moved", [&] { ws().SetBounds(b1, Bounds(5, 0, 10, 10)); }, false, false, true, false},
      {"a B set where it stands", [&] { ws().SetBounds(b1, Bounds(5, 0, 10, 10)); }, false, false, false, false},
      {"a B passed only As", [&] { ws().BringToFront(b2), ws().SendToBack(b1); }, false, false, false, false},
      {"a B passed a B", [&] { ws().BringToFront(b1); }, false, false, true, false},
      {"an A passed an A", [&] { ws().SendToBack(a2); }, true, false, false, false},
      {"an A came in front", [&] { Make("A", form); }, false, true, false, false},
      {"an A came behind the others", [&] { ws().SendToBack(Make("A", form)); }, true, true, false, false},
      {"an A placed in front of a B", [&] { ws().PlaceInFrontOf(a1, b2); }, true, false, false, false},
      {"an A went", [&] { ws().DestroyWindowHandle(a2); }, true, false, false, false},
      {"an A went to another parent", [&] { ws().SetParentWindow(a1, elsewhere); }, true, false, false, false},
      {"a B came from another parent", [&] { ws().SetParentWindow(Make("B", elsewhere), form); }, false, false, false,
       true},
      {"an A of another parent moved", [&] { ws().SetBounds(a1, Bounds(9, 9, 10, 10)); }, false, false, false, false},
  };
  for (const Case& k : cases) {
    const auto a = ws().ClassStampsOf(form, "A"), b = ws().ClassStampsOf(form, "B");
    k.Change();
    EXPECT_EQ(ws().ClassStampsOf(form, "A").Placed != a.Placed, k.APlaced) << k.What;
    EXPECT_EQ(ws().ClassStampsOf(form, "A").Came != a.Came, k.ACame) << k.What;
    EXPECT_EQ(ws().ClassStampsOf(form, "B").Placed != b.Placed, k.BPlaced) << k.What;
    EXPECT_EQ(ws().ClassStampsOf(form, "B").Came != b.Came, k.BCame) << k.What;
  }
  EXPECT_EQ(ws().ClassStampsOf(form, "C"), WindowSystem::ClassStamps{}) << "a class without windows";
  EXPECT_EQ(ws().ClassStampsOf(0xDEAD, "A"), WindowSystem::ClassStamps{});
}

TEST_F(WindowTree, DestroyingAWindowTakesItsChildrenAndHandlesAreNeverReused) {
  HWND form = Make("TForm", 0);
  HWND child = Make("A", form);
  HWND grandchild = Make("B", child);
  ws().DestroyWindowHandle(child);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
  EXPECT_EQ(GetWindow(form, GW_CHILD), 0u);
  HWND next = Make("A", form);
  EXPECT_NE(next, child);
  EXPECT_NE(next, grandchild);
  PlatformContext fresh;
  HWND afterReset = Make("A", 0);
  EXPECT_NE(afterReset, form) << "a handle kept from another context must not name a window of a new one";
  EXPECT_NE(afterReset, next);
}

// Windows made and destroyed by the hundred, while another window system makes its own between
// them: each handle names its own window, and only while it lives, with what was set on it kept.
TEST_F(WindowTree, EveryHandleNamesItsOwnWindowWhileItLivesWhateverCameAndWent) {
  WindowSystem second;
  HWND form = Make("TForm", 0, Rect(0, 0, 800, 600));
  std::vector<std::pair<HWND, int>> kept;
  std::vector<HWND> gone, theirs;
  for (int i = 0; i < 400; ++i) {
    HWND w = Make(i % 2 ? "A" : "B", form, Bounds(i, i, 10, 10));
    if (i % 50 == 7) theirs.push_back(second.CreateWindowHandle("C", 0, {}, nullptr));
    if (i < 150 || i % 7 != 0) gone.push_back(w);
    else kept.emplace_back(w, i);
  }
  const std::size_t before = ws().WindowCount();
  for (HWND w : gone) ws().DestroyWindowHandle(w);
  EXPECT_EQ(ws().WindowCount(), before - gone.size());
  HWND late = Make("A", form, Bounds(1, 2, 3, 4));
  for (HWND w : gone) EXPECT_FALSE(ws().IsWindow(w)) << w;
  std::vector<HWND> front{late};
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const auto [w, i] = *it;
    ASSERT_TRUE(ws().IsWindow(w)) << w;
    EXPECT_EQ(ws().BoundsOf(w), Bounds(i, i, 10, 10)) << w;
    EXPECT_EQ(ws().ClassNameOf(w), i % 2 ? "A" : "B") << w;
    front.push_back(w);
  }
  EXPECT_EQ(FrontToBack(form), front);
  EXPECT_EQ(ws().BoundsOf(late), Bounds(1, 2, 3, 4));
  for (HWND w : theirs) {
    EXPECT_FALSE(ws().IsWindow(w)) << "the other window system's " << w;
    EXPECT_TRUE(second.IsWindow(w)) << w;
  }
  EXPECT_FALSE(second.IsWindow(form));
  EXPECT_EQ(second.WindowCount(), theirs.size() + 1) << "the desktop included";
}

TEST(Geometry, PtInRectIncludesLeftAndTopOnlyAndInflateRectGrowsEverySide) {
  TRect r = Rect(10, 20, 30, 40);
  struct Case {
    TPoint P;
    BOOL Inside;
  };
  const Case cases[] = {{{10, 20}, TRUE},  {{29, 39}, TRUE}, {{30, 25}, FALSE},
                        {{15, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE}};
  for (const Case& k : cases) EXPECT_EQ(PtInRect(&r, k.P), k.Inside) << k.P.X << "," << k.P.Y;
  InflateRect(&r, 40, -5);
  EXPECT_EQ(r, Rect(-30, 25, 70, 35));
}

TEST(Cursor, GetCursorPosReadsWhatWasSet) {
  PlatformContext context;
  SetCursorPos(-5, 700);
  TPoint p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p, (TPoint{-5, 700}));
}

}  // namespace

// Logs "window message x,y" for every message it is given.
class LoggingTarget : public WindowTarget {
 public:
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) override {
    std::string at = msg == WM_CAPTURECHANGED ? "to " + std::to_string(lparam)
                                              : std::to_string(MouseX(lparam)) + "," + std::to_string(MouseY(lparam));
    Log.push_back(std::to_string(window) + (msg == WM_CAPTURECHANGED ? " lost " : " ") + at);
    return 0;
  }
  std::vector<std::string> Log;
};

TEST_F(WindowTree, TheWindowUnderAPointIsTheFrontmostVisibleOneInsideItsParentsClientArea) {
  HWND form = ws().CreateWindowHandle("TForm", 0, Bounds(100, 50, 300, 200), nullptr, WS_VISIBLE);
  ws().SetClientInsets(form, {4, 23, 4, 4});
  HWND back = ws().CreateWindowHandle("Back", form, Bounds(0, 0, 100, 100), nullptr, WS_VISIBLE);
  HWND front = ws().CreateWindowHandle("Front", form, Bounds(50, 0, 100, 100), nullptr, WS_VISIBLE);
  HWND hidden = ws().CreateWindowHandle("Hidden", form, Bounds(0, 120, 50, 50), nullptr, 0);
  HWND inner = ws().CreateWindowHandle("Inner", back, Bounds(10, 10, 20, 20), nullptr, WS_VISIBLE);
  HWND overhang = ws().CreateWindowHandle("Overhang", front, Bounds(90, 0, 50, 20), nullptr, WS_VISIBLE);
  (void)hidden;
  // The form's client area starts at screen (104, 73).
  struct Case {
    TPoint Screen;
    HWND Expected;
  } cases[] = {
      {{100, 50}, form},   {{104, 73}, back},  {{154, 73}, front}, {{153, 73}, back},     {{114, 83}, inner},
      {{133, 102}, inner}, {{134, 103}, back}, {{104, 193}, form}, {{244, 73}, overhang}, {{254, 73}, form},
      {{399, 249}, form},  {{400, 250}, 0},    {{99, 50}, 0},      {{253, 92}, overhang}, {{253, 93}, front},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ws().WindowFromPoint(c.Screen), c.Expected) << "at " << c.Screen.X << "," << c.Screen.Y;
}

TEST_F(WindowTree, TheCaptureTakesTheMouseWhereverItIsAndItsLossIsTold) {
  LoggingTarget target;
  HWND form = ws().CreateWindowHandle("TForm", 0, Bounds(0, 0, 300, 200), &target, WS_VISIBLE);
  HWND child = ws().CreateWindowHandle("Child", form, Bounds(10, 10, 50, 50), &target, WS_VISIBLE);
  EXPECT_TRUE(ws().MouseInput(WM_MOUSEMOVE, 0, {20, 30}));
  EXPECT_EQ(ws().CursorPos(), (TPoint{20, 30}));
  ws().SetCapture(child);
  ws().MouseInput(WM_MOUSEMOVE, 0, {200, 150});
  ws().SetCapture(form);
  ws().MouseInput(WM_LBUTTONUP, 0, {5, 6});
  ws().ReleaseCapture();
  ws().MouseInput(WM_MOUSEMOVE, 0, {250, 6});
  std::string f = std::to_string(form), c = std::to_string(child);
  EXPECT_EQ(target.Log, (std::vector<std::string>{c + " 10,20", c + " 190,140", c + " lost to " + f, f + " 5,6",
                                                  f + " lost to 0", f + " 250,6"}));
  ws().SetCapture(child);
  ws().DestroyWindowHandle(child);
  EXPECT_EQ(ws().GetCapture(), 0u) << "a destroyed window lets the capture go";
  EXPECT_FALSE(ws().MouseInput(WM_MOUSEMOVE, 0, {400, 400})) << "no window there";
}
