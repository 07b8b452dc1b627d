// Inherited forms and inline frames: their ancestors found, read underneath, and saved as the
// differences from them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/form_convert.h"
#include "platform/controls/controls.h"
#include "platform/controls/forms.h"
#include "platform/designer/ancestor_forms.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "tests/tool/temp_folder.h"

namespace {

TEST(DeclaredAncestor, TheFirstDeclarationOfTheClassOutsideCommentsAndStrings) {
  struct Case {
    const char* Unit;
    const char* Ancestor;  // nullptr: none
    int Line;
  };
  const Case cases[] = {
      {"unit U;\ninterface\ntype\n  TForm2 = class(TBaseForm)\n  end;", "TBaseForm", 4},
      {"type tform2=CLASS ( TBase ) end;", "TBase", 1},
      {"{ TForm2 = class(TOld) }\n(* TForm2 = class(TOlder) *)\n// TForm2 = class(TOldest)\n"
       "const S = 'TForm2 = class(TStr)';\ntype TForm2 = class(TReal, IFoo)",
       "TReal", 5},
      {"type TOther = class(TForm);\n  TForm2 = class(TForm)", "TForm", 2},
      {"type TForm22 = class(TBase);", nullptr, 0},
      {"type TForm2 = class;\n  TForm2 = record end;", nullptr, 0},
      {"type TForm2 = class(", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::optional<UnitDeclaration> d = DeclaredAncestor(c.Unit, "TForm2");
    if (!c.Ancestor) {
      EXPECT_FALSE(d) << c.Unit;
      continue;
    }
    ASSERT_TRUE(d) << c.Unit;
    EXPECT_EQ(d->Ancestor, c.Ancestor) << c.Unit;
    EXPECT_EQ(d->Line, c.Line) << c.Unit;
  }
}

TEST(PeekFormHeader, TheRootClassOfEitherFormat) {
  auto text = PeekFormHeader("\xEF\xBB\xBFinherited Form2: TForm2\r\n  Left = 1\r\nend");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->ClassName, "TForm2");
  EXPECT_EQ(text->Name, "Form2");
  EXPECT_TRUE(text->Inherited);
  auto unnamed = PeekFormHeader("object TForm3\nend\n");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->ClassName, "TForm3");
  EXPECT_FALSE(unnamed->Inherited);
  EXPECT_FALSE(PeekFormHeader("unit Form3;"));
  EXPECT_FALSE(PeekFormHeader(std::string("TPF0\x05", 5)));
}

TEST(AncestorEntry, ClassEqualsFile) {
  EXPECT_EQ(ParseAncestorEntry("TBase=forms/base.dfm"),
            std::make_pair(std::string("TBase"), std::string("forms/base.dfm")));
  for (const char* bad : {"TBase", "=x.dfm", "TBase=", "1T=x.dfm"})
    EXPECT_THROW(ParseAncestorEntry(bad), std::invalid_argument) << bad;
}

const char* const BaseForm =
    "object BaseForm: TBaseForm\r\n"
    "  Left = 200\r\n"
    "  Top = 100\r\n"
    "  Caption = 'Base'\r\n"
    "  ClientHeight = 300\r\n"
    "  ClientWidth = 400\r\n"
    "  object pnlBody: TPanel\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Width = 380\r\n"
    "    Height = 240\r\n"
    "    Caption = 'Body'\r\n"
    "    TabOrder = 0\r\n"
    "    object lblTitle: TLabel\r\n"
    "      Left = 4\r\n"
    "      Top = 4\r\n"
    "      Width = 60\r\n"
    "      Height = 13\r\n"
    "      Caption = 'Title'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object btnOK: TButton\r\n"
    "    Left = 232\r\n"
    "    Top = 264\r\n"
    "    Width = 75\r\n"
    "    Height = 25\r\n"
    "    Caption = 'OK'\r\n"
    "    TabOrder = 1\r\n"
    "  end\r\n"
    "  object tmrTick: TTimer\r\n"
    "    Left = 16\r\n"
    "    Top = 264\r\n"
    "  end\r\n"
    "end\r\n";

const char* const ChildForm =
    "inherited ChildForm: TChildForm\r\n"
    "  Caption = 'Child'\r\n"
    "  inherited pnlBody: TPanel\r\n"
    "    Height = 200\r\n"
    "  end\r\n"
    "  object btnHelp: TButton [0]\r\n"
    "    Left = 8\r\n"
    "    Top = 264\r\n"
    "    Width = 75\r\n"
    "    Height = 25\r\n"
    "    Caption = 'Help'\r\n"
    "    TabOrder = 2\r\n"
    "  end\r\n"
    "end\r\n";

class AncestorFormsTest : public TempFolderTest {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    TempFolderTest::SetUp();
    Session = std::make_unique<DesignerSession>();
  }
  void TearDown() override {
    Session.reset();
    TempFolderTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = Dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The child form beside its unit and its ancestor.
  std::string ChildBesideItsAncestor() {
    Write("base.dfm", BaseForm);
    Write("child.pas", "unit child;\ninterface\ntype\n  TChildForm = class(TBaseForm)\n  end;\nimplementation\nend.\n");
    return Write("child.dfm", ChildForm);
  }
  TComponent& Open(const std::string& path, FormFileOptions options = {}) {
    return OpenFormFile(*Session, path, options);
  }
  std::string OpenError(const std::string& path, FormFileOptions options = {}) {
    try {
      Open(path, options);
    } catch (const Exception& e) {
      EXPECT_TRUE(Session->Roots().empty()) << "nothing stays open";
      return e.Message();
    }
    ADD_FAILURE() << path << " opened";
    return {};
  }
  static TControl& Control(TComponent& root, const char* name) {
    auto* c = dynamic_cast<TControl*>(root.FindComponent(name));
    EXPECT_TRUE(c) << name;
    return *c;
  }
  std::unique_ptr<DesignerSession> Session;
};

TEST_F(AncestorFormsTest, TheAncestorIsReadFirstAndTheInheritedFileOnTop) {
  TComponent& root = Open(ChildBesideItsAncestor());
  EXPECT_EQ(root.Name(), "ChildForm");
  EXPECT_EQ(root.ClassName(), "TChildForm");
  ASSERT_TRUE(root.ClassParent());
  EXPECT_EQ(root.ClassParent()->Name, "TBaseForm");
  auto& form = dynamic_cast<TCustomForm&>(root);
  EXPECT_EQ(form.Caption(), "Child");
  EXPECT_EQ(form.ClientWidth(), 400);
  EXPECT_EQ(Control(root, "pnlBody").BoundsRect(), Bounds(8, 8, 380, 200));
  EXPECT_EQ(Control(root, "btnOK").Caption(), "OK");
  EXPECT_EQ(Control(root, "lblTitle").Parent(), &Control(root, "pnlBody"));
  // What the ancestor made is csAncestor; the child's own component is not.
  for (const char* name : {"pnlBody", "lblTitle", "btnOK", "tmrTick"})
    EXPECT_TRUE(root.FindComponent(name)->InState(csAncestor)) << name;
  EXPECT_FALSE(root.FindComponent("btnHelp")->InState(csAncestor));
  // [0]: the child's button goes in front of the ancestor's controls in the z-order.
  EXPECT_EQ(form.ZOrderOf(&Control(root, "btnHelp")), 0);
  EXPECT_EQ(form.ZOrderOf(&Control(root, "pnlBody")), 1);
  // The ancestor's values still answer for what the form shows.
  EXPECT_EQ(ReadPropertyValue(*root.FindComponent("tmrTick"), "Enabled").value_or(TFormValue()).Type, vaTrue);
  EXPECT_TRUE(HasStreamedValue(Control(root, "pnlBody"), "caption")) << "the ancestor's file said it";
  EXPECT_TRUE(HasStreamedValue(Control(root, "pnlBody"), "Height"));
  EXPECT_FALSE(HasStreamedValue(Control(root, "btnHelp"), "Enabled"));
}

TEST_F(AncestorFormsTest, SavingWritesTheDifferencesAsTheFileHadThem) {
  TComponent& root = Open(ChildBesideItsAncestor());
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), ChildForm);
  // A change to an ancestor's component that the file did not name makes it an inherited object;
  // a value the file held stays even when it now equals the ancestor's.
  Control(root, "btnOK").SetCaption("Done");
  Control(root, "pnlBody").SetBounds(8, 8, 380, 240);
  root.FindComponent("tmrTick")->SetDesignInfo(0x01200030);
  const std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(saved.find("  inherited pnlBody: TPanel\r\n    Height = 240\r\n  end\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  inherited btnOK: TButton\r\n    Caption = 'Done'\r\n  end\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  inherited tmrTick: TTimer\r\n    Left = 48\r\n    Top = 288\r\n  end\r\n"), std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("lblTitle"), std::string::npos) << saved;
  // Read again on top of the same ancestor, it is the same form.
  const std::string again = Write("child2.dfm", saved);
  Write("child2.pas", "type TChildForm = class(TBaseForm)");
  Session->Close(&root);
  TComponent& reopened = Open(again);
  EXPECT_EQ(Control(reopened, "btnOK").Caption(), "Done");
  EXPECT_EQ(SaveFormBytes(reopened, TFormFormat::Text), saved);
}

TEST_F(AncestorFormsTest, AncestorsOfAncestorsFromTheSearchFoldersAndNamedFiles) {
  Write("base/base.dfm", BaseForm);
  Write("mid/middle.dfm",
        "inherited MiddleForm: TMiddleForm\r\n  Caption = 'Middle'\r\n"
        "  object edName: TEdit\r\n    Left = 8\r\n    Top = 30\r\n    Width = 121\r\n    Height = 21\r\n"
        "    TabOrder = 2\r\n  end\r\nend\r\n");
  Write("mid/middle.pp", "type TMiddleForm = class(TBaseForm) end;");
  const std::string child = Write("child/child.dfm",
                                  "inherited ChildForm: TChildForm\r\n  inherited edName: TEdit\r\n"
                                  "    Text = 'x'\r\n  end\r\nend\r\n");
  Write("child/CHILD.PAS", "type TChildForm = class(TMiddleForm) end;");
  FormFileOptions options;
  options.Search.Folders = {(Dir / "mid").string(), (Dir / "base").string()};
  TComponent& root = Open(child, options);
  EXPECT_EQ(root.ClassParent()->Name, "TMiddleForm");
  EXPECT_EQ(root.ClassParent()->Parent->Name, "TBaseForm");
  EXPECT_EQ(dynamic_cast<TCustomForm&>(root).Caption(), "Middle");
  EXPECT_TRUE(root.FindComponent("btnOK"));
  Session->Close(&root);

  // Without units: the entries name the ancestor form of a class, or the form of a class.
  std::filesystem::remove(Dir / "child/CHILD.PAS");
  std::filesystem::remove(Dir / "mid/middle.pp");
  FormFileOptions named;
  named.Search.Files = {{"TChildForm", (Dir / "mid/middle.dfm").string()},
                        {"TMiddleForm", (Dir / "base/base.dfm").string()}};
  EXPECT_EQ(dynamic_cast<TCustomForm&>(Open(child, named)).Caption(), "Middle");
}

TEST_F(AncestorFormsTest, MissingAncestorsFailNamingTheClassWhatWasSearchedAndHow) {
  const std::string child = Write("child.dfm", ChildForm);
  std::string message = OpenError(child);
  for (const char* said : {"TChildForm", "child.pas", "child.pp", "--ancestor TChildForm=FILE"})
    EXPECT_NE(message.find(said), std::string::npos) << said << " in " << message;

  Write("child.pas", "type TChildForm = class(TBaseForm) end;");
  FormFileOptions options;
  options.Search.Folders = {(Dir / "elsewhere").string()};
  message = OpenError(child, options);
  for (const char* said :
       {"TBaseForm", "the ancestor of TChildForm", "elsewhere", "--search-path", "--ancestor TBaseForm=FILE"})
    EXPECT_NE(message.find(said), std::string::npos) << said << " in " << message;

  // With stand-ins the file is read as it stands, with a warning, and saved back unchanged.
  std::vector<std::string> warnings;
  options.UnknownClassesAsStandIns = true;
  options.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  TComponent& root = Open(child, options);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("as it stands"), std::string::npos) << warnings[0];
  EXPECT_FALSE(root.FindComponent("pnlBody")->InState(csAncestor));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), ChildForm);
}

TEST_F(AncestorFormsTest, BadInputIsAnErrorNamingTheFileAndLine) {
  const std::string child = ChildBesideItsAncestor();
  // An inherited object whose name the ancestor does not have.
  const std::string stray =
      Write("stray.dfm",
            "inherited ChildForm: TChildForm\r\n  Caption = 'x'\r\n  inherited pnlGone: TPanel\r\n  end\r\nend\r\n");
  Write("stray.pas", "type TChildForm = class(TBaseForm)");
  std::string message = OpenError(stray);
  for (const char* said : {"stray.dfm", "line 3", "pnlGone", "not in the ancestor"})
    EXPECT_NE(message.find(said), std::string::npos) << said << " in " << message;
  // A unit without the declaration.
  Write("child.pas", "unit child; interface type TSomethingElse = class(TForm) end; implementation end.");
  message = OpenError(child);
  for (const char* said : {"child.pas", "TChildForm"}) EXPECT_NE(message.find(said), std::string::npos) << message;
  // A damaged ancestor.
  Write("child.pas", "type TChildForm = class(TBaseForm)");
  Write("base.dfm", "object BaseForm: TBaseForm\r\n  Caption = 'x\r\nend\r\n");
  message = OpenError(child);
  for (const char* said : {"base.dfm", "line 2"}) EXPECT_NE(message.find(said), std::string::npos) << message;
  // A cycle.
  Write("base.dfm", "inherited BaseForm: TBaseForm\r\nend\r\n");
  Write("base.pas", "type TBaseForm = class(TChildForm)");
  message = OpenError(child);
  EXPECT_NE(message.find("cycle"), std::string::npos) << message;
}

TEST_F(AncestorFormsTest, AnInlineFrameIsItsFormFileWithTheObjectsValuesOnTop) {
  Write("frame.dfm",
        "object OptionsFrame: TOptionsFrame\r\n  Left = 0\r\n  Top = 0\r\n  Width = 200\r\n  Height = 100\r\n"
        "  TabOrder = 0\r\n  object chkAuto: TCheckBox\r\n    Left = 8\r\n    Top = 8\r\n    Width = 97\r\n"
        "    Height = 17\r\n    Caption = 'Auto'\r\n    TabOrder = 0\r\n  end\r\nend\r\n");
  const char* const form =
      "object Form1: TForm1\r\n  Caption = 'Options'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  inline frOptions: TOptionsFrame\r\n    Left = 10\r\n    Top = 20\r\n    TabOrder = 0\r\n"
      "    inherited chkAuto: TCheckBox\r\n      Caption = 'Automatic'\r\n    end\r\n  end\r\nend\r\n";
  TComponent& root = Open(Write("form.dfm", form));
  TComponent* frame = root.FindComponent("frOptions");
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->InState(csInline));
  EXPECT_FALSE(frame->InState(csAncestor));
  EXPECT_TRUE(frame->ClassType().InheritsFromName("TFrame"));
  EXPECT_EQ(dynamic_cast<TControl*>(frame)->BoundsRect(), Bounds(10, 20, 200, 100));
  auto* check = dynamic_cast<TControl*>(frame->FindComponent("chkAuto"));
  ASSERT_TRUE(check);
  EXPECT_TRUE(check->InState(csAncestor));
  EXPECT_EQ(check->Caption(), "Automatic");
  EXPECT_EQ(check->Parent(), frame);
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), form);
}

TEST_F(AncestorFormsTest, TheDesignerKeepsWhatTheAncestorHolds) {
  TComponent& root = Open(ChildBesideItsAncestor());
  TFormDesignerImpl* designer = Session->DesignerOf(&root);
  ASSERT_TRUE(designer);
  EXPECT_THROW(designer->Rename(root.FindComponent("btnOK"), "btnDone"), EComponentError);
  EXPECT_TRUE(root.FindComponent("btnOK"));
  designer->SelectComponent(root.FindComponent("btnHelp"));
  designer->AddToSelection(root.FindComponent("tmrTick"));
  EXPECT_THROW(designer->DeleteSelection(), EInvalidOperation);
  EXPECT_TRUE(root.FindComponent("btnHelp") && root.FindComponent("tmrTick"));
  designer->Rename(root.FindComponent("btnHelp"), "btnAssist");
  designer->SelectComponent(root.FindComponent("btnAssist"));
  designer->DeleteSelection();
  EXPECT_FALSE(root.FindComponent("btnAssist"));
}

}  // namespace

namespace {
enum class Kind { Form, Frame, DataModule };
Kind KindOf(const TComponent& root) {
  if (root.Is<TCustomFrame>()) return Kind::Frame;
  return root.Is<TCustomForm>() ? Kind::Form : Kind::DataModule;
}
}  // namespace

// A root is a form, a frame or a data module by its class: its own, its ancestors', or the one
// the unit beside the oldest file declares. Only when no class tells does the file: a property
// only frames or only forms store, a child control.
TEST_F(AncestorFormsTest, RootsAreToldApartByTheirClass) {
  const std::string paneUnit = "unit pane;\ninterface\ntype\n  TPane = class(TFrame)\n  end;\nend.\n";
  const std::string pane = "object Pane: TPane\r\n  Width = 300\r\n  Height = 200\r\nend\r\n";
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Files;  // the last one is opened
    Kind Expected;
  };
  const std::vector<Case> cases = {
      {"a standard frame class",
       {{"f.dfm", "object Frame1: TFrame\r\n  Width = 300\r\n  Height = 200\r\nend\r\n"}},
       Kind::Frame},
      {"a frame without children, by its unit", {{"pane.pas", paneUnit}, {"pane.dfm", pane}}, Kind::Frame},
      {"the same file without its unit", {{"pane.dfm", pane}}, Kind::DataModule},
      {"a data module named like a frame",
       {{"m.pas", "type TDataFrame = class(TDataModule) end;"},
        {"m.dfm", "object DataFrame: TDataFrame\r\n  Height = 150\r\n  Width = 215\r\nend\r\n"}},
       Kind::DataModule},
      {"a form whose file has nothing of a form",
       {{"w.pas", "type TWin = class(TForm) end;"}, {"w.dfm", "object Win: TWin\r\n  Tag = 1\r\nend\r\n"}},
       Kind::Form},
      {"an inherited frame, by its ancestor's unit",
       {{"pane.pas", paneUnit},
        {"pane.dfm", pane},
        {"sub.pas", "type TSubPane = class(TPane) end;"},
        {"sub.dfm", "inherited SubPane: TSubPane\r\n  Height = 100\r\nend\r\n"}},
       Kind::Frame},
      {"a frame with a child control and its client size, by its unit",
       {{"pane.pas", paneUnit},
        {"pane.dfm",
         "object Pane: TPane\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n  object Button1: TButton\r\n"
         "  end\r\nend\r\n"}},
       Kind::Frame},
      {"no class known, a frame's tab order",
       {{"x.dfm", "object X: TX\r\n  Width = 1\r\n  TabOrder = 0\r\nend\r\n"}},
       Kind::Frame},
      {"no class known, a form's client size",
       {{"x.dfm", "object X: TX\r\n  ClientWidth = 10\r\n  ClientHeight = 10\r\nend\r\n"}},
       Kind::Form},
      {"no class known, a control's property",
       {{"x.lfm", "object X: TX\r\n  HelpKeyword = 'k'\r\nend\r\n"}},
       Kind::Frame},
  };
  int n = 0;
  for (const bool binary : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (binary ? " (binary)" : " (text)"));
      const std::string folder = "case" + std::to_string(++n) + "/";
      std::string path;
      for (const auto& [name, text] : c.Files) {
        const bool form = name.ends_with("dfm") || name.ends_with("lfm");
        path = Write(folder + name, binary && form ? FormTextToBinary(text) : text);
      }
      TComponent& root = Open(path);
      EXPECT_EQ(KindOf(root), c.Expected);
      Session->Close(&root);
    }
}
