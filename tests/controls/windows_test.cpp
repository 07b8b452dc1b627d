#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

namespace {

constexpr UINT CM_COLLECT = 46966;

// A windowed control that logs "name:message" for window creation, destruction and CM_COLLECT,
// and throws on CM_COLLECT with WParam 1 (an Exception) or 2 (EAbort).
class LoggedControl : public TWinControl {
 public:
  LoggedControl(TComponent* owner, const std::string& name, std::vector<std::string>& log)
      : TWinControl(owner), FLog(log) {
    SetName(name);
  }
  ~LoggedControl() override { DestroyHandle(); }
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_CREATE) FLog.push_back(Name() + ":create");
    if (m.Msg == WM_DESTROY) FLog.push_back(Name() + ":destroy");
    if (m.Msg == CM_COLLECT) {
      FLog.push_back(Name() + ":collect");
      if (m.WParam == 1) throw EInvalidOperation("Collecting failed\rtwice");
      if (m.WParam == 2) Abort();
    }
    TWinControl::Dispatch(m);
  }

 private:
  std::vector<std::string>& FLog;
};

class Windows : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetName("Form1");
  }
  void TearDown() override { form.reset(); }
  LoggedControl* Make(const std::string& name, bool visible = true) {
    auto* c = new LoggedControl(form.get(), name, log);
    c->SetVisible(visible);
    c->SetParent(form.get());
    return c;
  }
  std::vector<HWND> FrontToBack(HWND parent) {
    std::vector<HWND> order;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    return order;
  }
  std::vector<std::string> log;
  std::unique_ptr<TForm> form;
};

TEST_F(Windows, VisibleChildrenGetWindowsWithTheParentsInChildOrderInvisibleOnesOnRequest) {
  LoggedControl* a = Make("A");
  LoggedControl* b = Make("B", false);
  LoggedControl* c = Make("C");
  EXPECT_FALSE(a->HandleAllocated()) << "no window before the parent has one";
  form->HandleNeeded();
  EXPECT_EQ(log, (std::vector<std::string>{"A:create", "C:create"}));
  EXPECT_FALSE(b->HandleAllocated());
  EXPECT_EQ(FrontToBack(form->Handle()), (std::vector<HWND>{c->Handle(), a->Handle()}));
  HWND bw = b->Handle();
  EXPECT_EQ(log.back(), "B:create");
  EXPECT_EQ(FrontToBack(form->Handle()), (std::vector<HWND>{c->Handle(), bw, a->Handle()}))
      << "a late window takes its control's place in the z-order";
  LoggedControl* d = Make("D");
  EXPECT_TRUE(d->HandleAllocated()) << "a visible control gets its window as it joins a parent that has one";
  EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), d->Handle());
  char name[32];
  GetClassNameA(d->Handle(), name, sizeof name);
  EXPECT_STREQ(name, "TWinControl");
}

TEST_F(Windows, ChangingTheParentRecreatesTheWindowAndDestroyingTheControlDestroysIt) {
  form->HandleNeeded();
  LoggedControl* panel = Make("Panel");
  LoggedControl* inner = Make("Inner");
  HWND old = inner->Handle();
  log.clear();
  inner->SetParent(panel);
  EXPECT_EQ(log, (std::vector<std::string>{"Inner:destroy", "Inner:create"}));
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(GetWindow(panel->Handle(), GW_CHILD), inner->Handle());
  HWND now = inner->Handle();
  PostMessageA(now, CM_COLLECT, 0, 0);
  log.clear();
  delete inner;
  EXPECT_EQ(log, (std::vector<std::string>{"Inner:destroy"}));
  EXPECT_FALSE(IsWindow(now));
  EXPECT_EQ(panel->ControlCount(), 0);
  Application().ProcessMessages();
  EXPECT_EQ(log.size(), 1u) << "a message posted to a destroyed control is dropped";
}

TEST_F(Windows, AnExceptionEscapingAHandlerShowsTheErrorBoxEAbortNothing) {
  LoggedControl* a = Make("A");
  HWND w = a->Handle();
  HeadlessDialogService* dialogs = HeadlessDialogs();
  ASSERT_NE(dialogs, nullptr);
  SendMessageA(w, CM_COLLECT, 1, 0);
  PostMessageA(w, CM_COLLECT, 2, 0);
  PostMessageA(w, CM_COLLECT, 1, 0);
  PostMessageA(w, CM_COLLECT, 0, 0);
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"A:create", "A:collect", "A:collect", "A:collect", "A:collect"}));
  ASSERT_EQ(dialogs->Events().size(), 2u) << "one box for the sent and one for the posted message, none for EAbort";
  for (const DialogEvent& e : dialogs->Events()) {
    EXPECT_EQ(e.What, DialogEvent::Kind::Exception);
    EXPECT_EQ(e.Text, "Collecting failed\rtwice");
    EXPECT_EQ(e.ExceptionClass, "EInvalidOperation");
  }
}

TEST_F(Windows, AFormHasTheClassicFrame) {
  struct Case {
    int ClientWidth, ClientHeight, Width, Height;
  };
  const Case cases[] = {{640, 480, 648, 507}, {300, 200, 308, 227}, {0, 0, 8, 27}};
  for (const Case& k : cases) {
    form->SetClientSize(k.ClientWidth, k.ClientHeight);
    EXPECT_EQ(form->Width(), k.Width);
    EXPECT_EQ(form->Height(), k.Height);
    form->SetBounds(form->Left(), form->Top(), k.Width, k.Height);
    EXPECT_EQ(form->ClientWidth(), k.ClientWidth);
    EXPECT_EQ(form->ClientHeight(), k.ClientHeight);
    TRect client;
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client, Rect(0, 0, k.ClientWidth, k.ClientHeight));
  }
}

TEST_F(Windows, ScreenPositionsGoThroughTheFrame) {
  form->SetBounds(100, 50, 408, 327);
  LoggedControl* a = Make("A");
  a->SetBounds(10, 20, 50, 30);
  EXPECT_EQ(a->ClientToScreen({1, 2}), (TPoint{100 + 4 + 10 + 1, 50 + 23 + 20 + 2}));
  EXPECT_EQ(a->ScreenToClient({115, 95}), (TPoint{1, 2}));
  TRect r;
  GetWindowRect(a->Handle(), &r);
  EXPECT_EQ(r, Rect(114, 93, 164, 123));
  a->SetBounds(30, 40, 60, 10);
  GetWindowRect(a->Handle(), &r);
  EXPECT_EQ(r, Rect(134, 113, 194, 123)) << "the window follows the control's bounds";
}

TEST_F(Windows, SetWindowPosOnAControlsWindowMovesTheControl) {
  LoggedControl* a = Make("A");
  a->SetBounds(10, 20, 50, 30);
  SetWindowPos(a->Handle(), 0, -500, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(a->BoundsRect(), Bounds(-500, 7, 50, 30));
}

TEST_F(Windows, ABottomAlignedChildKeepsToTheBottomOfTheClientArea) {
  LoggedControl* strip = Make("Strip");
  strip->SetHeight(17);
  strip->SetAlign(alBottom);
  struct Case {
    const char* What;
    std::function<void()> Change;
    TRect Expected;
  };
  const Case cases[] = {
      {"aligned", [] {}, Bounds(0, 463, 640, 17)},
      {"parent resized", [&] { form->SetClientSize(300, 200); }, Bounds(0, 183, 300, 17)},
      {"child higher", [&] { strip->SetHeight(25); }, Bounds(0, 175, 300, 25)},
      {"child moved", [&] { strip->SetBounds(40, 10, 20, 25); }, Bounds(0, 175, 300, 25)},
      {"parent shrunk below the child", [&] { form->SetClientSize(100, 10); }, Bounds(0, -15, 100, 25)},
  };
  for (const Case& k : cases) {
    k.Change();
    EXPECT_EQ(strip->BoundsRect(), k.Expected) << k.What;
  }
  LoggedControl* top = Make("Top");
  top->SetHeight(30);
  top->SetAlign(alTop);
  form->SetClientSize(200, 100);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 200, 30));
  EXPECT_EQ(strip->BoundsRect(), Bounds(0, 75, 200, 25));
}

// Controls aligned to one side go by where they stand, not by their order among the children: moving
// one past another of its side moves it there (the topmost top-aligned one comes first, the lowest
// bottom-aligned one first, the leftmost left-aligned one first, the rightmost right-aligned one).
TEST_F(Windows, ControlsAlignedToOneSideStackByWhereTheyStand) {
  form->SetClientSize(300, 200);
  struct Side {
    TAlign Align;
    int First, Second;  // their sizes across the side
    std::function<void(LoggedControl&)> MovePast;
    TRect FirstAfter, SecondAfter;
  };
  const Side sides[] = {
      {alTop, 30, 20, [](LoggedControl& c) { c.SetTop(-5); }, Bounds(0, 20, 300, 30), Bounds(0, 0, 300, 20)},
      {alBottom, 30, 20, [](LoggedControl& c) { c.SetTop(1000); }, Bounds(0, 150, 300, 30), Bounds(0, 180, 300, 20)},
      {alLeft, 30, 20, [](LoggedControl& c) { c.SetLeft(-5); }, Bounds(20, 0, 30, 200), Bounds(0, 0, 20, 200)},
      {alRight, 30, 20, [](LoggedControl& c) { c.SetLeft(1000); }, Bounds(250, 0, 30, 200), Bounds(280, 0, 20, 200)},
  };
  for (const Side& side : sides) {
    const bool across = side.Align == alTop || side.Align == alBottom;
    LoggedControl* first = Make("First");
    LoggedControl* second = Make("Second");
    for (auto [control, size] : {std::pair{first, side.First}, std::pair{second, side.Second}}) {
      if (across) control->SetHeight(size);
      else control->SetWidth(size);
      control->SetAlign(side.Align);
    }
    side.MovePast(*second);
    EXPECT_EQ(first->BoundsRect(), side.FirstAfter) << static_cast<int>(side.Align);
    EXPECT_EQ(second->BoundsRect(), side.SecondAfter) << static_cast<int>(side.Align);
    delete first;
    delete second;
  }
}

// A control that is not aligned keeps to its anchors when its parent is resized, measured from
// where it stood when it was last placed: resizing back puts it where it was, and placing it anew
// makes that place the one it keeps to. Anchors work in the whole client area, whatever the
// aligned controls take of it.
TEST_F(Windows, ControlsKeepToTheirAnchorsWhenTheParentIsResized) {
  form->SetClientSize(300, 200);
  LoggedControl* bar = Make("Bar");
  bar->SetHeight(20);
  bar->SetAlign(alBottom);
  struct Row {
    TAnchors Anchors;
    TRect Grown;  // in a client area of 400 by 260
  };
  const Row rows[] = {
      {{akLeft, akTop}, Bounds(20, 30, 60, 40)},
      {{akRight, akBottom}, Bounds(120, 90, 60, 40)},
      {{akTop, akRight}, Bounds(120, 30, 60, 40)},
      {{akLeft, akRight, akBottom}, Bounds(20, 90, 160, 40)},
      {{akLeft, akTop, akRight, akBottom}, Bounds(20, 30, 160, 100)},
      {{}, Bounds(37, 45, 60, 40)},  // centres 50 of 300 and 50 of 200 become 67 of 400 and 65 of 260
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "anchors " << row.Anchors.Bits());
    form->SetClientSize(300, 200);
    LoggedControl* c = Make("C");
    c->SetBounds(20, 30, 60, 40);
    c->SetAnchors(row.Anchors);
    form->SetClientSize(400, 260);
    EXPECT_EQ(c->BoundsRect(), row.Grown);
    form->SetClientSize(100, 50);  // a stretched control shrinks to nothing, not below
    EXPECT_GE(c->Width(), 0);
    EXPECT_GE(c->Height(), 0);
    form->SetClientSize(300, 200);
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 30, 60, 40));
    delete c;
  }
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 180, 300, 20));

  // Placed anew after a resize, a control keeps to its new place; a stretched panel takes its own
  // anchored children along.
  LoggedControl* panel = Make("Panel");
  panel->SetBounds(10, 10, 280, 100);
  panel->SetAnchors({akLeft, akTop, akRight});
  auto* button = new LoggedControl(form.get(), "Button", log);
  button->SetParent(panel);
  button->SetBounds(200, 10, 70, 25);
  button->SetAnchors({akTop, akRight});
  form->SetClientSize(350, 200);
  EXPECT_EQ(panel->BoundsRect(), Bounds(10, 10, 330, 100));
  EXPECT_EQ(button->BoundsRect(), Bounds(250, 10, 70, 25));
  panel->SetLeft(0);
  form->SetClientSize(400, 200);
  EXPECT_EQ(panel->BoundsRect(), Bounds(0, 10, 380, 100));
  EXPECT_EQ(button->BoundsRect(), Bounds(300, 10, 70, 25));

  // Back to the left and top, a control stays put; anchored to the right again, it keeps to the
  // distance it has from the right when its anchors change, not to an older one.
  LoggedControl* mover = Make("Mover");
  mover->SetBounds(300, 50, 50, 20);
  mover->SetAnchors({akRight});
  form->SetClientSize(450, 200);
  EXPECT_EQ(mover->Left(), 350);
  mover->SetAnchors({akLeft, akTop});
  form->SetClientSize(550, 200);
  EXPECT_EQ(mover->Left(), 350);
  mover->SetAnchors({akRight});
  form->SetClientSize(500, 200);
  EXPECT_EQ(mover->BoundsRect(), Bounds(300, 50, 50, 20));
}

// A windowed control without children answers as an empty parent.
TEST_F(Windows, AWindowedControlWithoutChildrenIsAnEmptyParent) {
  LoggedControl* lone = Make("Lone");
  EXPECT_EQ(lone->ControlCount(), 0);
  EXPECT_TRUE(lone->ControlList().empty());
  EXPECT_THROW(lone->Controls(0), std::out_of_range);
  EXPECT_EQ(lone->Group(1), nullptr);
  lone->LeaveGroup(1);
  EXPECT_EQ(lone->ZOrderOf(form.get()), -1);
  lone->SetChildOrder(form.get(), 0);
  EXPECT_EQ(lone->GraphicControlAt({1, 1}), nullptr);
  EXPECT_EQ(lone->ControlCount(), 0);
}

// Notes in its destructor whether every component still on its form was marked destroying by then
// and whether its parent still stands. The owner has already let go of it (Owner is nil).
class Observer : public TWinControl {
 public:
  Observer(TForm* form, std::vector<std::string>& log) : TWinControl(form), FForm(form), FLog(log) {}
  ~Observer() override {
    bool allMarked = Owner() == nullptr && InState(csDestroying);
    for (int i = 0; i < FForm->ComponentCount(); ++i)
      allMarked = allMarked && FForm->Components(i)->InState(csDestroying);
    FLog.push_back(Name() + (allMarked ? " all marked" : " not all marked") + ", parent lists " +
                   std::to_string(Parent()->ControlCount()));
    DestroyHandle();
  }

 private:
  TForm* FForm;
  std::vector<std::string>& FLog;
};

TEST_F(Windows, DestroyingAFormMarksEveryComponentFirstAndDestroysThemWhileItStands) {
  for (const char* name : {"A", "B", "C"}) {
    auto* o = new Observer(form.get(), log);
    o->SetName(name);
    o->SetParent(form.get());
  }
  form->HandleNeeded();
  form.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"C all marked, parent lists 3", "B all marked, parent lists 2",
                                           "A all marked, parent lists 1"}));
}

// A control whose construction its owner refuses, ending in the silent abort.
class Refused : public TWinControl {
 public:
  explicit Refused(TComponent* owner) : TWinControl(owner) {
    SetParent(dynamic_cast<TWinControl*>(owner));
    Abort();
  }
};

TEST_F(Windows, AnAbortedConstructionLeavesNothingBehind) {
  form->HandleNeeded();
  auto* kept = new LoggedControl(form.get(), "Kept", log);
  std::size_t windows = WindowSystem::Current().WindowCount();
  EXPECT_THROW(new Refused(form.get()), EAbort);
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), kept);
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_EQ(WindowSystem::Current().WindowCount(), windows);
}

}  // namespace

// A control that takes its parent's font follows it through later changes, down the tree; one with
// its own font keeps it.
TEST_F(Windows, ParentFontFollowsLaterChangesOfTheParentsFont) {
  auto* panel = new TWinControl(form.get());
  panel->SetParent(form.get());
  auto* inner = new TWinControl(form.get());
  inner->SetParent(panel);
  auto* own = new TWinControl(form.get());
  own->SetParent(panel);
  own->Font()->SetName("Courier New");
  form->Font()->SetName("Tahoma");
  form->Font()->SetHeight(-15);
  EXPECT_EQ(panel->Font()->Name(), "Tahoma");
  EXPECT_EQ(inner->Font()->Name(), "Tahoma");
  EXPECT_EQ(inner->Font()->Height(), -15);
  EXPECT_TRUE(inner->ParentFont());
  EXPECT_EQ(own->Font()->Name(), "Courier New");
  EXPECT_FALSE(own->ParentFont());
  panel->Font()->SetName("Arial");
  EXPECT_FALSE(panel->ParentFont());
  EXPECT_EQ(inner->Font()->Name(), "Arial");
  EXPECT_EQ(form->Font()->Name(), "Tahoma");
}
