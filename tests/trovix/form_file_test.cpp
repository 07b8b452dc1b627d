// The collector in real form files: its stored list and its place, through the designer's filer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/classes/exceptions.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "registration/package_glue.h"
#include "trovix/trovebar.h"

namespace {
class CollectorFormFileTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    Session = std::make_unique<DesignerSession>();
    trovix_package::LoadPackage();
  }
  void TearDown() override {
    Session.reset();
    trovix_package::UnloadPackage();
  }
  TComponent& Open(const std::string& text, bool runtime = false) {
    FormFileOptions options;
    options.Runtime = runtime;
    return OpenFormBytes(*Session, text, options);
  }
  static TTrovebar* Bar(TComponent& root, const std::string& name) {
    return dynamic_cast<TTrovebar*>(root.FindComponent(name));
  }
  static std::vector<std::string> Records(const TTrovebar& bar) {
    std::vector<std::string> out;
    for (const auto& r : bar.NVCs()) out.push_back(r->Name + "/" + r->Title + "/" + r->ClassName.Text());
    return out;
  }
  std::unique_ptr<DesignerSession> Session;
};

std::string FormWith(const std::string& body) {
  return "object Form1: TForm1\r\n  Caption = 'Orders'\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n" + body +
         "end\r\n";
}

const std::string TwoRecords =
    "  object Trovebar1: TTrovebar\r\n"
    "    Left = 0\r\n    Top = 0\r\n    Width = 400\r\n    Height = 55\r\n"
    "    AutoHide = False\r\n"
    "    ButtonHeight = 28\r\n"
    "    NVCs = (\r\n"
    "      'Table1'\r\n      'Customers'\r\n      'TTable'\r\n"
    "      'Timer1'\r\n      'Timer1'\r\n      'TTimer')\r\n"
    "  end\r\n"
    "  object Table1: TTable\r\n    Left = 40\r\n    Top = 80\r\n  end\r\n"
    "  object Timer1: TTimer\r\n    Left = 80\r\n    Top = 80\r\n  end\r\n";
}  // namespace

TEST_F(CollectorFormFileTest, StoredListComesBackInOrderAndIsWrittenAsSixStrings) {
  TComponent& root = Open(FormWith(TwoRecords));
  TTrovebar* bar = Bar(root, "Trovebar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Records(*bar), (std::vector<std::string>{"Table1/Customers/TTable", "Timer1/Timer1/TTimer"}));
  for (const auto& r : bar->NVCs()) EXPECT_NE(r->Button, nullptr);
  Session->Wait(250);  // the first pass and a poll tick
  EXPECT_EQ(Records(*bar), (std::vector<std::string>{"Table1/Customers/TTable", "Timer1/Timer1/TTimer"}));
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(saved.find("    NVCs = (\r\n      'Table1'\r\n      'Customers'\r\n      'TTable'\r\n      'Timer1'\r\n"
                       "      'Timer1'\r\n      'TTimer')\r\n"),
            std::string::npos)
      << saved;
  // The stored list follows the published properties.
  EXPECT_LT(saved.find("ButtonHeight = 28"), saved.find("NVCs"));
  Session->Close(&root);
  TComponent& again = Open(saved);
  EXPECT_EQ(Records(*Bar(again, "Trovebar1")),
            (std::vector<std::string>{"Table1/Customers/TTable", "Timer1/Timer1/TTimer"}));
}

TEST_F(CollectorFormFileTest, CollectorWithoutRecordsWritesNoList) {
  TComponent& root = Open(FormWith("  object Trovebar1: TTrovebar\r\n  end\r\n"));
  EXPECT_TRUE(Bar(root, "Trovebar1")->NVCs().Count() == 0);
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text).find("NVCs"), std::string::npos);
}

TEST_F(CollectorFormFileTest, ReopenedDockedBarStartsAtItsRetractedPlace) {
  struct Case {
    std::string Properties;
    int Left, Top;
  } cases[] = {
      {"    Left = 0\r\n    Top = 0\r\n    Width = 140\r\n    Height = 200\r\n    AttachSide = asLeft\r\n", -137, 0},
      {"    Left = 0\r\n    Top = 0\r\n    Width = 400\r\n    Height = 55\r\n    HiddenBarWidth = 5\r\n", 0, -52},
      {"    Left = 30\r\n    Top = 40\r\n    Width = 200\r\n    Height = 55\r\n    AttachSide = asNone\r\n", 30, 40},
  };
  for (const Case& c : cases) {
    TComponent& root = Open(FormWith("  object Trovebar1: TTrovebar\r\n" + c.Properties + "  end\r\n"));
    TTrovebar* bar = Bar(root, "Trovebar1");
    EXPECT_EQ(bar->Left(), c.Left) << c.Properties;
    EXPECT_EQ(bar->Top(), c.Top) << c.Properties;
    Session->Close(&root);
  }
}

TEST_F(CollectorFormFileTest, TitlesWithBlanksQuotesAndNonAsciiLettersComeBackUnchanged) {
  TComponent& root = Open(FormWith(TwoRecords));
  Session->Wait(250);
  TTrovebar* bar = Bar(root, "Trovebar1");
  const_cast<TNVC&>(*bar->NVCs()[0]).Title = "Kunden 'Süd' – Ωmega";
  for (TFormFormat format : {TFormFormat::Text, TFormFormat::Binary}) {
    std::string saved = SaveFormBytes(root, format);
    TComponent& again = Open(saved);
    EXPECT_EQ(Bar(again, "Trovebar1")->NVCs()[0]->Title, "Kunden 'Süd' – Ωmega");
    Session->Close(&again);
  }
}

TEST_F(CollectorFormFileTest, OutsideTheDesignerTheListIsReadAndNothingIsMade) {
  TComponent& root = Open(FormWith(TwoRecords), true);
  TTrovebar* bar = Bar(root, "Trovebar1");
  EXPECT_FALSE(bar->Designing());
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->NVCs().Count(), 0);
}

// A crafted list may name what no collector may hold: a control, the collector itself.
TEST_F(CollectorFormFileTest, StoredRecordsOfAControlOrOfTheCollectorItselfAreDropped) {
  std::string text = FormWith(
      "  object Trovebar1: TTrovebar\r\n"
      "    NVCs = (\r\n"
      "      'Button1'\r\n      'Button1'\r\n      'TButton'\r\n"
      "      'Trovebar1'\r\n      'Trovebar1'\r\n      'TTrovebar'\r\n"
      "      'Table1'\r\n      'Table1'\r\n      'TTable')\r\n"
      "  end\r\n"
      "  object Button1: TButton\r\n    Left = 8\r\n    Top = 100\r\n    Width = 75\r\n    Height = 25\r\n  end\r\n"
      "  object Table1: TTable\r\n    Left = 40\r\n    Top = 80\r\n  end\r\n");
  TComponent& root = Open(text);
  Session->Wait(250);
  EXPECT_EQ(Records(*Bar(root, "Trovebar1")), (std::vector<std::string>{"Table1/Table1/TTable"}));
}

TEST_F(CollectorFormFileTest, StoredListNotInTriplesFailsTheOpenWhole) {
  std::string text =
      FormWith("  object Trovebar1: TTrovebar\r\n    NVCs = (\r\n      'Table1'\r\n      'x')\r\n  end\r\n");
  EXPECT_THROW(Open(text), EReadError);
  EXPECT_TRUE(Session->Roots().empty());
}

TEST_F(CollectorFormFileTest, CollectorInADataModuleFileIsRefusedAndTheModuleOpensWithoutIt) {
  std::string text =
      "object DataModule2: TDataModule2\r\n  Height = 150\r\n  Width = 215\r\n"
      "  object Trovebar1: TTrovebar\r\n    NVCs = (\r\n      'Table1'\r\n      'Table1'\r\n      'TTable')\r\n  "
      "end\r\n"
      "  object Table1: TTable\r\n    Left = 40\r\n    Top = 8\r\n  end\r\n"
      "end\r\n";
  TComponent& root = Open(text);
  EXPECT_EQ(root.FindComponent("Trovebar1"), nullptr);
  EXPECT_NE(root.FindComponent("Table1"), nullptr);
  const auto& events = HeadlessDialogs()->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].What, DialogEvent::Kind::Message);
  EXPECT_NE(events[0].Text.find("   TDataModule2 = class(TDataModule)"), std::string::npos);
}

// A frame is no form: the designer puts no collector on one, and says why in a message box; other
// components drop as on a form. A frame's file that holds a collector does not open.
TEST_F(CollectorFormFileTest, CollectorsAreRefusedOnAFrameWithAMessage) {
  const std::string frameText =
      "object PaneFrame: TPaneFrame\r\n  Width = 320\r\n  Height = 240\r\n  TabOrder = 0\r\nend\r\n";
  TComponent& frame = Open(frameText);
  ASSERT_TRUE(frame.Is<TCustomFrame>());
  HeadlessDialogs()->ClearEvents();
  EXPECT_EQ(Session->Drop(&frame, TTrovebar::StaticClass()), nullptr);
  EXPECT_EQ(frame.ComponentCount(), 0);
  const auto& events = HeadlessDialogs()->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].What, DialogEvent::Kind::Message);
  EXPECT_EQ(events[0].Text,
            "Trovix cannot be used in your frame: it collects the components of a form, and a frame is not a form.\r"
            "\r"
            "   TPaneFrame = class(TFrame)\r"
            "\r"
            "Drop the Trovix on a form instead. Thank you!");
  TComponent* button = Session->Drop(&frame, *FindClass("TButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(dynamic_cast<TControl*>(button)->Parent(), &frame);
  // On a form the same drop makes a collector.
  TComponent& form = Open(FormWith(""));
  EXPECT_NE(Session->Drop(&form, TTrovebar::StaticClass()), nullptr);

  const std::string holding =
      "object PaneFrame: TPaneFrame\r\n  TabOrder = 0\r\n  object Trovebar1: TTrovebar\r\n  end\r\nend\r\n";
  try {
    OpenFormBytes(*Session, holding, {}, "pane.dfm");
    ADD_FAILURE() << "opened";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(),
              "pane.dfm: object Trovebar1 of TTrovebar cannot stand on PaneFrame: Trovix cannot be used in your frame: "
              "it collects the components of a form, and a frame is not a form.");
  }
  EXPECT_EQ(Session->Roots().size(), 2u);
}

// Reading AutoHide and AttachSide sends nothing and slides nothing: the file's place stands.
TEST_F(CollectorFormFileTest, StoredSideAndAutoHideMoveNothingWhileTheFormIsRead) {
  std::string text = FormWith(
      "  object Trovebar1: TTrovebar\r\n    Left = 30\r\n    Top = 40\r\n    Width = 200\r\n    Height = 55\r\n"
      "    AutoHide = False\r\n    AttachSide = asNone\r\n  end\r\n");
  auto updatesBefore = WindowSystem::Current().UpdateWindowCount();
  TComponent& root = Open(text);
  TTrovebar* bar = Bar(root, "Trovebar1");
  EXPECT_EQ(bar->BoundsRect(), Bounds(30, 40, 200, 55));
  EXPECT_FALSE(bar->AutoHide());
  EXPECT_FALSE(bar->Hidden());
  EXPECT_EQ(WindowSystem::Current().UpdateWindowCount(), updatesBefore);
}

// A collector that counts its first passes: the one-shot timer that starts them, as it fires.
class TCountingBar : public TTrovebar {
 public:
  using TTrovebar::TTrovebar;
  static const TClassInfo& StaticClass() {
    static const TClassInfo info{"TCountingBar", &TTrovebar::StaticClass(), {}, [](TComponent* owner) -> TComponent* {
                                   return new TCountingBar(owner);
                                 }};
    return info;
  }
  const TClassInfo& ClassType() const override { return StaticClass(); }
  int FirstPasses = 0;

 protected:
  void Dispatch(TMessage& message) override {
    constexpr WPARAM FirstPassTimer = 2;
    if (message.Msg == WM_TIMER && message.WParam == FirstPassTimer) ++FirstPasses;
    TTrovebar::Dispatch(message);
  }
};

// Opening a form file makes the form's window once, after the form is read (or when a collector
// read first needs its own), and never again: each collector's timers start once, and its first
// pass runs exactly once, designed or running.
TEST_F(CollectorFormFileTest, OpeningMakesTheFormsWindowOnceAndEachFirstPassRunsOnce) {
  RegisterClass(TCountingBar::StaticClass());
  const std::string text = FormWith(
      "  object Trovebar1: TCountingBar\r\n  end\r\n"
      "  object Trovebar2: TCountingBar\r\n    AttachSide = asLeft\r\n    AutoHide = False\r\n  end\r\n"
      "  object Table1: TTable\r\n    Left = 40\r\n    Top = 80\r\n  end\r\n");
  WindowSystem& ws = WindowSystem::Current();
  for (bool runtime : {false, true}) {
    SCOPED_TRACE(runtime ? "running" : "designed");
    // Window handles are never used twice: the form's window is the first made after this one.
    const HWND before = ws.CreateWindowHandle("TProbe", 0, Rect(0, 0, 1, 1), nullptr);
    auto& form = dynamic_cast<TCustomForm&>(Open(text, runtime));
    ASSERT_TRUE(form.HandleAllocated());
    EXPECT_EQ(form.Handle(), before + 1) << "the form's window was made before, destroyed and made again";
    Session->Wait(1000);
    for (const char* name : {"Trovebar1", "Trovebar2"}) {
      auto* bar = dynamic_cast<TCountingBar*>(form.FindComponent(name));
      ASSERT_NE(bar, nullptr) << name;
      EXPECT_EQ(bar->FirstPasses, 1) << name;
    }
    if (!runtime) {
      EXPECT_EQ(Records(*Bar(form, "Trovebar1")), (std::vector<std::string>{"Table1/Table1/TTable"}));
    }
    Session->Close(&form);
    ws.DestroyWindowHandle(before);
  }
}

// AutoHide read from the file reaches every collector read before, as setting it does: the first
// collector shows with auto-hide off. Each collector still gets exactly one first pass.
TEST_F(CollectorFormFileTest, StoredAutoHideSwitchesTheCollectorsReadBefore) {
  std::string text = FormWith(
      "  object Trovebar1: TTrovebar\r\n  end\r\n"
      "  object Trovebar2: TTrovebar\r\n    AttachSide = asLeft\r\n    AutoHide = False\r\n  end\r\n"
      "  object Table1: TTable\r\n    Left = 40\r\n    Top = 80\r\n  end\r\n");
  TComponent& root = Open(text);
  TTrovebar* first = Bar(root, "Trovebar1");
  TTrovebar* second = Bar(root, "Trovebar2");
  EXPECT_FALSE(first->AutoHide());
  EXPECT_FALSE(first->Hidden());
  EXPECT_FALSE(second->AutoHide());
  const HWND windows[] = {first->Handle(), second->Handle()};
  Session->Wait(250);  // the first passes and a poll tick
  EXPECT_EQ(first->Handle(), windows[0]) << "the window made while reading stays";
  EXPECT_EQ(second->Handle(), windows[1]);
  for (TTrovebar* bar : {first, second}) EXPECT_FALSE(WindowSystem::Current().HasTimer(bar->Handle(), 2));
  EXPECT_EQ(Records(*first), (std::vector<std::string>{"Table1/Table1/TTable"}));
  EXPECT_TRUE(Records(*second).empty());
  EXPECT_FALSE(first->Hidden()) << "auto-hide off: the poll leaves it shown";
}

// The package's collector is modelled whole: it is written by its stored defaults, whatever the
// file held. ButtonHeight's stored default is 27 while construction gives 28: a form saved with
// 27 has no ButtonHeight line, comes back with 28, and is then saved with ButtonHeight = 28. A
// value the file held at its default is left out. So a form holding a collector is not written
// back as the file had it: besides ButtonHeight, its Loaded moves the bar to its retracted place.
TEST_F(CollectorFormFileTest, CollectorIsWrittenByItsStoredDefaultsWhateverTheFileHeld) {
  const std::string file = FormWith(
      "  object Trovebar1: TTrovebar\r\n    Left = 0\r\n    Top = 0\r\n    Width = 400\r\n    Height = 55\r\n"
      "    ButtonWidth = 130\r\n    ButtonHeight = 27\r\n  end\r\n");
  TComponent& root = Open(file);
  EXPECT_EQ(Bar(root, "Trovebar1")->ButtonHeight(), 27);
  const std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(saved.find("    Top = -52\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ButtonHeight"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ButtonWidth"), std::string::npos) << saved;
  Session->Close(&root);
  TComponent& again = Open(saved);
  EXPECT_EQ(Bar(again, "Trovebar1")->ButtonHeight(), 28);
  const std::string resaved = SaveFormBytes(again, TFormFormat::Text);
  EXPECT_NE(resaved.find("    Height = 55\r\n    ButtonHeight = 28\r\n"), std::string::npos) << resaved;
}

// The collector's font reads and writes the identifiers the IDE writes, in both formats.
TEST_F(CollectorFormFileTest, FontCharsetAndColourAreReadAndWrittenByTheirIdentifiers) {
  const std::string text = FormWith(
      "  object Trovebar1: TTrovebar\r\n    Width = 400\r\n    Height = 55\r\n"
      "    Font.Charset = DEFAULT_CHARSET\r\n    Font.Color = clWindowText\r\n    Font.Height = -12\r\n"
      "    Font.Name = 'Tahoma'\r\n    Font.Style = []\r\n  end\r\n");
  TComponent& root = Open(text);
  TTrovebar* bar = Bar(root, "Trovebar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Font()->Charset(), 1);
  EXPECT_EQ(bar->Font()->Height(), -12);
  bar->Font()->SetCharset(204);
  bar->Font()->SetColor(clRed);
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(saved.find("Font.Charset = RUSSIAN_CHARSET\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Font.Color = clRed\r\n"), std::string::npos) << saved;
  TComponent& again = Open(SaveFormBytes(root, TFormFormat::Binary));
  EXPECT_EQ(Bar(again, "Trovebar1")->Font()->Charset(), 204);
  EXPECT_EQ(Bar(again, "Trovebar1")->Font()->Color(), clRed);
}

// An identifier fits only a property whose type has it: a colour is no width, a colour no charset.
TEST_F(CollectorFormFileTest, IdentifierOfAnotherTypeFailsTheOpenNamingTheProperty) {
  const struct {
    const char* Line;
    const char* Says;
  } cases[] = {
      {"ButtonWidth = clRed", "Trovebar1.ButtonWidth: clRed is not a number"},
      {"Font.Charset = clRed", "Trovebar1.Font.Charset: clRed is not a TFontCharset"},
      {"Font.Color = DEFAULT_CHARSET", "Trovebar1.Font.Color: DEFAULT_CHARSET is not a TColor"},
  };
  for (const auto& c : cases) {
    const std::string text = FormWith("  object Trovebar1: TTrovebar\r\n    " + std::string(c.Line) + "\r\n  end\r\n");
    try {
      Open(text);
      ADD_FAILURE() << c.Line;
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Session->Roots().empty());
  }
}

// On the shipped example the status bar is bottom-aligned by its class, so a left bar leaves it
// room: the bar is the client height less the status bar's.
TEST_F(CollectorFormFileTest, LeftBarOnTheShippedExampleLeavesRoomForItsStatusBar) {
  std::ifstream in(std::string(TROVIX_SOURCE_DIR) + "/examples/orders.dfm", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t last = text.rfind("end");
  ASSERT_NE(last, std::string::npos);
  text.insert(last, "  object Trovebar1: TTrovebar\n    AttachSide = asLeft\n    AutoHide = False\n  end\n");
  TComponent& root = Open(text);
  auto* status = dynamic_cast<TControl*>(root.FindComponent("StatusBar"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Align(), alBottom);
  EXPECT_EQ(status->BoundsRect(), Bounds(0, 461, 640, 19));
  Session->Wait(250);
  TTrovebar* bar = Bar(root, "Trovebar1");
  EXPECT_EQ(bar->GetBarHeight(), 461);
  EXPECT_EQ(bar->Height(), 461);
}

// The collector's buttons take its font, also when the font changes after they were made.
TEST_F(CollectorFormFileTest, ButtonsFollowALaterChangeOfTheCollectorsFont) {
  TComponent& root = Open(FormWith(TwoRecords));
  Session->Wait(250);
  TTrovebar* bar = Bar(root, "Trovebar1");
  ASSERT_EQ(bar->NVCs().Count(), 2);
  bar->Font()->SetName("Arial");
  bar->Font()->SetStyle({fsBold});
  for (const auto& r : bar->NVCs()) {
    ASSERT_NE(r->Button, nullptr);
    EXPECT_EQ(r->Button->Font()->Name(), "Arial") << r->Name;
    EXPECT_TRUE(r->Button->Font()->Style().Contains(fsBold)) << r->Name;
  }
}

namespace {
class InheritedCollectorTest : public CollectorFormFileTest {
 protected:
  void SetUp() override {
    CollectorFormFileTest::SetUp();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    Base = std::filesystem::temp_directory_path() /
           ("trovix-" + std::to_string(::getpid()) + "-" + test->name() + "-base.dfm");
    std::ofstream(Base, std::ios::binary) << "object BaseForm: TBaseForm\r\n  Caption = 'Orders'\r\n"
                                          << "  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
                                          << TwoRecords << "end\r\n";
  }
  void TearDown() override {
    std::filesystem::remove(Base);
    CollectorFormFileTest::TearDown();
  }
  TComponent& OpenChild(const std::string& body) {
    FormFileOptions options;
    options.Search.Files = {{"TChildForm", Base.string()}};
    return OpenFormBytes(*Session, "inherited ChildForm: TChildForm\r\n" + body + "end\r\n", options);
  }
  std::filesystem::path Base;
};
}  // namespace

TEST_F(InheritedCollectorTest, KeepsTheAncestorsRecordsCollectsOnceAndWritesItsList) {
  TComponent& root = OpenChild("  object Query1: TTable\r\n    Left = 120\r\n    Top = 80\r\n  end\r\n");
  TTrovebar* bar = Bar(root, "Trovebar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->InState(csAncestor));
  EXPECT_EQ(Records(*bar), (std::vector<std::string>{"Table1/Customers/TTable", "Timer1/Timer1/TTimer"}));
  // The first pass runs from the one-shot timer and takes the form's own component too.
  Session->Wait(250);
  EXPECT_EQ(Records(*bar),
            (std::vector<std::string>{"Table1/Customers/TTable", "Timer1/Timer1/TTimer", "Query1/Query1/TTable"}));
  // Later insertions post no request: a component dropped now stays uncollected.
  const TClassInfo* timer = CatalogueClass("TTimer");
  ASSERT_NE(timer, nullptr);
  Session->Drop(&root, *timer, "Timer2");
  Session->Wait(250);
  EXPECT_EQ(bar->NVCs().Count(), 3);
  // The list is written whenever there are records, inside the inherited object.
  const std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(saved.find("  inherited Trovebar1: TTrovebar\r\n    NVCs = (\r\n      'Table1'\r\n"), std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("ButtonHeight"), std::string::npos) << saved;
}

TEST_F(InheritedCollectorTest, AStoredListOfItsOwnReplacesTheAncestors) {
  TComponent& root = OpenChild(
      "  inherited Trovebar1: TTrovebar\r\n    NVCs = (\r\n      'Timer1'\r\n      'Tick'\r\n      'TTimer')\r\n"
      "  end\r\n");
  EXPECT_EQ(Records(*Bar(root, "Trovebar1")), (std::vector<std::string>{"Timer1/Tick/TTimer"}));
}
