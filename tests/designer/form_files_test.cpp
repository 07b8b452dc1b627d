// Opening form files in the designer and saving them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/classes/binary_form_reader.h"
#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "session_fixture.h"
#include "tests/classes/form_test_helpers.h"
#include "tests/corpus_files.h"

namespace {
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FormFilesTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override { Session = std::make_unique<DesignerSession>(); }
  void TearDown() override { Session.reset(); }
  std::unique_ptr<DesignerSession> Session;
};

const char* const SmallForm =
    "object Form1: TForm1\r\n"
    "  Left = 200\r\n"
    "  Top = 100\r\n"
    "  Caption = 'Orders'\r\n"
    "  ClientHeight = 300\r\n"
    "  ClientWidth = 400\r\n"
    "  Font.Charset = DEFAULT_CHARSET\r\n"
    "  PixelsPerInch = 96\r\n"
    "  object Button1: TButton\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Width = 75\r\n"
    "    Height = 25\r\n"
    "    Caption = 'OK'\r\n"
    "    TabOrder = 0\r\n"
    "  end\r\n"
    "  object Table1: TTable\r\n"
    "    DatabaseName = 'DBDEMOS'\r\n"
    "    TableName = 'orders.db'\r\n"
    "    Left = 40\r\n"
    "    Top = 56\r\n"
    "  end\r\n"
    "end\r\n";
}  // namespace

TEST_F(FormFilesTest, TextFormOpensWithItsComponentsAndSavesTheSameText) {
  TComponent& root = OpenFormBytes(*Session, SmallForm, {});
  auto* form = dynamic_cast<TCustomForm*>(&root);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(form->ClientHeight(), 300);
  TComponent* table = root.FindComponent("Table1");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->ClassType().InheritsFromName("TDataSet"));
  EXPECT_EQ(table->DesignInfo(), (56 << 16) | 40);
  auto* button = dynamic_cast<TControl*>(root.FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), form);
  EXPECT_EQ(button->BoundsRect(), Bounds(8, 8, 75, 25));
  EXPECT_FALSE(root.InState(csLoading));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), SmallForm);
}

TEST_F(FormFilesTest, UnknownClassFailsWholeAndNamesTheClass) {
  std::string text = "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Gizmo1: TGizmo\r\n  end\r\nend\r\n";
  try {
    OpenFormBytes(*Session, text, {}, "gizmo.dfm");
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("TGizmo"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("gizmo.dfm"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(Session->Roots().empty());
  FormFileOptions lenient;
  lenient.UnknownClassesAsStandIns = true;
  TComponent& root = OpenFormBytes(*Session, text, lenient);
  EXPECT_EQ(root.FindComponent("Gizmo1")->ClassName(), "TGizmo");
}

TEST_F(FormFilesTest, RootWithoutFormPropertiesIsADataModule) {
  std::string text = "object DM: TDM\r\n  Height = 150\r\n  Width = 215\r\n  object Timer1: TTimer\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  EXPECT_NE(dynamic_cast<TDataModule*>(&root), nullptr);
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// Opening and saving a binary form keeps each value's type byte and the resource header.
TEST_F(FormFilesTest, BinaryFormKeepsItsValueTypesAndResourceHeaderThroughOpenAndSave) {
  using form_test::Bytes;
  const std::string stream = Bytes(
      "'TPF0' 06 'TForm1' 05 'Form1' 07 'Caption' 14 03 00 00 00 'x' C2 A9 04 'Hint' 12 00 00 00 00 "
      "0C 'ClientHeight' 03 2C 01 00 00");
  const std::string header =
      Bytes("FF 0A 00 'TFORM1' 00 30 10") + std::string(1, static_cast<char>(stream.size())) + std::string(3, '\0');
  for (const std::string& file : {stream, header + stream}) {
    TComponent& root = OpenFormBytes(*Session, file, {});
    EXPECT_EQ(dynamic_cast<TCustomForm*>(&root)->Caption(), "x\u00A9");
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Binary), file);
    Session->Close(&root);
  }
}

// A value written as it stands now takes the string kinds of the code page it is saved in: an
// 'é' saved in Windows-1251, which has no such letter, was written as an 8-bit string of
// Windows-1252 and failed the save.
TEST_F(FormFilesTest, StringsSavedInAnotherCodePageTakeItsKinds) {
  TComponent& root = OpenFormBytes(*Session, SmallForm, {});
  auto* form = dynamic_cast<TCustomForm*>(&root);
  form->SetCaption("caf\u00E9");
  std::string saved = SaveFormBytes(root, TFormFormat::Binary, TCodePage::Windows1251);
  EXPECT_NE(saved.find(form_test::Bytes("07 'Caption' 14 05 00 00 00 'caf' C3 A9")), std::string::npos);
  form->SetCaption("\u0416");
  saved = SaveFormBytes(root, TFormFormat::Binary, TCodePage::Windows1251);
  EXPECT_NE(saved.find(form_test::Bytes("07 'Caption' 06 01 C6")), std::string::npos);
}

// A current IDE writes a form as UTF-8 with a byte order mark and takes Unicode letters in
// identifiers; anything else that is no identifier is still refused, with its line and column.
TEST_F(FormFilesTest, NamesMayHoldUnicodeLetters) {
  const std::string text =
      "\xEF\xBB\xBFobject Form1: TForm1\r\n  Caption = 'x'\r\n  object Transfer\u00EAncia: TButton\r\n"
      "    Caption = '\u00C1'\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  ASSERT_NE(root.FindComponent("Transfer\u00EAncia"), nullptr);
  const std::string binary = SaveFormBytes(root, TFormFormat::Binary);
  EXPECT_NE(binary.find("\x0ETransfer\u00EAncia"), std::string::npos) << "a UTF-8 short string";
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text),
            "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Transfer\u00EAncia: TButton\r\n"
            "    Caption = '\xC1'\r\n  end\r\nend\r\n");
  Session->Close(&root);
  for (const char* bad : {"object Form1: TForm1\r\n  object A\u2260b: TButton\r\n  end\r\nend\r\n",
                          "object Form1: TForm1\r\n  Caption = 'x'\r\n  object A: TButton\r\n    A\u2260b = 1\r\n"}) {
    try {
      OpenFormBytes(*Session, bad, {}, "bad.dfm");
      ADD_FAILURE() << "opened " << bad;
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(" at line "), std::string::npos) << e.Message();
    }
  }
}

// Every real form file of the corpus survives opening and saving unchanged: a binary one byte for
// byte, a text one as the same binary after conversion.
TEST_F(FormFilesTest, CorpusFilesSurviveOpeningAndSaving) {
  TROVIX_CORPUS_FILES(paths);
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  int files = 0;
  for (const std::filesystem::path& path : paths) {
    std::string bytes = ReadAll(path);
    SCOPED_TRACE(path.string());
    TComponent* root = nullptr;
    try {
      root = &OpenFormBytes(*Session, bytes, options, path.string());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    ++files;
    std::string expected = DetectFormFormat(bytes) == TFormFormat::Binary ? bytes : FormTextToBinary(bytes);
    std::string saved = SaveFormBytes(*root, TFormFormat::Binary);
    if (saved != expected) {
      // Show the first line where the two differ, in the text form.
      std::istringstream a(FormBinaryToText(saved)), b(FormBinaryToText(expected));
      std::string la, lb;
      int line = 0;
      while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
      ADD_FAILURE() << "differs at text line " << line + 1 << ": saved '" << la << "', file '" << lb << "'";
    }
    Session->Close(root);
  }
  EXPECT_EQ(files, static_cast<int>(paths.size()));
  corpus::Report(paths.size());
}

// A frame's component inside an inherited form may bear a name the form itself has: it belongs to
// the object it stands in, and saving and reopening keeps it there.
TEST_F(FormFilesTest, NameTakenInTheRootStaysWithTheObjectItStandsIn) {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  for (std::string text :
       {std::string("inherited S\rinherited d\ninherited PackageNames:E end\rinherited PackageNames:I end end\nend"),
        std::string("object Form1: TForm1\r\n  Caption = 'x'\r\n  inline Frame1: TFrame1\r\n"
                    "    object Label1: TLabel\r\n    end\r\n  end\r\n  object Label1: TLabel\r\n  end\r\nend\r\n")}) {
    SCOPED_TRACE(text);
    TComponent& root = OpenFormBytes(*Session, text, options);
    std::string binary = SaveFormBytes(root, TFormFormat::Binary);
    std::string asText = SaveFormBytes(root, TFormFormat::Text);
    EXPECT_EQ(root.FindComponent("PackageNames") != nullptr || root.FindComponent("Frame1") != nullptr, true);
    Session->Close(&root);
    for (const std::string& saved : {binary, asText}) {
      TComponent& again = OpenFormBytes(*Session, saved, options);
      EXPECT_EQ(SaveFormBytes(again, TFormFormat::Binary), binary);
      Session->Close(&again);
    }
  }
}

// A standard control's published properties are read into it, and an unchanged control writes
// back what it was read with, defaults included; a changed one writes its values by identifier.
TEST_F(FormFilesTest, StandardControlsReadAndWriteTheirPublishedProperties) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Button1: TButton\r\n    Left = 8\r\n    Top = 8\r\n    Width = 75\r\n    Height = 25\r\n"
      "    Anchors = [akLeft, akTop]\r\n    Caption = 'OK'\r\n    Default = True\r\n"
      "    Font.Charset = DEFAULT_CHARSET\r\n    Font.Color = clRed\r\n    Font.Height = -11\r\n"
      "    Font.Name = 'Tahoma'\r\n    Font.Style = [fsBold]\r\n    ParentFont = False\r\n"
      "    TabOrder = 0\r\n    OnClick = Button1Click\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  auto& button = static_cast<TControl&>(*root.FindComponent("Button1"));
  EXPECT_EQ(button.Caption(), "OK");
  EXPECT_EQ(button.Font()->Color(), clRed);
  EXPECT_EQ(button.Font()->Name(), "Tahoma");
  EXPECT_FALSE(button.ParentFont());
  struct Row {
    const char* Path;
    const char* Text;
  } rows[] = {
      {"Default", "True"}, {"OnClick", "Button1Click"}, {"TabStop", "True"}, {"Font.Charset", "DEFAULT_CHARSET"}};
  for (const Row& r : rows) {
    std::optional<TFormValue> v = ReadPropertyValue(button, r.Path);
    ASSERT_TRUE(v) << r.Path;
    EXPECT_EQ(v->Type == vaTrue ? std::string("True") : v->Text, r.Text) << r.Path;
  }
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);

  TObject* target = nullptr;
  const TPropertyInfo* p = nullptr;
  ASSERT_TRUE(ResolvePropertyPath(button, "Default", target, p));
  p->SetOrd(*target, 0);
  ASSERT_TRUE(ResolvePropertyPath(button, "Cursor", target, p));
  p->SetOrd(*target, -21);
  button.SetCaption("Go");
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_EQ(saved.find("Default"), std::string::npos) << saved;
  EXPECT_NE(saved.find("    Caption = 'Go'\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("    Cursor = crHandPoint\r\n"), std::string::npos) << saved;
}

// A value that does not fit its declared property fails the open, naming the property; with
// stand-ins it is kept as the file has it and written back, with a warning.
TEST_F(FormFilesTest, ValueThatDoesNotFitItsPropertyFailsUnlessStandInsKeepIt) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Panel1: TPanel\r\n    Width = 50\r\n    Height = 50\r\n"
      "    Align = alSideways\r\n    BevelOuter = 3\r\n    Caption = 'p'\r\n  end\r\nend\r\n";
  try {
    OpenFormBytes(*Session, text, {}, "p.dfm");
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Panel1.Align"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(Session->Roots().empty());
  FormFileOptions lenient;
  lenient.UnknownClassesAsStandIns = true;
  std::vector<std::string> warnings;
  lenient.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  TComponent& root = OpenFormBytes(*Session, text, lenient, "p.dfm");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("p.dfm: Invalid property value of Form1.Panel1.Align"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Panel1.BevelOuter"), std::string::npos) << warnings[1];
  EXPECT_EQ(static_cast<TControl&>(*root.FindComponent("Panel1")).Align(), alNone);
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// Align read from a file lays the control out, on the platform's own tab strip as on a stand-in,
// and the file's bounds are what an unchanged control writes back.
TEST_F(FormFilesTest, AlignFromTheFileIsAppliedAndTheFileBoundsWrittenBack) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object TabSet1: TTabSet\r\n    Left = 0\r\n    Top = 150\r\n    Width = 185\r\n    Height = 21\r\n"
      "    Align = alBottom\r\n  end\r\n"
      "  object Memo1: TMemo\r\n    Left = 8\r\n    Top = 8\r\n    Width = 100\r\n    Height = 100\r\n"
      "    Align = alClient\r\n    TabOrder = 0\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("TabSet1"))->BoundsRect(), Bounds(0, 179, 300, 21));
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Memo1"))->BoundsRect(), Bounds(0, 0, 300, 179));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// A control that aligns with its margins keeps them from its parent's edges and its neighbours
// (3 a side unless the file says otherwise); one that does not stands at the edge. What alignment
// gives is not written; a margin set later moves the control and is written.
TEST_F(FormFilesTest, AlignedControlsKeepTheirMarginsWhenTheyAlignWithThem) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Left1: TPanel\r\n    AlignWithMargins = True\r\n    Left = 0\r\n    Top = 0\r\n    Width = 50\r\n"
      "    Height = 10\r\n    Margins.Left = 8\r\n    Margins.Top = 8\r\n    Margins.Right = 0\r\n"
      "    Margins.Bottom = 40\r\n    Align = alLeft\r\n  end\r\n"
      "  object Bottom1: TPanel\r\n    AlignWithMargins = True\r\n    Left = 0\r\n    Top = 0\r\n    Width = 10\r\n"
      "    Height = 20\r\n    Align = alBottom\r\n  end\r\n"
      "  object Client1: TPageControl\r\n    AlignWithMargins = True\r\n    Left = 0\r\n    Top = 0\r\n"
      "    Width = 10\r\n    Height = 10\r\n    Margins.Left = 0\r\n    Align = alClient\r\n  end\r\n"
      "  object Top1: TPanel\r\n    Left = 0\r\n    Top = 0\r\n    Width = 10\r\n    Height = 30\r\n"
      "    Margins.Left = 20\r\n    Align = alTop\r\n  end\r\nend\r\n";
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string file = binary ? FormTextToBinary(text) : text;
    TComponent& root = OpenFormBytes(*Session, file, {});
    auto control = [&](const char* name) { return static_cast<TControl*>(root.FindComponent(name)); };
    // Top1 does not align with its margins; Bottom1 keeps 3 a side.
    EXPECT_EQ(control("Top1")->BoundsRect(), Bounds(0, 0, 300, 30));
    EXPECT_EQ(control("Bottom1")->BoundsRect(), Bounds(3, 177, 294, 20));
    EXPECT_EQ(control("Left1")->BoundsRect(), Bounds(8, 38, 50, 174 - 38 - 40));
    EXPECT_EQ(control("Client1")->BoundsRect(), Bounds(58, 33, 300 - 58 - 3, 174 - 33 - 3));
    EXPECT_EQ(SaveFormBytes(root, binary ? TFormFormat::Binary : TFormFormat::Text), file);
    control("Bottom1")->Margins()->SetBottom(10);
    EXPECT_EQ(control("Bottom1")->BoundsRect(), Bounds(3, 170, 294, 20));
    EXPECT_EQ(control("Client1")->BoundsRect(), Bounds(58, 33, 239, 167 - 33 - 3));
    const std::string saved = SaveFormBytes(root, TFormFormat::Text);
    EXPECT_NE(saved.find("    Margins.Bottom = 10\r\n"), std::string::npos) << saved;
    Session->Close(&root);
  }
}

// The file's sides and sizes are all read before anything is aligned: a splitter (left-aligned by
// its class) that the file puts at the bottom keeps the height the file gave it before its Align,
// and the client-aligned panel takes what is left.
TEST_F(FormFilesTest, AlignmentWaitsForTheWholeFile) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Splitter1: TSplitter\r\n    Left = 0\r\n    Top = 150\r\n    Width = 300\r\n    Height = 4\r\n"
      "    Align = alBottom\r\n  end\r\n"
      "  object Panel1: TPanel\r\n    Left = 0\r\n    Top = 0\r\n    Width = 300\r\n    Height = 150\r\n"
      "    Align = alClient\r\n    TabOrder = 0\r\n"
      "    object Panel2: TPanel\r\n      Left = 0\r\n      Top = 0\r\n      Width = 40\r\n      Height = 10\r\n"
      "      Align = alRight\r\n      TabOrder = 0\r\n    end\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Splitter1"))->BoundsRect(), Bounds(0, 196, 300, 4));
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Panel1"))->BoundsRect(), Bounds(0, 0, 300, 196));
  // Within Panel1's raised bevel.
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Panel2"))->BoundsRect(), Bounds(259, 1, 40, 194));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// A control of a class no catalogue knows takes its side and anchors from its file too, so the
// controls aligned beside it leave it its room; and a sheet's control aligned to fill it fills the
// page beside its page control's tabs. Both save as they were read.
TEST_F(FormFilesTest, UnknownControlsTakeTheirSideAndAnchorsAndSheetsFillTheirPage) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Log: TThirdPartyMemo\r\n    Left = 0\r\n    Top = 150\r\n    Width = 300\r\n    Height = 50\r\n"
      "    Align = alBottom\r\n  end\r\n"
      "  object Grid: TThirdPartyGrid\r\n    Left = 8\r\n    Top = 8\r\n    Width = 100\r\n    Height = 50\r\n"
      "    Anchors = [akLeft, akTop, akRight]\r\n  end\r\n"
      "  object Pages: TPageControl\r\n    Left = 0\r\n    Top = 0\r\n    Width = 300\r\n    Height = 150\r\n"
      "    Align = alClient\r\n    TabOrder = 0\r\n"
      "    object Sheet: TTabSheet\r\n      Caption = 'One'\r\n"
      "      object Inside: TPanel\r\n        Left = 0\r\n        Top = 0\r\n        Width = 292\r\n"
      "        Height = 122\r\n        Align = alClient\r\n        TabOrder = 0\r\n      end\r\n    end\r\n  "
      "end\r\nend\r\n";
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  TComponent& root = OpenFormBytes(*Session, text, options);
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Log"))->Align(), alBottom);
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Grid"))->Anchors(), TAnchors({akLeft, akTop, akRight}));
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Pages"))->BoundsRect(), Bounds(0, 0, 300, 150));
  EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Inside"))->BoundsRect(), Bounds(0, 0, 292, 122));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// A control of a class no catalogue knows that extends a standard bar, as its name says, stands
// on that bar's side where its file leaves the side out, as the files of such bars do, and the
// controls aligned beside it leave it its room; what a file says of its side holds.
TEST_F(FormFilesTest, UnknownBarsStandOnTheSideOfTheBarTheirNameSays) {
  const struct {
    const char* Class;
    const char* Align;  // as the file says it, empty when it leaves it out
    TAlign Expected;
    TRect Client;  // where the memo aligned to fill the rest stands
  } cases[] = {
      {"TKASToolBar", "", alTop, Bounds(0, 20, 300, 180)},
      {"TToolBarAdv", "", alTop, Bounds(0, 20, 300, 180)},
      {"TKASStatusBar", "", alBottom, Bounds(0, 0, 300, 180)},
      {"TOwnToolBar", "alNone", alNone, Bounds(0, 0, 300, 200)},
      {"TOwnToolbarish", "", alNone, Bounds(0, 0, 300, 200)},  // no whole word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    const bool bottom = c.Expected == alBottom;
    const std::string text =
        std::string(
            "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
            "  object Bar: ") +
        c.Class + "\r\n    Left = 0\r\n    Top = " + (bottom ? "180" : "0") +
        "\r\n    Width = 300\r\n    Height = 20\r\n" +
        (*c.Align ? std::string("    Align = ") + c.Align + "\r\n" : "") +
        "  end\r\n  object Rest: TMemo\r\n    Left = 0\r\n    Top = 0\r\n    Width = 10\r\n    Height = 10\r\n"
        "    Align = alClient\r\n    TabOrder = 0\r\n  end\r\nend\r\n";
    FormFileOptions options;
    options.UnknownClassesAsStandIns = true;
    TComponent& root = OpenFormBytes(*Session, text, options);
    EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Bar"))->Align(), c.Expected);
    EXPECT_EQ(static_cast<TControl*>(root.FindComponent("Rest"))->BoundsRect(), c.Client);
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
    Session->Close(&root);
  }
}

// Anchors read from a file keep a control to its parent's sides from where the file put it, also
// inside a container that alignment resized: an unchanged form writes back the file's bounds,
// also after a resize and back, and a resized one the bounds the anchors gave.
TEST_F(FormFilesTest, AnchoredControlsFollowAResizeAndAnUnchangedFormSavesAsRead) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  object Panel1: TPanel\r\n    Left = 0\r\n    Top = 0\r\n    Width = 200\r\n    Height = 100\r\n"
      "    Align = alClient\r\n    TabOrder = 0\r\n"
      "    object Button1: TButton\r\n      Left = 120\r\n      Top = 60\r\n      Width = 70\r\n"
      "      Height = 25\r\n      Anchors = [akRight, akBottom]\r\n      TabOrder = 0\r\n    end\r\n  end\r\n"
      "  object Edit1: TEdit\r\n    Left = 8\r\n    Top = 8\r\n    Width = 100\r\n    Height = 21\r\n"
      "    Anchors = [akLeft, akTop, akRight]\r\n    TabOrder = 1\r\n  end\r\nend\r\n";
  TComponent& root = OpenFormBytes(*Session, text, {});
  auto& form = static_cast<TControl&>(root);
  auto bounds = [&](const char* name) { return static_cast<TControl*>(root.FindComponent(name))->BoundsRect(); };
  EXPECT_EQ(bounds("Button1"), Bounds(220, 160, 70, 25));
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
  form.SetClientSize(400, 250);
  EXPECT_EQ(bounds("Button1"), Bounds(320, 210, 70, 25));
  EXPECT_EQ(bounds("Edit1"), Bounds(8, 8, 200, 21));
  std::string resized = SaveFormBytes(root, TFormFormat::Text);
  EXPECT_NE(resized.find("      Left = 320\r\n      Top = 210\r\n"), std::string::npos) << resized;
  EXPECT_NE(resized.find("    Width = 200\r\n    Height = 21\r\n"), std::string::npos) << resized;
  form.SetClientSize(300, 200);
  EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
}

// The LCL writes a side bound to the form (or frame) that owns the control as bound to "Owner":
// such a side follows the form, as one bound to the form by its name does; inside another
// container the owner is no container of the control, and the side stays where its file put it.
TEST_F(FormFilesTest, LclSidesBoundToTheOwnerFollowTheForm) {
  for (const char* reference : {"Owner", "Form1", "owner"}) {
    SCOPED_TRACE(reference);
    const std::string text =
        "object Form1: TForm1\n  Height = 200\n  Width = 300\n  ClientHeight = 200\n  ClientWidth = 300\n"
        "  object Outer: TButton\n    AnchorSideRight.Control = " +
        std::string(reference) +
        "\n    AnchorSideRight.Side = asrBottom\n    Left = 10\n    Height = 25\n    Top = 0\n    Width = 50\n"
        "    Anchors = [akTop, akRight]\n    BorderSpacing.Right = 6\n  end\n"
        "  object Panel1: TPanel\n    Left = 0\n    Height = 100\n    Top = 100\n    Width = 200\n"
        "    BevelOuter = bvNone\n    ClientHeight = 100\n    ClientWidth = 200\n"
        "    object Inner: TButton\n      AnchorSideRight.Control = Owner\n      AnchorSideRight.Side = asrBottom\n"
        "      Left = 10\n      Height = 25\n      Top = 0\n      Width = 50\n      Anchors = [akTop, akRight]\n"
        "      BorderSpacing.Right = 6\n    end\n  end\nend\n";
    TComponent& root = OpenFormBytes(*Session, text, {}, "form.lfm");
    auto bounds = [&](const char* name) { return static_cast<TControl*>(root.FindComponent(name))->BoundsRect(); };
    EXPECT_EQ(bounds("Outer"), Bounds(244, 0, 50, 25));
    EXPECT_EQ(bounds("Inner"), Bounds(10, 0, 50, 25));
    std::string saved = SaveFormBytes(root, TFormFormat::Text);
    std::erase(saved, '\r');
    EXPECT_EQ(saved, text);
    Session->Close(&root);
  }
}

// The LCL's layout, as its files give it: a side bound to a sibling's side stands beside it by
// the larger of the two facing BorderSpacings (Around adds to each side), along it by its own, or
// centred on it; bound to the container, it keeps the container's ChildSizing spacing from the
// edge of the client area its file measured (a group box's caption and border). Aligned controls
// keep their spacing from the edges and their neighbours the same way. A bound side goes where its
// target is now, whatever the file says of it (the button's stale Left), and nothing of it is
// written: the file saves as it was read, and the sides follow a resize.
TEST_F(FormFilesTest, LclSidesBoundToSiblingsAndSpacingsLayTheControlsOut) {
  const std::string text =
      "object Form1: TForm1\n  Height = 200\n  Width = 300\n  ClientHeight = 200\n  ClientWidth = 300\n"
      "  object Box: TGroupBox\n    AnchorSideLeft.Control = Form1\n    AnchorSideRight.Control = Form1\n"
      "    AnchorSideRight.Side = asrBottom\n    Left = 6\n    Height = 100\n    Top = 0\n    Width = 288\n"
      "    Anchors = [akTop, akLeft, akRight]\n    BorderSpacing.Around = 6\n    Caption = 'Box'\n"
      "    ChildSizing.LeftRightSpacing = 5\n    ClientHeight = 80\n    ClientWidth = 284\n"
      "    object Caption1: TLabel\n      Left = 5\n      Height = 15\n      Top = 4\n      Width = 40\n"
      "      Caption = 'Path'\n    end\n"
      "    object Path: TEdit\n      AnchorSideLeft.Control = Caption1\n      AnchorSideTop.Control = Caption1\n"
      "      AnchorSideTop.Side = asrBottom\n      AnchorSideRight.Control = Drives\n      Left = 5\n"
      "      Height = 23\n      Top = 19\n      Width = 100\n      Anchors = [akTop, akLeft, akRight]\n"
      "      BorderSpacing.Top = 3\n      BorderSpacing.Right = 2\n    end\n"
      "    object Drives: TButton\n      AnchorSideTop.Control = Path\n      AnchorSideRight.Control = Box\n"
      "      AnchorSideRight.Side = asrBottom\n      AnchorSideBottom.Control = Path\n"
      "      AnchorSideBottom.Side = asrBottom\n      Left = 786\n      Height = 26\n      Top = 24\n"
      "      Width = 50\n      Anchors = [akTop, akRight, akBottom]\n      BorderSpacing.Left = 6\n"
      "      Caption = 'Drives'\n    end\n"
      "    object Beside: TLabel\n      AnchorSideLeft.Control = Path\n      AnchorSideTop.Control = Path\n"
      "      AnchorSideTop.Side = asrCenter\n      Left = 0\n      Height = 15\n      Top = 0\n      Width = 30\n"
      "      BorderSpacing.Left = 4\n      Caption = 'x'\n    end\n  end\n"
      "  object Buttons: TPanel\n    Left = 0\n    Height = 30\n    Top = 170\n    Width = 300\n"
      "    Align = alBottom\n    BorderSpacing.Around = 4\n    BevelOuter = bvNone\n  end\n"
      "  object Rest: TPanel\n    Left = 0\n    Height = 10\n    Top = 100\n    Width = 300\n"
      "    Align = alClient\n    BorderSpacing.Bottom = 9\n    BevelOuter = bvNone\n  end\nend\n";
  TComponent& root = OpenFormBytes(*Session, text, {}, "form.lfm");
  auto bounds = [&](const char* name) { return static_cast<TControl*>(root.FindComponent(name))->BoundsRect(); };
  const std::pair<const char*, TRect> placed[] = {
      {"Box", Bounds(6, 0, 288, 100)},      // within the form's edges by its own Around
      {"Drives", Bounds(229, 22, 50, 23)},  // 284 - 5 from the box's client edge; Path's height
      {"Path", Bounds(5, 22, 218, 23)},     // Caption1's left, below it by 3, 6 left of Drives
      {"Beside", Bounds(9, 26, 30, 15)},    // Path's left by its own 4, on Path's middle
      {"Buttons", Bounds(4, 166, 292, 30)}, {"Rest", Bounds(0, 0, 300, 157)},  // 9 above Buttons, not 9 + 4
  };
  for (const auto& [name, expected] : placed) EXPECT_EQ(bounds(name), expected) << name;
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  std::erase(saved, '\r');
  EXPECT_EQ(saved, text);
  static_cast<TControl&>(root).SetClientSize(400, 200);
  EXPECT_EQ(bounds("Drives"), Bounds(329, 22, 50, 23));
  EXPECT_EQ(bounds("Path"), Bounds(5, 22, 318, 23));
}

// A panel's border and bevels take room inside it, in both libraries' files: its children align
// within them (a raised bevel of 1 unless BevelWidth says otherwise, a lowered inner one as much
// again, BorderWidth besides) and bind their sides to them, as their files place them.
TEST_F(FormFilesTest, PanelsKeepTheirChildrenWithinTheirBorderAndBevels) {
  const struct {
    const char* Panel;
    TRect Memo;
    TRect Button;
  } cases[] = {
      {"", Bounds(1, 1, 198, 98), Bounds(124, 1, 75, 25)},
      {"    BevelOuter = bvNone\n", Bounds(0, 0, 200, 100), Bounds(125, 0, 75, 25)},
      {"    BevelInner = bvLowered\n    BevelWidth = 2\n    BorderWidth = 1\n", Bounds(5, 5, 190, 90),
       Bounds(120, 5, 75, 25)},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(
                                 "object Form1: TForm1\n  Height = 200\n  Width = 300\n  ClientHeight = 200\n"
                                 "  ClientWidth = 300\n  object Panel1: TPanel\n    Left = 0\n    Height = 100\n"
                                 "    Top = 0\n    Width = 200\n") +
                             c.Panel +
                             "    object Memo1: TMemo\n      Left = 0\n      Height = 10\n      Top = 0\n"
                             "      Width = 10\n      Align = alClient\n    end\n"
                             "    object Button1: TButton\n      AnchorSideTop.Control = Panel1\n"
                             "      AnchorSideRight.Control = Panel1\n      AnchorSideRight.Side = asrBottom\n"
                             "      Left = 0\n      Height = 25\n      Top = 0\n      Width = 75\n"
                             "      Anchors = [akTop, akRight]\n    end\n  end\nend\n";
    TComponent& root = OpenFormBytes(*Session, text, {}, "form.lfm");
    auto bounds = [&](const char* name) { return static_cast<TControl*>(root.FindComponent(name))->BoundsRect(); };
    EXPECT_EQ(bounds("Memo1"), c.Memo) << c.Panel;
    EXPECT_EQ(bounds("Button1"), c.Button) << c.Panel;
    std::string saved = SaveFormBytes(root, TFormFormat::Text);
    std::erase(saved, '\r');
    EXPECT_EQ(saved, text);
    Session->Close(&root);
  }
}

namespace {
TEST_F(FormFilesTest, AValueItsPropertyCannotTakeFailsWithItsLine) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Button1: TButton\r\n    Left = 8\r\n"
      "    Visible = 3\r\n  end\r\nend\r\n";
  try {
    OpenFormBytes(*Session, text, {});
    ADD_FAILURE() << "opened";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Form1.Button1.Visible"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("(line 5)"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Session->Roots().empty());
}
}  // namespace

// A text form is read once, as it stands: a text that breaks the format's rules anywhere fails
// with what its reader says (as converting it would), after components were made of what came
// before, and none of them is kept. A value refused before the break is told first, at its line.
TEST_F(FormFilesTest, ABrokenTextFailsAsItsReaderSaysAndKeepsNothing) {
  const std::string head =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Button1: TButton\r\n    Left = 8\r\n  end\r\n"
      "  object Memo1: TMemo\r\n    Lines.Strings = (\r\n      'one'\r\n";
  const std::string broken[] = {
      head + "      'two)\r\n  end\r\nend\r\n",
      head + "      'two' +)\r\n  end\r\nend\r\n",
      head + "      'two')\r\n  end\r\n  object Panel1: TPanel\r\n    Left = ,\r\n  end\r\nend\r\n",
      head + "      'two')\r\n  end\r\n  object Panel1: TPanel\r\n  end\r\n",
      head + "      'two')\r\n  end\r\nend\r\nobject Form2: TForm2\r\nend\r\n",
  };
  for (const std::string& text : broken) {
    std::string converting;
    try {
      FormTextToBinary(text);
    } catch (const EReadError& e) {
      converting = e.Message();
    }
    ASSERT_FALSE(converting.empty()) << text;
    try {
      OpenFormBytes(*Session, text, {});
      ADD_FAILURE() << "opened " << text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), converting);
    }
    EXPECT_TRUE(Session->Roots().empty());
  }
  try {
    OpenFormBytes(*Session,
                  head + "      'two')\r\n    Visible = 3\r\n  end\r\n  object Panel1: TPanel\r\n    Left = ,\r\n", {});
    ADD_FAILURE() << "opened";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(),
              "Invalid property value of Form1.Memo1.Visible: expected True or False, got vaInt8 (line 10)");
  }
  EXPECT_TRUE(Session->Roots().empty());
}

// A refused value is told with the value, why it was refused and its place: its line in a text
// file, the byte offset of its property in a binary one (behind its resource header too).
TEST_F(FormFilesTest, ARefusedValueSaysWhatWasExpectedAndWhere) {
  struct Case {
    const char* Line;
    const char* Message;
  };
  const Case cases[] = {
      {"Align = alMiddle",
       "Invalid property value of Form1.Panel1.Align: expected one of alNone, alTop, alBottom, alLeft, alRight, "
       "alClient, alCustom, got 'alMiddle'"},
      {"Anchors = [akLeft, akMiddle]",
       "Invalid property value of Form1.Panel1.Anchors: expected a set of akLeft, akTop, akRight, akBottom, got "
       "'akMiddle'"},
      {"Width = 'wide'", "Invalid property value of Form1.Panel1.Width: expected an integer, got vaString"},
      {"Visible = 3", "Invalid property value of Form1.Panel1.Visible: expected True or False, got vaInt8"},
      {"Caption = 12", "Invalid property value of Form1.Panel1.Caption: expected a string, got vaInt8"},
      {"Color = clNoSuchColour", "Invalid property value of Form1.Panel1.Color: clNoSuchColour is not a TColor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string text =
        "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Panel1: TPanel\r\n    Left = 8\r\n    " +
        std::string(c.Line) + "\r\n  end\r\nend\r\n";
    const std::string name = std::string(c.Line).substr(0, std::string(c.Line).find(' '));
    const std::string binary = FormTextToBinary(text);
    const std::string resource = form_test::Bytes("FF 0A 00 'TFORM1' 00 30 10") +
                                 std::string(1, static_cast<char>(binary.size())) + std::string(3, '\0') + binary;
    const std::pair<std::string, std::string> forms[] = {
        {text, "line 5"},
        {binary, "byte offset " + std::to_string(binary.rfind(char(name.size()) + name))},
        {resource, "byte offset " + std::to_string(resource.rfind(char(name.size()) + name))},
    };
    for (const auto& [bytes, place] : forms) {
      try {
        OpenFormBytes(*Session, bytes, {});
        ADD_FAILURE() << "opened";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), std::string(c.Message) + " (" + place + ")");
      }
      EXPECT_TRUE(Session->Roots().empty());
    }
  }
}

// A .lfm file's classes are the LCL's where the two libraries differ, a .dfm file's the VCL's: a
// property only one of them publishes is read into it from that library's files and kept as an
// undeclared entry from the other's; both write back what they read, and a component dropped on
// the form is of the form's library.
TEST_F(FormFilesTest, EachLibrarysFilesGetItsClasses) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  object SQLQuery1: TSQLQuery\r\n    UpdateMode = upWhereAll\r\n"
      "    Left = 8\r\n    Top = 8\r\n  end\r\nend\r\n";
  for (TLibrary library : {TLibrary::Vcl, TLibrary::Lcl}) {
    const bool lcl = library == TLibrary::Lcl;
    SCOPED_TRACE(lcl ? "lfm" : "dfm");
    TComponent& root = OpenFormBytes(*Session, text, {}, lcl ? "q.lfm" : "q.dfm");
    TComponent& query = *root.FindComponent("SQLQuery1");
    TObject* target = nullptr;
    const TPropertyInfo* p = nullptr;
    EXPECT_EQ(ResolvePropertyPath(query, "UpdateMode", target, p), lcl);
    EXPECT_EQ(ReadPropertyValue(query, "UpdateMode")->Text, "upWhereAll");
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);
    TComponent* dropped = Session->DesignerOf(&root)->Drop(*FindClass("TSQLQuery"));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(&dropped->ClassType(), &ClassForLibrary(*FindClass("TSQLQuery"), library));
    Session->Close(&root);
  }
}

// A form read has the caption its file gives it, none when the file has none, and saves as it was
// read; a new form shows its name.
TEST_F(FormFilesTest, AFormReadHasTheCaptionItsFileGives) {
  const struct {
    std::string Text;
    std::string Caption;
  } cases[] = {
      {"object MainForm: TMainForm\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\nend\r\n", ""},
      {"object MainForm: TMainForm\r\n  Caption = 'Orders'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\nend\r\n",
       "Orders"},
  };
  for (const auto& c : cases) {
    TComponent& root = OpenFormBytes(*Session, c.Text, {});
    EXPECT_EQ(static_cast<TCustomForm&>(root).Caption(), c.Caption);
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), c.Text);
    Session->Close(&root);
  }
  EXPECT_EQ(static_cast<TCustomForm*>(Session->OpenForm("TOrderForm").Root())->Caption(), "OrderForm1");
}

// A form's own class publishes what its library's TForm does, with that library's defaults: what
// the file gives is read, a change is written, and a form left alone saves as it was read.
TEST_F(FormFilesTest, AFormPublishesItsLibrarysFormPropertiesWithTheirDefaults) {
  const std::string text =
      "object Form1: TForm1\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
      "  BorderStyle = bsDialog\r\n  Color = clBtnFace\r\n  KeyPreview = False\r\n  OnCreate = FormCreate\r\nend\r\n";
  struct Row {
    const char* Property;
    const char* Vcl;  // nullptr: the library's form has no such property
    const char* Lcl;
  } rows[] = {
      {"BorderStyle", "bsDialog", "bsDialog"},
      {"OnCreate", "FormCreate", "FormCreate"},
      {"Position", "poDefaultPosOnly", "poDesigned"},
      {"BorderIcons", "biSystemMenu,biMinimize,biMaximize", "biSystemMenu,biMinimize,biMaximize"},
      {"FormStyle", "fsNormal", "fsNormal"},
      {"Visible", "False", "False"},
      {"AlphaBlendValue", "255", "255"},
      {"OldCreateOrder", "False", nullptr},
      {"ShowInTaskBar", nullptr, "stDefault"},
      {"LCLVersion", nullptr, ""},
  };
  for (TLibrary library : {TLibrary::Vcl, TLibrary::Lcl}) {
    const bool lcl = library == TLibrary::Lcl;
    SCOPED_TRACE(lcl ? "lfm" : "dfm");
    TComponent& root = OpenFormBytes(*Session, text, {}, lcl ? "f.lfm" : "f.dfm");
    for (const Row& r : rows) {
      const char* expected = lcl ? r.Lcl : r.Vcl;
      std::optional<TFormValue> v = ReadPropertyValue(root, r.Property);
      ASSERT_EQ(v.has_value(), expected != nullptr) << r.Property;
      if (!v) continue;
      std::string shown = v->Text;
      if (v->Type == vaTrue || v->Type == vaFalse) shown = v->Type == vaTrue ? "True" : "False";
      if (IsIntegerType(v->Type)) shown = std::to_string(v->Integer);
      if (v->Type == vaSet)
        for (const std::string& e : v->SetElements) shown += (shown.empty() ? "" : ",") + e;
      EXPECT_EQ(shown, expected) << r.Property;
    }
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), text);

    TObject* target = nullptr;
    const TPropertyInfo* p = nullptr;
    ASSERT_TRUE(ResolvePropertyPath(root, "Position", target, p));
    p->SetOrd(*target, 4);  // poScreenCenter
    ASSERT_TRUE(ResolvePropertyPath(root, "BorderStyle", target, p));
    p->SetOrd(*target, 2);  // bsSizeable, the default
    const std::string saved = SaveFormBytes(root, TFormFormat::Text);
    EXPECT_NE(saved.find("  Position = poScreenCenter\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("BorderStyle"), std::string::npos) << saved;
    Session->Close(&root);
  }
}

// A form whose class is the library's TForm itself, and a data module of its own class or of
// TDataModule, publish what those classes do: the file's values are read into them, the file
// saves as it was read, and a change is written.
TEST_F(FormFilesTest, RootsOfTheLibrarysOwnClassesPublishWhatThoseClassesDo) {
  struct Row {
    const char* Text;
    const char* Class;
    const char* Property;  // read from the file
    const char* Value;
    const char* Other;  // left at its default
    const char* Set;    // a change made, and how it is written
    const char* Written;
  } rows[] = {
      {"object Form1: TForm\r\n  Caption = 'x'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
       "  KeyPreview = True\r\nend\r\n",
       "TForm", "KeyPreview", "True", "OnCreate", "Position=4", "  Position = poScreenCenter\r\n"},
      {"object DataModule1: TDataModule\r\n  OnCreate = DataModuleCreate\r\n  Height = 150\r\n  Width = 215\r\n"
       "end\r\n",
       "TDataModule", "OnCreate", "DataModuleCreate", "OnDestroy", "OldCreateOrder=1", "  OldCreateOrder = True\r\n"},
      {"object Data: TData\r\n  OldCreateOrder = False\r\n  Height = 150\r\n  Width = 215\r\nend\r\n", "TData",
       "OldCreateOrder", "False", "OnCreate", "OldCreateOrder=1", "  OldCreateOrder = True\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    TComponent& root = OpenFormBytes(*Session, r.Text, {});
    EXPECT_EQ(root.ClassName(), r.Class);
    std::optional<TFormValue> v = ReadPropertyValue(root, r.Property);
    ASSERT_TRUE(v.has_value());
    std::string shown = v->Text;
    if (v->Type == vaTrue || v->Type == vaFalse) shown = v->Type == vaTrue ? "True" : "False";
    EXPECT_EQ(shown, r.Value);
    TObject* target = nullptr;
    const TPropertyInfo* p = nullptr;
    EXPECT_TRUE(ResolvePropertyPath(root, r.Other, target, p)) << r.Other;
    EXPECT_EQ(SaveFormBytes(root, TFormFormat::Text), r.Text);

    const std::string set = r.Set;
    const std::string property = set.substr(0, set.find('='));
    ASSERT_TRUE(ResolvePropertyPath(root, property, target, p)) << property;
    p->SetOrd(*target, std::stoi(set.substr(set.find('=') + 1)));
    const std::string saved = SaveFormBytes(root, TFormFormat::Text);
    EXPECT_NE(saved.find(r.Written), std::string::npos) << saved;
    Session->Close(&root);
  }
}
