// The form-file tools: the summary of an open, the component tree, the structural diff and
// conversion to standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/form_convert.h"
#include "platform/designer/designer_session.h"
#include "platform/system/input_file.h"
#include "platform/system/output_file.h"
#include "tests/tool/temp_folder.h"
#include "tools/trovix/commands.h"
#include "tools/trovix/form_diff.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/session_runner.h"

namespace {

// A form with a panel holding a button, a table, an unnamed label and a collector with two records.
const char* const kForm =
    "object Form1: TForm1\n"
    "  Left = 10\n  Top = 20\n  ClientWidth = 300\n  ClientHeight = 200\n  Caption = 'Main'\n"
    "  object Panel1: TPanel\n    Left = 8\n    Top = 8\n    Width = 200\n    Height = 100\n"
    "    object Button1: TButton\n      Left = 1\n      Top = 2\n      Width = 75\n      Height = 25\n"
    "      Caption = 'OK'\n    end\n"
    "  end\n"
    "  object TLabel\n    Caption = 'first'\n  end\n"
    "  object Table1: TTable\n    Left = 40\n    Top = 50\n  end\n"
    "  object Trovebar1: TTrovebar\n    Width = 300\n    Height = 28\n"
    "    NVCs = (\n      'Table1'\n      'Orders'\n      'TTable'\n      'Query1'\n      'Query1'\n      'TQuery')\n"
    "  end\n"
    "end\n";

class FormTools : public TempFolderTest {
 protected:
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = (Dir / name).string();
    WriteOutputFile(path, bytes);
    return path;
  }

  std::ostringstream Out, Err;
};

TEST_F(FormTools, TreeShowsObjectsByParentWithPlacesAndRecords) {
  TreeOptions options;
  options.FormFile = File("f.dfm", kForm);
  ASSERT_EQ(TreeCommand(options, Out, Err), ExitDone) << Err.str();
  EXPECT_EQ(Out.str(),
            "Form1: TForm1 (10,20 300x200)\n"
            "  Panel1: TPanel (8,8 200x100)\n"
            "    Button1: TButton (1,2 75x25)\n"
            "  <unnamed>: TLabel\n"
            "  Table1: TTable (40,50)\n"
            "  Trovebar1: TTrovebar (300x28), 2 records\n"
            "    = Table1: TTable 'Orders'\n"
            "    = Query1: TQuery 'Query1'\n");
  std::ostringstream json;
  options.Json = true;
  ASSERT_EQ(TreeCommand(options, json, Err), ExitDone);
  Json tree = Json::parse(json.str());
  EXPECT_EQ(tree["children"][0]["children"][0]["name"], "Button1");
  EXPECT_EQ(tree["children"][3]["records"][0], Json::parse(R"({"name":"Table1","title":"Orders","class":"TTable"})"));
  options.FormFile = (Dir / "missing.dfm").string();
  EXPECT_EQ(TreeCommand(options, Out, Err), ExitFailed);
  EXPECT_NE(Err.str().find("cannot read " + options.FormFile + ": No such file"), std::string::npos) << Err.str();
}

std::vector<std::string> Lines(const std::string& a, const std::string& b, bool exact = false) {
  FormDiffOptions options;
  options.Exact = exact;
  std::vector<std::string> lines;
  for (const FormDifference& d : DiffForms(ReadFormFile(a), ReadFormFile(b), options))
    lines.push_back(DifferenceLine(d));
  return lines;
}

std::string Edited(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(FormDiff, OneLineADifferenceInTheOrderOfTheFirstFile) {
  const std::string form = kForm;
  const std::string button =
      "    object Button1: TButton\n      Left = 1\n      Top = 2\n      Width = 75\n"
      "      Height = 25\n      Caption = 'OK'\n    end\n";
  struct Case {
    std::string B;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {form, {}},
      {Edited(form, "'OK'", "'Cancel'"), {"~ Form1.Panel1.Button1.Caption: 'OK' -> 'Cancel'"}},
      {Edited(form, "  Caption = 'Main'\n", ""), {"~ Form1.Caption: 'Main' -> (default)"}},
      {Edited(form, "    Top = 50\n", "    Top = 50\n    Tag = 3\n"), {"~ Form1.Table1.Tag: (default) -> 3"}},
      {Edited(form, button, ""), {"- Form1.Panel1.Button1"}},
      {Edited(form, "  object Table1", "  object Query1: TQuery\n  end\n  object Table1"), {"+ Form1.Query1: TQuery"}},
      // Moved to the form, and a sibling put before another.
      {Edited(Edited(form, button, ""), "  object TLabel", button.substr(2) + "  object TLabel"),
       {"> Form1.Panel1.Button1: from Form1.Panel1 to Form1"}},
      {Edited(Edited(form, "  object Table1: TTable\n    Left = 40\n    Top = 50\n  end\n", ""), "  object TLabel",
              "  object Table1: TTable\n    Left = 40\n    Top = 50\n  end\n  object TLabel"),
       {"> Form1.TLabel#1: from Form1 to Form1"}},
      // Unnamed objects by their place among unnamed siblings of their class.
      {Edited(form, "'first'", "'second'"), {"~ Form1.TLabel#1.Caption: 'first' -> 'second'"}},
      // The collector's list, record by record.
      {Edited(form, "'Orders'", "'Customers'"),
       {"~ Form1.Trovebar1.NVCs[0]: 'Table1' 'Orders' 'TTable' -> 'Table1' 'Customers' 'TTable'"}},
      {Edited(form, "      'TQuery')", "      'TQuery'\n      'Timer1'\n      'Timer1'\n      'TTimer')"),
       {"~ Form1.Trovebar1.NVCs[2]: (none) -> 'Timer1' 'Timer1' 'TTimer'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(form, c.B), c.Lines) << c.B;
}

// A name used in two frames matches in the order of the files.
TEST(FormDiff, ANameUsedTwiceMatchesInOrder) {
  const std::string a =
      "object F: TForm1\n"
      "  object Frame1: TFrame1\n    object Label1: TLabel\n      Caption = 'a'\n    end\n  end\n"
      "  object Frame2: TFrame1\n    object Label1: TLabel\n      Caption = 'b'\n    end\n  end\n"
      "end\n";
  EXPECT_EQ(Lines(a, a), std::vector<std::string>{});
  EXPECT_EQ(Lines(a, Edited(a, "'b'", "'c'")), std::vector<std::string>{"~ F.Frame2.Label1.Caption: 'b' -> 'c'"});
}

TEST(FormDiff, ValuesCompareByMeaningUnlessExact) {
  TFormObject a, b;
  a.ClassName = b.ClassName = "TForm1";
  a.Name = b.Name = "Form1";
  a.Properties = {{"Tag", TFormValue::FromInteger(5)},
                  {"Caption", TFormValue::FromString("x", vaString)},
                  {"Hint", TFormValue::FromString("h", vaString)}};
  b.Properties = {{"tag", TFormValue::FromInteger(5, vaInt32)},
                  {"Caption", TFormValue::FromString("x", vaWString)},
                  {"Hint", TFormValue::FromString("h", vaString)}};
  EXPECT_TRUE(DiffForms(a, b).empty());
  FormDiffOptions exact;
  exact.Exact = true;
  std::vector<std::string> lines;
  for (const FormDifference& d : DiffForms(a, b, exact)) lines.push_back(DifferenceLine(d));
  EXPECT_EQ(lines, (std::vector<std::string>{"~ Form1.Tag: 5 (vaInt8) -> 5 (vaInt32)",
                                             "~ Form1.Caption: 'x' (vaString) -> 'x' (vaWString)"}));
}

TEST_F(FormTools, DiffComparesEitherFormatAndTellsByItsExitCode) {
  DiffOptions options;
  options.A = File("a.dfm", kForm);
  options.B = File("b.bin", FormTextToBinary(kForm));
  EXPECT_EQ(DiffCommand(options, Out, Err), ExitDone) << Err.str();
  EXPECT_EQ(Out.str(), "");
  options.B = File("b.dfm", Edited(kForm, "'Main'", "'Other'"));
  options.Json = true;
  EXPECT_EQ(DiffCommand(options, Out, Err), ExitFailed);
  EXPECT_EQ(Json::parse(Out.str())[0],
            Json::parse(R"({"change":"changed","path":"Form1","property":"Caption","old":"'Main'","new":"'Other'"})"));
  options.B = File("bad.dfm", "object Form1: TForm1\n  Left = \n");
  EXPECT_EQ(DiffCommand(options, Out, Err), ExitUsage);
  EXPECT_NE(Err.str().find(options.B + ": "), std::string::npos) << Err.str();
}

TEST_F(FormTools, ConvertWritesTheTextToStandardOutput) {
  ConvertOptions options;
  options.In = File("a.bin", FormTextToBinary(kForm));
  options.ToText = true;
  ASSERT_EQ(ConvertCommand(options, Out, Err), ExitDone) << Err.str();
  EXPECT_EQ(Out.str().substr(0, 20), "object Form1: TForm1");
  options.In = (Dir / "missing.dfm").string();
  EXPECT_EQ(ConvertCommand(options, Out, Err), ExitFailed);
  EXPECT_EQ(Err.str(), "cannot read " + options.In + ": No such file or directory\n");  // named once
}

TEST_F(FormTools, OpenWithNothingToDoSummarisesTheForm) {
  OpenOptions options;
  // TTable is standard; the classes below are not.
  options.FormFile = File("g.dfm", Edited(kForm, "  object Table1",
                                          "  object G1: TGizmo\n  end\n  object G2: TGizmo\n  end\n"
                                          "  object W1: TWidget\n  end\n  object Table1"));
  // Without stand-ins the open fails, naming every unknown class once.
  EXPECT_EQ(OpenCommand(options, Out, Err), ExitFailed);
  EXPECT_NE(
      Err.str().find(options.FormFile + ": classes neither registered nor standard: TGizmo (G1, G2), TWidget (W1)" +
                     " (--stand-ins loads them as stand-ins)"),
      std::string::npos)
      << Err.str();
  // With them it opens, and says what it stood in for; the collector gathers the non-visual ones.
  options.StandIns = true;
  ASSERT_EQ(OpenCommand(options, Out, Err), ExitDone) << Err.str();
  EXPECT_EQ(Out.str(),
            "form Form1: TForm1\n"
            "  3 controls, 4 non-visual components, 1 collector\n"
            "  collector Trovebar1: 4 records\n"
            "    Table1: TTable \"Orders\"\n"
            "    G1: TGizmo \"G1\"\n"
            "    G2: TGizmo \"G2\"\n"
            "    W1: TWidget \"W1\"\n"
            "warning: stand-ins for TGizmo (G1, G2), TWidget (W1)\n");
  std::ostringstream json;
  options.Json = true;
  ASSERT_EQ(OpenCommand(options, json, Err), ExitDone) << Err.str();
  Json summary = Json::parse(json.str());
  EXPECT_EQ(summary["kind"], "form");
  EXPECT_EQ(summary["controls"], 3);
  EXPECT_EQ(summary["collectors"][0]["records"][1]["class"], "TGizmo");
  EXPECT_EQ(summary["warnings"][0], "stand-ins for TGizmo (G1, G2), TWidget (W1)");
}

TEST_F(FormTools, AFileBrokenAfterAnUnknownClassFailsAsBrokenNamingTheFile) {
  OpenOptions options;
  options.FormFile = File("g.dfm", "object Form1: TForm1\n  object G1: TGizmo\n  end\n  Tag = (\nend\n");
  for (bool standIns : {false, true}) {
    options.StandIns = standIns;
    Err.str("");
    EXPECT_EQ(OpenCommand(options, Out, Err), ExitFailed);
    EXPECT_EQ(Err.str().rfind(options.FormFile + ": Invalid text form: ", 0), 0u) << Err.str();
  }
}

TEST_F(FormTools, AFormFileCutShortOrResizedWhileItIsOpenedFailsTheOpenWithNothingKept) {
  std::string form = "object Form1: TForm1\n";
  for (int i = 1; i <= 400; ++i)
    form += "  object Button" + std::to_string(i) + ": TButton\n    Left = " + std::to_string(i) + "\n  end\n";
  form += "end\n";
  const struct {
    std::size_t NewSize;
    const char* Reason;
  } cases[] = {
      {5000, "the file was cut short while it was read"},  // the reading meets the cut
      {form.size() + 7, "the file changed its size while it was read"},
  };
  for (const auto& c : cases) {
    const std::string path = File("f.dfm", form);
    InputBytes input(path);
    std::filesystem::resize_file(path, c.NewSize);
    std::ostringstream transcript, errors;
    SessionRunner runner(transcript, errors, RunnerOptions{});
    EXPECT_EQ(runner.OpenData(input.View(), path, false, false, nullptr, &input), ExitFailed);
    EXPECT_EQ(errors.str(), "cannot read " + path + ": " + c.Reason + "\n");
    EXPECT_EQ(runner.CurrentRoot(), nullptr);
    EXPECT_TRUE(runner.Session().Roots().empty());
  }
}

TEST_F(FormTools, TheSummaryAsJsonIsOneLineWithEveryCollectorAndRecord) {
  const struct {
    const char* Form;
    const char* Json;
  } cases[] = {
      {"object DataModule1: TDataModule1\n  object Timer1: TTimer\n  end\nend\n",
       R"({"name":"DataModule1","class":"TDataModule1","kind":"data module","controls":0,"nonVisual":1,)"
       R"("collectors":[],"warnings":[]})"},
      {"object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n  object Bar1: TTrovebar\n  end\n  object "
       "Bar2: TTrovebar\n  end\n"
       "  object Timer1: TTimer\n  end\n  object Table1: TTable\n  end\nend\n",
       R"({"name":"Form1","class":"TForm1","kind":"form","controls":0,"nonVisual":2,"collectors":[)"
       R"({"name":"Bar1","records":[{"name":"Timer1","title":"Timer1","class":"TTimer"},)"
       R"({"name":"Table1","title":"Table1","class":"TTable"}]},{"name":"Bar2","records":[]}],"warnings":[]})"},
  };
  for (const auto& c : cases) {
    OpenOptions options;
    options.FormFile = File("summary.dfm", c.Form);
    options.Json = true;
    std::ostringstream out;
    ASSERT_EQ(OpenCommand(options, out, Err), ExitDone) << c.Form << Err.str();
    EXPECT_EQ(out.str(), std::string(c.Json) + "\n") << c.Form;
  }
}

TEST_F(FormTools, AnInheritedFormOpensOnItsAncestorAndSavesItsDifferences) {
  std::filesystem::create_directories(Dir / "base");
  const std::string base =
      File("base/main.dfm",
           "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n  Caption = 'Main'\n"
           "  object Panel1: TPanel\n    Left = 8\n    Top = 8\n    Width = 200\n    Height = 100\n"
           "    object Button1: TButton\n      Caption = 'OK'\n    end\n  end\nend\n");
  const char* const child =
      "inherited Form2: TForm2\r\n  Caption = 'Child'\r\n  inherited Panel1: TPanel\r\n    inherited Button1: "
      "TButton\r\n"
      "      Caption = 'Go'\r\n    end\r\n  end\r\nend\r\n";
  OpenOptions options;
  options.FormFile = File("child.dfm", child);
  // Without its ancestor the open fails, and says how to name it.
  EXPECT_EQ(OpenCommand(options, Out, Err), ExitFailed);
  EXPECT_NE(Err.str().find("--ancestor TForm2=FILE"), std::string::npos) << Err.str();
  options.Ancestors = {"TForm2"};
  EXPECT_EQ(OpenCommand(options, Out, Err), ExitUsage);
  // Named, it opens on top of it; saved, it is what it was.
  options.Ancestors = {"TForm2=" + base};
  options.SaveFile = (Dir / "saved.dfm").string();
  ASSERT_EQ(OpenCommand(options, Out, Err), ExitDone) << Err.str();
  EXPECT_EQ(ReadInputFile(options.SaveFile), child);

  // A script finds it through the folders it names, and sees what is inherited.
  File("child.pas", "unit child; interface type TForm2 = class(TForm1) end; implementation end.");
  const std::string script = File("s.trs",
                                  "search-path base\nopen child.dfm\nexpect ancestors = [\"TForm1\"]\n"
                                  "expect components.1.inherited = true\nexpect components.1.name = \"Button1\"\n");
  std::istringstream in;
  RunOptions run;
  run.Scripts = {script};
  EXPECT_EQ(RunCommand(run, in, Out, Err), ExitDone) << Err.str() << Out.str();
}

}  // namespace
