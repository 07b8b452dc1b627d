#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/tabs.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"

namespace {

class Widgets : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override { form = std::make_unique<TForm>(nullptr); }
  void TearDown() override { form.reset(); }
  TSpeedButton* Button(int group, TWinControl* parent = nullptr) {
    auto* b = new TSpeedButton(form.get());
    b->SetGroupIndex(group);
    b->SetParent(parent ? parent : form.get());
    return b;
  }
  std::unique_ptr<TForm> form;
};

void Click(TControl& c, int x = 3, int y = 3) {
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(x, y));
  c.Perform(WM_LBUTTONUP, 0, MakeMouseLParam(x, y));
}

std::string DownPattern(const std::vector<TSpeedButton*>& buttons) {
  std::string s;
  for (TSpeedButton* b : buttons) s += b->Down() ? 'D' : '-';
  return s;
}

TEST_F(Widgets, ASpeedButtonGroupHasAtMostOneDownPerParentAndGroupIndex) {
  TSpeedButton* a = Button(1);
  TSpeedButton* b = Button(1);
  TSpeedButton* other = Button(2);
  TSpeedButton* plain = Button(0);
  auto* panel = new TWinControl(form.get());
  panel->SetParent(form.get());
  TSpeedButton* elsewhere = Button(1, panel);
  std::vector<TSpeedButton*> all{a, b, other, plain, elsewhere};
  struct Case {
    const char* What;
    std::function<void()> Step;
    const char* Expected;
  };
  const Case cases[] = {
      {"a down", [&] { a->SetDown(true); }, "D----"},
      {"other group and other parent are apart", [&] { other->SetDown(true), elsewhere->SetDown(true); }, "D-D-D"},
      {"b down puts a up", [&] { b->SetDown(true); }, "-DD-D"},
      {"a down group without all up cannot be put up", [&] { b->SetDown(false); }, "-DD-D"},
      {"a click on the down button leaves it down", [&] { Click(*b); }, "-DD-D"},
      {"a left click puts a grouped button down", [&] { Click(*a); }, "D-D-D"},
      {"a button without group never stays down", [&] { plain->SetDown(true), Click(*plain); }, "D-D-D"},
      {"AllowAllUp is shared by the group", [&] { b->SetAllowAllUp(true); }, "D-D-D"},
      {"then the down one goes up", [&] { a->SetDown(false); }, "--D-D"},
      {"and a click toggles", [&] { Click(*b), Click(*b); }, "--D-D"},
  };
  for (const Case& k : cases) {
    k.Step();
    EXPECT_EQ(DownPattern(all), k.Expected) << k.What;
  }
  EXPECT_TRUE(a->AllowAllUp());
  EXPECT_FALSE(other->AllowAllUp());
  EXPECT_FALSE(elsewhere->AllowAllUp());
}

TEST_F(Widgets, AButtonJoiningOrLeavingAGroupKeepsItsOneDownButton) {
  auto* panel = new TWinControl(form.get());
  panel->SetParent(form.get());
  TSpeedButton* a = Button(1);
  TSpeedButton* mover = Button(1, panel);
  mover->SetDown(true);
  a->SetDown(true);
  EXPECT_EQ(DownPattern({a, mover}), "DD") << "apart while their parents differ";
  mover->SetParent(form.get());
  EXPECT_EQ(DownPattern({a, mover}), "-D") << "a down button that joins puts the group's down one up";
  a->SetAllowAllUp(true);
  mover->SetGroupIndex(2);
  EXPECT_TRUE(mover->AllowAllUp()) << "a button leaving keeps the group's AllowAllUp";
  mover->SetGroupIndex(1);
  EXPECT_EQ(DownPattern({a, mover}), "-D");
  delete mover;
  a->SetDown(true);
  EXPECT_TRUE(a->Down()) << "a destroyed down button leaves the group with none down";
  auto* b = Button(1);
  EXPECT_FALSE(a->AllowAllUp()) << "a newcomer brings its AllowAllUp to the group";
  b->SetDown(true);
  EXPECT_EQ(DownPattern({a, b}), "-D");
}

TEST_F(Widgets, ADoubleClickRaisesOnDblClickOnlyWhileDownAfterTheMouseDown) {
  TSpeedButton* b = Button(1);
  std::vector<std::string> log;
  b->OnMouseDown() = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    EXPECT_EQ(sender, b);
    log.push_back(std::string("down") + (shift.Contains(ssDouble) ? "+double" : "") +
                  (button == mbLeft ? " left " : " other ") + std::to_string(x) + "," + std::to_string(y));
  };
  b->OnDblClick() = [&](TObject*) { log.push_back("dblclick"); };
  b->OnClick() = [&](TObject*) { log.push_back("click"); };
  b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeMouseLParam(4, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"down+double left 4,5"})) << "an up button ignores the double click";
  log.clear();
  b->SetDown(true);
  b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeMouseLParam(4, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"down+double left 4,5", "dblclick"}));
  log.clear();
  b->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeMouseLParam(1, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"down other 1,2"}));
  log.clear();
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(2, 2));
  b->Perform(WM_LBUTTONUP, 0, MakeMouseLParam(200, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"down left 2,2"})) << "released outside: no click";
}

TEST_F(Widgets, TheTabStripAsksBeforeAnotherTabBecomesCurrent) {
  auto* tabs = new TTabSet(form.get());
  tabs->SetParent(form.get());
  std::vector<int> asked;
  bool allow = true;
  tabs->OnChange = [&](TObject*, int newTab, bool& allowChange) {
    asked.push_back(newTab);
    allowChange = allow;
  };
  EXPECT_EQ(tabs->TabIndex(), -1);
  EXPECT_EQ(tabs->Tabs().Add("Trovebar1"), 0);
  EXPECT_EQ(tabs->Tabs().Add("Trovebar2"), 1);
  EXPECT_EQ(tabs->TabIndex(), -1) << "appending makes no tab current";
  struct Case {
    int Set;
    bool Allow;
    int Expected;
    std::vector<int> Asked;
  };
  const Case cases[] = {
      {1, true, 1, {1}}, {1, true, 1, {}}, {0, false, 1, {0}}, {0, true, 0, {0}}, {-1, true, -1, {-1}}};
  for (const Case& k : cases) {
    asked.clear();
    allow = k.Allow;
    tabs->SetTabIndex(k.Set);
    EXPECT_EQ(tabs->TabIndex(), k.Expected) << "set " << k.Set;
    EXPECT_EQ(asked, k.Asked) << "set " << k.Set;
  }
  allow = true;
  tabs->SetTabIndex(1);
  asked.clear();
  tabs->Tabs().Clear();
  EXPECT_EQ(tabs->TabIndex(), -1);
  EXPECT_TRUE(asked.empty()) << "clearing asks nothing";
  EXPECT_THROW(tabs->Tabs().Strings(0), EListError);
  tabs->Tabs().Add("A");
  tabs->Tabs().Add("B");
  asked.clear();
  TRect second = tabs->TabRect(1);
  tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(second.Left + 2, second.Top + 2));
  EXPECT_EQ(asked, (std::vector<int>{1})) << "a click on a tab asks the same";
  EXPECT_EQ(tabs->TabIndex(), 1);
}

TEST_F(Widgets, StripsSharingTheirTabsStayApartOnceEitherChanges) {
  auto* first = new TTabSet(form.get());
  auto* second = new TTabSet(form.get());
  for (const char* text : {"A", "B"}) first->Tabs().Add(text);
  second->Tabs().Add("X");
  second->SetTabIndex(0);
  second->Tabs().Share(first->Tabs());
  EXPECT_EQ(second->TabIndex(), -1) << "sharing clears first";
  ASSERT_EQ(second->Tabs().Count(), 2);
  EXPECT_EQ(second->Tabs().IndexOf("b"), 1);
  second->Tabs().Add("C");
  first->Tabs().Add("D");
  auto texts = [](TTabSet& tabs) {
    std::vector<std::string> t;
    for (int i = 0; i < tabs.Tabs().Count(); ++i) t.push_back(tabs.Tabs()[i]);
    return t;
  };
  EXPECT_EQ(texts(*first), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(texts(*second), (std::vector<std::string>{"A", "B", "C"}));
  first->Tabs().Clear();
  EXPECT_EQ(texts(*second), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Widgets, DetachingAMenuItemDoesNotDestroyItItsOwnerDoes) {
  auto* menu = new TPopupMenu(form.get());
  auto* a = new TMenuItem(form.get());
  auto* b = new TMenuItem(form.get());
  auto* sub = new TMenuItem(form.get());
  a->SetCaption("About");
  b->SetCaption("-");
  menu->Items()->Add(a);
  menu->Items()->Insert(0, b);
  a->Add(sub);
  EXPECT_TRUE(b->IsLine());
  EXPECT_EQ(menu->Items()->IndexOf(a), 1);
  menu->Items()->Delete(1);
  EXPECT_EQ(menu->Items()->Count(), 1);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(a->Owner(), form.get()) << "the detached item stays with its owner";
  EXPECT_EQ(a->Count(), 1);
  EXPECT_THROW(menu->Items()->Delete(3), EListError);
  EXPECT_THROW(menu->Items()->Add(b), EInvalidOperation) << "an item stands in one menu at a time";
  delete sub;
  EXPECT_EQ(a->Count(), 0) << "a destroyed item leaves its menu";
  delete menu;  // its items stay with the form, which destroys them
  EXPECT_EQ(b->Parent(), nullptr);
}

TEST_F(Widgets, APopupOpensThroughTheServiceAndAClickedItemRunsOnce) {
  auto* menu = new TPopupMenu(form.get());
  auto* item = new TMenuItem(form.get());
  auto* disabled = new TMenuItem(form.get());
  disabled->SetEnabled(false);
  menu->Items()->Add(item);
  menu->Items()->Add(disabled);
  int clicks = 0;
  item->OnClick = [&](TObject*) {
    ++clicks;
    throw EInvalidOperation("no move");
  };
  disabled->OnClick = [&](TObject*) { ++clicks; };
  menu->Popup(120, 80);
  auto& popups = dynamic_cast<HeadlessPopupService&>(PopupService::Current());
  EXPECT_EQ(popups.OpenMenu(), menu);
  EXPECT_EQ(popups.OpenedAt(), (TPoint{120, 80}));
  popups.ClickItem(*item);
  EXPECT_EQ(popups.OpenMenu(), nullptr) << "the menu closes at the click";
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(HeadlessDialogs()->Events().size(), 1u);
  EXPECT_EQ(HeadlessDialogs()->Events()[0].Text, "no move");
  popups.ClickItem(*disabled);
  EXPECT_EQ(clicks, 1);
  menu->Popup(1, 1);
  delete menu;
  EXPECT_EQ(popups.OpenMenu(), nullptr);
}

TEST_F(Widgets, DialogTextsAreKeptByteForByteAndInputAnswersComeFromTheQueue) {
  HeadlessDialogService* dialogs = HeadlessDialogs();
  const std::string text = "Collected components of \"A\"\rhas been moved\r\n\xC3\xA9 ";
  ShowMessage(text);
  EXPECT_EQ(MessageDlg(text, mtConfirmation, {mbOK, mbCancel}, 7), mrOk);
  dialogs->QueueInputAnswer(std::string("New\rtitle"));
  dialogs->QueueInputAnswer(std::nullopt);
  std::string value = "Old";
  EXPECT_TRUE(InputQuery("Change title", "Title:\r", value));
  EXPECT_EQ(value, "New\rtitle");
  EXPECT_FALSE(InputQuery("Change title", "Title:", value));
  EXPECT_FALSE(InputQuery("Change title", "Title:", value)) << "an empty queue answers Cancel";
  EXPECT_EQ(value, "New\rtitle");
  const auto& events = dialogs->Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].Text, text);
  EXPECT_EQ(events[0].Buttons, (TMsgDlgButtons{mbOK}));
  EXPECT_EQ(events[1].Text, text);
  EXPECT_EQ(events[1].Type, mtConfirmation);
  EXPECT_EQ(events[1].HelpContext, 7);
  EXPECT_EQ(events[2].Prompt, "Title:\r");
  EXPECT_EQ(events[2].Value, "Old");
  EXPECT_EQ(events[2].Answer, std::optional<std::string>("New\rtitle"));
}

TEST_F(Widgets, ABitmapReleasesItsOldHandleAndTheLiveCountStaysExact) {
  auto image = [] {
    BitmapImage i;
    i.Width = i.Height = 1;
    i.Pixels = {0xFF000000u};
    return i;
  };
  int before = LiveGdiObjectCount();
  {
    TSpeedButton* b = Button(0);
    b->Glyph()->SetHandle(CreateBitmapFromImage(image()));
    EXPECT_EQ(LiveGdiObjectCount(), before + 1);
    b->Glyph()->SetHandle(CreateBitmapFromImage(image()));
    EXPECT_EQ(LiveGdiObjectCount(), before + 1) << "the old bitmap went with the new handle";
    // Deleted by hand, then given a new one: nothing is deleted twice.
    DeleteObject(b->Glyph()->Handle());
    EXPECT_TRUE(b->Glyph()->Empty());
    b->Glyph()->SetHandle(CreateBitmapFromImage(image()));
    EXPECT_EQ(LiveGdiObjectCount(), before + 1);
    EXPECT_EQ(b->Glyph()->Width(), 1);
    delete b;
  }
  EXPECT_EQ(LiveGdiObjectCount(), before) << "the glyph's bitmap goes with the button";
}

}  // namespace
