// Reading a form that holds collectors, in the two situations the soak first met: a stored list
// followed by appearance properties in the file, and a rename before the first pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "platform/system/window_system.h"
#include "registration/package_glue.h"
#include "trovix/trovebar.h"

namespace {

class FormReadingTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    Session = std::make_unique<DesignerSession>();
    trovix_package::LoadPackage();
  }
  void TearDown() override {
    for (TComponent* root : Session->Roots()) Session->Close(root);
    trovix_package::UnloadPackage();
    Session.reset();
  }
  TComponent& Open(const std::string& text) { return OpenFormBytes(*Session, text, {}); }
  static std::vector<std::string> Records(TComponent& root, const std::string& bar) {
    std::vector<std::string> out;
    auto* collector = dynamic_cast<TTrovebar*>(root.FindComponent(bar));
    if (!collector) return {"<no collector " + bar + ">"};
    for (const auto& r : collector->NVCs())
      out.push_back(r ? r->Name + "/" + r->Title + "/" + r->ClassName.Text() : "<nil>");
    return out;
  }

  std::unique_ptr<DesignerSession> Session;
};

// The form filer keeps a read file's property order and appends what changed later, so a
// property whose writer refreshes the bar can follow the stored list.
TEST_F(FormReadingTest, PropertiesAfterTheStoredListKeepItsRecords) {
  const std::string properties[] = {"Layout = blGlyphTop", "ButtonHeight = 40", "ButtonWidth = 90",
                                    "ShowPicture = False"};
  for (const std::string& after : properties) {
    SCOPED_TRACE(after);
    std::string text =
        "object Form1: TForm1\r\n  Caption = 'Orders'\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
        "  object Bar1: TTrovebar\r\n    NVCs = (\r\n      'Table1'\r\n      'Customers'\r\n      'TTable'\r\n"
        "      'Timer1'\r\n      'Timer1'\r\n      'TTimer')\r\n    " +
        after +
        "\r\n  end\r\n"
        "  object Table1: TTable\r\n  end\r\n  object Timer1: TTimer\r\n  end\r\nend\r\n";
    TComponent& root = Open(text);
    const std::vector<std::string> expected = {"Table1/Customers/TTable", "Timer1/Timer1/TTimer"};
    EXPECT_EQ(Records(root, "Bar1"), expected);
    Session->Idle();
    Session->Wait(250);
    EXPECT_EQ(Records(root, "Bar1"), expected) << "after the first pass and poll";
    Session->Close(&root);
  }
}

// A record read from the file resolves its component by name ignoring letter case; until it
// does, a pass must still see that component as held.
TEST_F(FormReadingTest, RenameInAnotherCaseBeforeTheFirstPassKeepsOneRecord) {
  TComponent& root = Open(
      "object Form1: TForm1\r\n  Caption = 'Orders'\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
      "  object Timer1: TTimer\r\n  end\r\n"
      "  object Bar1: TTrovebar\r\n    NVCs = (\r\n      'Timer1'\r\n      'Timer1'\r\n      'TTimer')\r\n  end\r\n"
      "  object Bar2: TTrovebar\r\n  end\r\nend\r\n");
  Session->DesignerOf(&root)->Rename(root.FindComponent("Timer1"), "TIMER1");
  // Bar2 asks first; Bar1's record is still unresolved.
  dynamic_cast<TTrovebar*>(root.FindComponent("Bar2"))->Collect();
  dynamic_cast<TTrovebar*>(root.FindComponent("Bar1"))->Collect();
  EXPECT_EQ(Records(root, "Bar1"), std::vector<std::string>{"TIMER1/TIMER1/TTimer"});
  EXPECT_EQ(Records(root, "Bar2"), std::vector<std::string>{});
}

}  // namespace
