// Session scripts run through the tool's library: the shipped examples, the state JSON and the
// paths into it, and scripts that must end with a clear message and exit code.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/input_file.h"
#include "platform/system/output_file.h"
#include "tests/system/file_size_limit.h"
#include "tests/tool/temp_folder.h"
#include "tools/trovix/commands.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/session_runner.h"

namespace {

namespace fs = std::filesystem;

class ToolTest : public TempFolderTest {
 protected:
  // Runs the script in a fresh runner; the transcript and errors are kept.
  int Run(const std::string& script, const std::string& name = "test.trs") {
    Transcript.str({});
    Errors.str({});
    RunnerOptions options;
    options.WorkDirectory = Dir.string();
    SessionRunner runner(Transcript, Errors, options);
    std::istringstream in(script);
    return runner.Run(in, name);
  }
  std::vector<std::string> TranscriptLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Transcript.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Whether an event has every field of the given JSON object, with the same values.
  bool HasEvent(const std::string& fields) const {
    Json wanted = Json::parse(fields);
    for (const std::string& line : TranscriptLines()) {
      Json event = Json::parse(line);
      bool all = true;
      for (const auto& [key, value] : wanted.items()) all = all && event.contains(key) && event[key] == value;
      if (all) return true;
    }
    return false;
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const std::string& line : TranscriptLines()) names.push_back(Json::parse(line)["event"]);
    return names;
  }

  std::ostringstream Transcript;
  std::ostringstream Errors;
};

std::string Example(const std::string& name) {
  return ReadInputFile(std::string(TROVIX_SOURCE_DIR) + "/examples/" + name);
}

// Each shipped example checks itself with expect lines. Run as a user runs it, from another
// folder and told where to write, it passes them all and writes nothing anywhere else; the
// transcript shows the events that make the example's point.
TEST_F(ToolTest, ShippedExamplesPassTheirExpectations) {
  struct Case {
    const char* Script;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"collecting.trs", {}},
      {"auto_hide.trs", {}},
      {"menu_commands.trs",
       {R"({"event":"verb","component":"Table1","verb":"Fields Editor..."})",
        R"({"event":"input","caption":"Title of Table1","prompt":"Title","value":"Table1","answer":"Orders"})",
        R"({"event":"input","caption":"Title of Query1","prompt":"Title","value":"Query1","answer":null})",
        R"({"event":"message","text":"Title: Timer1\rName:  Timer1\rClass: TTimer\rInherited Class: TComponent"})"}},
      {"tabs.trs", {}},
      {"save_reopen.trs", {}},
      {"catalog.trs",
       {R"({"event":"stand-ins","line":7,"classes":[{"class":"TPriceChart","objects":["chtPrices"]}]})"}},
  };
  const fs::path examples = fs::path(TROVIX_SOURCE_DIR) / "examples";
  auto files = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> shipped = files(examples);
  for (const Case& c : cases) {
    RunOptions options;
    options.Scripts = {(examples / c.Script).string()};
    options.OutDirectory = (Dir / "out").string();
    std::istringstream in;
    Transcript.str({});
    Errors.str({});
    EXPECT_EQ(RunCommand(options, in, Transcript, Errors), ExitDone) << c.Script << "\n" << Errors.str();
    EXPECT_EQ(Errors.str(), "") << c.Script;
    for (const std::string& line : c.Lines) EXPECT_TRUE(HasEvent(line)) << c.Script << " lacks " << line;
  }
  EXPECT_EQ(files(examples), shipped);
  EXPECT_TRUE(fs::exists(Dir / "out" / "orders-saved.bin"));
  EXPECT_TRUE(fs::exists(Dir / "out" / "catalog_main.png"));
}

TEST_F(ToolTest, PopupEventListsItemsWithTagsAndSubItems) {
  ASSERT_EQ(Run("form TForm1 Form1\nadd TTimer\nadd TTrovebar\nadd TTrovebar\nwait 10\n"
                "press Trovebar1/Timer1 right 3 4\n"),
            ExitDone)
      << Errors.str();
  ASSERT_FALSE(TranscriptLines().empty());
  Json popup = Json::parse(TranscriptLines().back());
  EXPECT_EQ(popup["event"], "popup");
  EXPECT_EQ(popup["items"][0]["caption"], "About \"Timer1\"");
  EXPECT_EQ(popup["items"][0]["tag"], -1);
  EXPECT_EQ(popup["items"][1]["caption"], "Move To");
  EXPECT_EQ(popup["items"][1]["items"][0]["caption"], "Trovebar2");
  EXPECT_EQ(popup["items"][1]["items"][0]["enabled"], true);
}

// Every event says which script and line caused it and at what virtual time; a script starts with
// an event of its own.
TEST_F(ToolTest, EventsCarryTheirScriptLineAndTime) {
  ASSERT_EQ(Run("form TForm1 F\nadd TTimer\nadd TTrovebar\nwait 10\npress Trovebar1/Timer1 right\n"
                "wait 100\nstate Timer1\n",
                "t.trs"),
            ExitDone)
      << Errors.str();
  std::vector<std::string> lines = TranscriptLines();
  ASSERT_EQ(lines.size(), 3u) << Transcript.str();
  EXPECT_EQ(lines[0], R"({"event":"script","script":"t.trs","line":0,"time":0})");
  Json popup = Json::parse(lines[1]), state = Json::parse(lines[2]);
  EXPECT_EQ(popup["event"], "popup");
  EXPECT_EQ(popup["line"], 5);
  EXPECT_EQ(state["event"], "state");
  EXPECT_EQ(state["script"], "t.trs");
  EXPECT_EQ(state["line"], 7);
  EXPECT_EQ(state["time"].get<int>(), popup["time"].get<int>() + 100);
  EXPECT_EQ(state["state"]["name"], "Timer1");
}

TEST_F(ToolTest, StateShowsComponentsIconsAndSelection) {
  ASSERT_EQ(
      Run("form TForm1 Form1 320x200\nadd TTable Orders at 40 50\nadd TButton Ok at 10 20\nselect Form1 Ok\nstate\n"),
      ExitDone)
      << Errors.str();
  Json state = Json::parse(TranscriptLines().back())["state"];
  EXPECT_EQ(state["clientWidth"], 320);
  EXPECT_EQ(state["width"], 328);
  EXPECT_EQ(state["selection"], Json::parse(R"(["Form1","Ok"])"));
  EXPECT_EQ(state["components"][0], Json::parse(R"({"name":"Orders","class":"TTable","designInfo":[40,50]})"));
  EXPECT_EQ(state["components"][1]["bounds"][0], 10);
  EXPECT_EQ(state["icons"][0], Json::parse(R"({"component":"Orders","left":40,"top":50})"));
  EXPECT_EQ(state["collectors"], Json::array());
}

TEST_F(ToolTest, PlaceMovesAnIconAsDraggingItDoes) {
  ASSERT_EQ(Run("form TForm1 Form1 320x200\nadd TTable Orders at 40 50\nplace Orders 120 90\nstate\n"), ExitDone)
      << Errors.str();
  Json state = Json::parse(TranscriptLines().back())["state"];
  EXPECT_EQ(state["components"][0]["designInfo"], Json::parse("[120,90]"));
  EXPECT_EQ(state["icons"][0], Json::parse(R"({"component":"Orders","left":120,"top":90})"));
  EXPECT_EQ(state["modified"], 2) << "the drop and the move";
  for (const char* line : {"add TButton Ok\nplace Ok 1 1", "place Missing 1 1", "add TTable\nplace Table1 x 1"})
    EXPECT_EQ(Run(std::string("form TForm1 F\n") + line + "\n"), ExitUsage) << line;
}

// A data module is drawn as its designer shows it: its icons on a plain surface.
TEST_F(ToolTest, DataModuleRendersItsIcons) {
  ASSERT_EQ(Run("datamodule TDataModule1 D\nadd TTable at 40 50\nrender d.png\n"), ExitDone) << Errors.str();
  EXPECT_TRUE(fs::exists(Dir / "d.png"));
}

// A frame opens as a frame: its state says so, and its picture is its client area alone, of its size.
TEST_F(ToolTest, FrameOpensAndRendersAsAFrame) {
  WriteOutputFile(
      (Dir / "pane.dfm").string(),
      "object Pane: TPane\n  Width = 300\n  Height = 200\n  TabOrder = 0\n"
      "  object Button1: TButton\n    Left = 8\n    Top = 8\n    Width = 75\n    Height = 25\n  end\nend\n");
  ASSERT_EQ(Run("open pane.dfm\n"
                "expect kind = \"frame\"\n"
                "expect picture.frame = true\n"
                "expect picture.clientOrigin = [0, 0]\n"
                "expect clientWidth = 300\n"
                "render p.png\n"
                "datamodule TDataModule1 D\n"
                "expect kind = \"data module\"\n"
                "form TForm1 F\n"
                "expect kind = \"form\"\n"),
            ExitDone)
      << Errors.str();
  const std::string png = ReadInputFile((Dir / "p.png").string());
  ASSERT_GT(png.size(), 24u);
  auto at = [&](std::size_t i) {
    return (std::uint32_t(std::uint8_t(png[i])) << 24) | (std::uint32_t(std::uint8_t(png[i + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[i + 2])) << 8) | std::uint32_t(std::uint8_t(png[i + 3]));
  };
  EXPECT_EQ(at(16), 300u);
  EXPECT_EQ(at(20), 200u);
}

// The state shows what the picture lays out beyond the controls' own bounds.
TEST_F(ToolTest, StateShowsThePicturesLayout) {
  WriteOutputFile((Dir / "pages.dfm").string(),
                  "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n  Menu = Menu1\n"
                  "  object Pages: TPageControl\n    Width = 200\n    Height = 100\n"
                  "    object Sheet1: TTabSheet\n    end\n  end\n  object Menu1: TMainMenu\n  end\nend\n");
  ASSERT_EQ(Run("open pages.dfm\n"
                "expect picture.clientOrigin = [4, 43]\n"
                "expect picture.menuBarHeight = 20\n"
                "expect picture.sized.Sheet1 = {\"name\": \"Sheet1\", \"bounds\": [4, 24, 192, 72], \"shown\": true}\n"
                "expect components.Sheet1.bounds = [4, 24, 192, 72]\n"),
            ExitDone)
      << Errors.str();
}

TEST(StatePath, FindsKeysPositionsAndNames) {
  Json state = Json::parse(R"({"name":"F","components":[{"name":"Table1","designInfo":[1,2]}],
      "collectors":[{"name":"Trovebar1","NVCs":[{"Name":"Table1","Title":"T"}]}]})");
  const std::pair<const char*, const char*> found[] = {
      {"name", R"("F")"},
      {"components.0.designInfo.1", "2"},
      {"components.Table1.designInfo", "[1,2]"},
      {"components.table1.designInfo.0", "1"},  // names as the form looks them up
      {"collectors.Trovebar1.NVCs.0.Title", R"("T")"},
      {"collectors.Trovebar1.NVCs.Table1.Title", R"("T")"},
  };
  for (auto [path, json] : found) {
    auto value = ValueAtPath(state, path);
    ASSERT_TRUE(value) << path;
    EXPECT_EQ(*value, Json::parse(json)) << path;
  }
  for (const char* missing : {"nothing", "components.5", "components.Query1", "name.x", "", "components..0"})
    EXPECT_FALSE(ValueAtPath(state, missing)) << missing;
}

TEST_F(ToolTest, ExpectComparesAsJsonValuesCompare) {
  const std::pair<const char*, int> cases[] = {
      {"expect clientWidth = 640", ExitDone},
      {"expect clientWidth = 640.0", ExitDone},
      {"expect designing = true", ExitDone},
      {"expect designing = 1", ExitFailed},
      {"expect name = \"Form1\"   # a comment", ExitDone},
      {"expect selection = [\"Form1\"]", ExitDone},
      {"expect nothing.here = 1", ExitFailed},
  };
  for (auto [line, code] : cases)
    EXPECT_EQ(Run(std::string("form TForm1 Form1\n") + line + "\n"), code) << line << "\n" << Errors.str();
}

TEST_F(ToolTest, FailedExpectationNamesLineAndBothValuesAndTheRunGoesOn) {
  EXPECT_EQ(Run("form TForm1 Form1\nexpect clientHeight = 1\nexpect clientHeight = 2\nstate\n", "x.trs"), ExitFailed);
  EXPECT_EQ(Errors.str(),
            "x.trs:2:8: expect clientHeight: expected 1, got 480\n"
            "x.trs:3:8: expect clientHeight: expected 2, got 480\n");
  // Each failure is an event too, and the state after them was still printed.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"script", "expect", "expect", "state"}));
  EXPECT_TRUE(HasEvent(R"({"event":"expect","line":2,"path":"clientHeight","expected":1,"actual":480})"));
}

// Every bad script ends with its file, line and what was expected, never with a crash.
TEST_F(ToolTest, BadScriptsEndWithAClearMessage) {
  struct Case {
    std::string Script;
    int Code;
    std::string Message;
  };
  const Case cases[] = {
      {"frobnicate", ExitUsage, "s.trs:1:1: unknown command \"frobnicate\""},
      {"form TForm1 F\n  ad TTable", ExitUsage, "s.trs:2:3: unknown command \"ad\"; did you mean \"add\"?"},
      {"add TTable", ExitUsage, "s.trs:1:1: no form is open"},
      {"form TForm1 F\nadd TNoSuchThing", ExitUsage, "s.trs:2:5: no class \"TNoSuchThing\" on the palette"},
      {"form TForm1 F\nwait soon", ExitUsage, "s.trs:2:6: expected milliseconds (an integer), got \"soon\""},
      {"form TForm1 F\nwait -5", ExitUsage, "s.trs:2:6: expected milliseconds of 0 or more"},
      {"form TForm1 F\nframe 0", ExitUsage, "s.trs:2:7: a repaint takes at least 1 ms"},
      {"form TForm1 F 10by10", ExitUsage, "s.trs:1:15: expected a size WxH"},
      {"form TForm1 F\nmenu About", ExitUsage, "s.trs:2:1: no popup menu is open"},
      {"form TForm1 F\nmove Nobody 1 1", ExitUsage, "s.trs:2:6: the form has no component \"Nobody\""},
      {"form TForm1 F\nadd TTable\npress Table1", ExitUsage, "s.trs:3:7: \"Table1\" is not a control"},
      {"form TForm1 F\nadd TTable\npick Table1 x", ExitUsage, "s.trs:3:6: \"Table1\" is not a collector"},
      {"form TForm1 F\nadd TTrovebar\npress Trovebar1/Nope", ExitUsage,
       "s.trs:3:7: Trovebar1 has no button for \"Nope\""},
      {"form TForm1 F\nadd TTrovebar\npick Trovebar1 Other", ExitUsage, "s.trs:3:16: Trovebar1 has no tab \"Other\""},
      {"form TForm1 F\nadd TTrovebar\nset Trovebar1.AutoHide maybe", ExitUsage, "expected True or False"},
      {"form TForm1 F\nadd TTrovebar\nset Trovebar1.AttachSide asBottom", ExitUsage, "expected an identifier"},
      {"form TForm1 F\nadd TTrovebar\nset Trovebar1.Nope 1", ExitUsage, "has no published property \"Nope\""},
      {"form TForm1 F\nadd TTrovebar\nset Trovebar1.ButtonWidth clRed", ExitUsage,
       "expected an integer from -2147483648 to 2147483647 for Trovebar1.ButtonWidth, got \"clRed\""},
      {"form TForm1 F\nadd TTrovebar\nset Trovebar1.Font.Color clMauve", ExitUsage,
       "2147483647 or a TColor identifier for Trovebar1.Font.Color, got \"clMauve\""},
      {"form TForm1 F\nexpect a b", ExitUsage, "s.trs:2:10: expected: expect PATH = JSON"},
      {"form TForm1 F\nexpect a = {oops", ExitUsage, "s.trs:2:12: expected a JSON value after ="},
      {"form TForm1 F\nsave x.dfm sideways", ExitUsage, "s.trs:2:12: expected text or binary"},
      {"form TForm1 F\nanswer maybe", ExitUsage, "s.trs:2:1: expected: answer input TEXT|cancel"},
      {"form TForm1 F\nstate A B", ExitUsage, "s.trs:2:1: expected: state [NAME]"},
      {"idle\n\"form\" TForm1 F", ExitUsage, "s.trs:2:1: expected a command"},
      {"menu \"unclosed", ExitUsage, "s.trs:1:6: a quoted word has no closing quote"},
      {"open missing.dfm", ExitFailed, "s.trs:1:6: cannot read"},
      {"form TForm1 F 32760x10\nrender big.png", ExitFailed,
       "s.trs:2:8: a picture of 32768x37 pixels is too large: at most 32767 pixels a side"},
      {"form TForm1 F\nresize 32767 32767\nrender big.png", ExitFailed, "s.trs:3:8: a picture of"},
      {"form TForm1 F\nexpect name = " + std::string(100000, '[') + std::string(100000, ']'), ExitUsage,
       "s.trs:2:15: the JSON value nests deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Script, "s.trs"), c.Code) << c.Script << "\n" << Errors.str();
    EXPECT_NE(Errors.str().find(c.Message), std::string::npos) << c.Script << "\ngot: " << Errors.str();
  }
}

// A NUL byte would end a file's name where the system reads it, so that a script naming "a\0b.dfm"
// would write or read the file "a".
TEST_F(ToolTest, AFileNameHoldingANulByteIsAScriptError) {
  using namespace std::string_literals;
  const std::string a = (Dir / "a").string(), form = Example("orders.dfm");
  WriteOutputFile(a, form);
  for (const std::string& line : {"save a\0b.dfm"s, "save \"a\0b.dfm\" binary"s, "render a\0b.png"s, "open a\0b.dfm"s,
                                  "search-path a\0b"s, "ancestor TForm2=a\0b.dfm"s}) {
    EXPECT_EQ(Run("form TForm1 F\n" + line + "\nsave a\n"), ExitUsage) << line;
    EXPECT_NE(Errors.str().find("test.trs:2:"), std::string::npos) << line << ": " << Errors.str();
    EXPECT_NE(Errors.str().find(": a file name cannot hold a NUL byte"), std::string::npos)
        << line << ": " << Errors.str();
    EXPECT_EQ(ReadInputFile(a), form) << line;
  }
}

// Values are read as the property system reads those of a form file; what it refuses is a script
// error naming the value's column and what the property takes.
TEST_F(ToolTest, SetReadsValuesThroughTheProperty) {
  struct Case {
    std::string Line;
    std::string Expect;  // an expectation that holds after it, or the message of the refusal
  };
  const Case cases[] = {
      {"set Trovebar1.AutoHide false", "expect collectors.Trovebar1.AutoHide = false"},
      {"set Trovebar1.AttachSide asLeft", "expect collectors.Trovebar1.AttachSide = \"asLeft\""},
      {"set Trovebar1.Font.Style [fsBold,fsItalic]",
       "expect collectors.Trovebar1.Font.Style = [\"fsBold\",\"fsItalic\"]"},
      {"set Trovebar1.Font.Style []", "expect collectors.Trovebar1.Font.Style = []"},
      {"set Trovebar1.Font.Color clRed", "expect collectors.Trovebar1.Font.Color = \"clRed\""},
      {"set Trovebar1.Font.Name \"Courier New\"", "expect collectors.Trovebar1.Font.Name = \"Courier New\""},
      {"set Trovebar1.ButtonWidth 90", "expect collectors.Trovebar1.ButtonWidth = 90"},
      {"set Trovebar1.AttachSide asBottom",
       "s.trs:3:26: expected an identifier of Trovebar1.AttachSide (asLeft, asTop, asNone), got \"asBottom\""},
      {"set Trovebar1.AttachSide \"asLeft\"", "s.trs:3:26: expected an identifier of Trovebar1.AttachSide"},
      {"set Trovebar1.Font.Style [fsBold,fsNope]", "s.trs:3:26: expected a set of Trovebar1.Font.Style ([fsBold,"},
      {"set Trovebar1.Font.Color notacolour",
       "s.trs:3:26: expected an integer from -2147483648 to 2147483647 or a TColor identifier for "
       "Trovebar1.Font.Color"},
      {"set Trovebar1.ButtonWidth \"90\"", "s.trs:3:27: expected an integer from"},
      // An Integer is 32 bits: a wider value is refused, never cut to its low bits.
      {"set Trovebar1.Tag -2147483648", "expect collectors.Trovebar1.Tag = -2147483648"},
      {"set Trovebar1.ButtonWidth 9999999999", "s.trs:3:27: expected an integer from -2147483648 to 2147483647"},
      {"set Trovebar1.Width 9223372036854775807", "s.trs:3:21: expected an integer from"},
      {"set Trovebar1.Height 99999999999999999999", "s.trs:3:22: expected an integer from"},
  };
  for (const Case& c : cases) {
    bool refused = c.Expect.rfind("expect ", 0) != 0;
    EXPECT_EQ(Run("form TForm1 F\nadd TTrovebar\n" + c.Line + "\n" + (refused ? "" : c.Expect + "\n"), "s.trs"),
              refused ? ExitUsage : ExitDone)
        << c.Line << "\n"
        << Errors.str();
    if (refused) {
      EXPECT_NE(Errors.str().find(c.Expect), std::string::npos) << c.Line << "\ngot: " << Errors.str();
    }
  }
}

// Standard controls take what users set, and `state NAME` shows it as the IDE names it.
TEST_F(ToolTest, SetAndStateOfStandardControlsGoThroughTheirPublishedProperties) {
  struct Case {
    std::string Line;
    std::string Property;  // of the state of the component the line names
    Json Expected;         // or, a refused line, the message in Refusal
    std::string Refusal = {};
  };
  const Case cases[] = {
      {"set Button1.Caption \"Hi\"", "Caption", "Hi"},
      {"set Button1.Font.Color clRed", "Font", Json{{"Color", "clRed"}}},
      {"set Button1.Font.Charset 204", "Font", Json{{"Charset", "RUSSIAN_CHARSET"}}},
      {"set Button1.Cursor crHandPoint", "Cursor", "crHandPoint"},
      {"set Button1.Anchors [akLeft,akBottom]", "Anchors", Json::array({"akLeft", "akBottom"})},
      {"set Button1.OnClick Button1Click", "OnClick", "Button1Click"},
      {"set StatusBar1.Align alTop", "Align", "alTop"},
      {"set Button1.Align alSideways", "", nullptr,
       "expected an identifier of Button1.Align (alNone, alTop, alBottom,"},
      {"set Button1.TabOrder clRed", "", nullptr, "2147483647 for Button1.TabOrder, got \"clRed\""},
  };
  for (const Case& c : cases) {
    const std::string name = c.Line.substr(4, c.Line.find('.') - 4);
    const bool refused = !c.Refusal.empty();
    EXPECT_EQ(Run("form TForm1 F\nadd TButton\nadd TStatusBar\n" + c.Line + "\nstate " + name + "\n", "s.trs"),
              refused ? ExitUsage : ExitDone)
        << c.Line << "\n"
        << Errors.str();
    if (refused) {
      EXPECT_NE(Errors.str().find(c.Refusal), std::string::npos) << c.Line << "\ngot: " << Errors.str();
      continue;
    }
    std::vector<std::string> lines = TranscriptLines();
    ASSERT_FALSE(lines.empty()) << c.Line;
    Json actual = Json::parse(lines.back())["state"]["properties"][c.Property];
    if (c.Expected.is_object()) {
      for (const auto& [key, value] : c.Expected.items()) EXPECT_EQ(actual[key], value) << c.Line;
    } else {
      EXPECT_EQ(actual, c.Expected) << c.Line;
    }
  }
  // A status bar is dropped bottom-aligned.
  EXPECT_EQ(Run("form TForm1 F\nadd TStatusBar\nstate StatusBar1\n"), ExitDone) << Errors.str();
  EXPECT_EQ(Json::parse(TranscriptLines().back())["state"]["properties"]["Align"], "alBottom");
}

// What stops a script is a script error or a form file that fails, whatever failed before it.
TEST_F(ToolTest, AFailedFormFileStopsTheScriptAfterAFailedExpectation) {
  EXPECT_EQ(Run("form TForm1 F\nexpect name = \"G\"\nopen missing.dfm\nstate\n"), ExitFailed);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"script", "expect"}));
  EXPECT_EQ(Run("form TForm1 F\nexpect name = \"G\"\nexpect name = \"H\"\nstate\n"), ExitFailed);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"script", "expect", "expect", "state"}));
}

TEST_F(ToolTest, ScriptErrorEndsTheRunButAnExceptionOfThePlatformDoesNot) {
  // A name the platform refuses is its error box, as for the user; the script goes on.
  EXPECT_EQ(Run("form TForm1 F\nadd TTable\nrename Table1 \"not valid\"\nstate\nbogus\nstate\n"), ExitUsage);
  std::vector<std::string> lines = TranscriptLines();
  ASSERT_EQ(EventNames(), (std::vector<std::string>{"script", "exception", "state"}));
  Json error = Json::parse(lines[1]);
  EXPECT_EQ(error["event"], "exception");
  EXPECT_EQ(error["class"], "EComponentError");
}

// A script runs as it is read: the commands before a line that does not parse have run, and
// nothing after it does.
TEST_F(ToolTest, ALineThatDoesNotParseStopsTheScriptThere) {
  EXPECT_EQ(Run("form TForm1 F\nsave before.dfm\nmenu \"unclosed\nsave after.dfm\n", "s.trs"), ExitUsage);
  EXPECT_EQ(Errors.str(), "s.trs:3:6: a quoted word has no closing quote\n");
  EXPECT_TRUE(fs::exists(Dir / "before.dfm"));
  EXPECT_FALSE(fs::exists(Dir / "after.dfm"));
}

// A name is made only as the identifier rule allows, at most 255 bytes, so that what is made can be
// saved: a longer one is refused where it is given, as the platform refuses a bad name.
TEST_F(ToolTest, NamesFollowTheIdentifierRuleWhereverTheyAreMade) {
  const std::string longest(255, 'B'), tooLong(256, 'A');
  ASSERT_EQ(Run("form TForm1 F\nadd TTable " + longest + "\nadd TTable " + tooLong + "\nrename " + longest + " " +
                tooLong + "\nform T" + tooLong + " G\nform TForm2 " + tooLong + "\nsave n.dfm\nopen n.dfm\n" +
                "expect components.0.name = \"" + longest + "\"\n"),
            ExitDone)
      << Errors.str();
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"script", "exception", "exception", "exception", "exception"}));
}

// Extreme sizes and positions come out as ordinary integers: geometry saturates to the 32-bit range
// (the sanitizer build of the test command sees any overflow on the way).
TEST_F(ToolTest, ExtremeGeometryComesOutAsOrdinaryIntegers) {
  const std::pair<std::string, std::string> cases[] = {
      {"resize 2147483647 2147483647", "expect width = 2147483647"},
      {"resize -2147483648 -2147483648\nadd TTrovebar\nwait 500", ""},
      {"add TTrovebar\nset Trovebar1.ButtonHeight 2147483647\nwait 500", ""},
      {"add TTrovebar\nset Trovebar1.HiddenBarWidth 2147483647\nwait 500", ""},
      {"add TTrovebar\nadd TTable\nset Trovebar1.ButtonWidth -2147483648\nwait 500", ""},
      {"add TTrovebar\nset Trovebar1.Font.Height -2147483648\nwait 500", ""},
      {"move F 2147483647 2147483647", ""},
      {"cursor 2147483647 2147483647\nadd TTrovebar\nwait 500", ""},
      {"cursor -2147483648 -2147483648\nadd TTrovebar\nwait 500\nmove Trovebar1 -2147483648 -2147483648\nwait 500", ""},
  };
  for (const auto& [script, expect] : cases)
    EXPECT_EQ(Run("form TForm1 F\n" + script + "\n" + expect + "\nstate\n"), ExitDone) << script << "\n"
                                                                                       << Errors.str();
}

// A form file may give any Integer for a place or a size: the layout, the poll and the picture
// work with what it gives without a signed overflow (the sanitizer build sees any) and in the time
// a picture's pixels take, and the save keeps the values as they were.
TEST_F(ToolTest, ExtremeGeometryOfAFormFileIsLaidOutDrawnAndSaved) {
  const std::string most = "2147483647", least = "-2147483648";
  const std::vector<std::string> classes = {"TButton",  "TSpeedButton", "TLabel", "TComboBox",  "TPaintBox",
                                            "TImage",   "TDBNavigator", "TShape", "TTrackBar",  "TScrollBox",
                                            "TListBox", "TStatusBar",   "TMemo",  "TStringGrid"};
  const std::string places[][4] = {
      {most, most, most, most}, {least, least, most, most}, {"0", "0", most, most}, {"10", "10", least, least}};
  for (const auto& place : places) {
    const std::string &left = place[0], &top = place[1], &width = place[2], &height = place[3];
    auto bounds = [&](const std::string& indent) {
      return indent + "Left = " + left + "\n" + indent + "Top = " + top + "\n" + indent + "Width = " + width + "\n" +
             indent + "Height = " + height + "\n";
    };
    std::string form =
        "object Form1: TForm1\n  Left = " + left + "\n  Top = " + top + "\n  ClientWidth = 200\n  ClientHeight = 150\n";
    for (std::size_t i = 0; i < classes.size(); ++i)
      form += "  object C" + std::to_string(i) + ": " + classes[i] + "\n" + bounds("    ") + "  end\n";
    form += "  object P: TPanel\n" + bounds("    ") + "    BorderWidth = " + most + "\n    object A: TButton\n" +
            bounds("      ") + "      Align = alClient\n    end\n  end\n";
    form += "  object PC: TPageControl\n" + bounds("    ") + "    ActivePage = S\n    object S: TTabSheet\n" +
            "      object B: TButton\n" + bounds("        ") + "      end\n    end\n  end\n";
    form += "  object Trovebar1: TTrovebar\n    ButtonWidth = " + most + "\n    ButtonHeight = " + most +
            "\n    AttachSide = asLeft\n  end\nend\n";
    WriteOutputFile((Dir / "extreme.dfm").string(), form);
    EXPECT_EQ(Run("open extreme.dfm stand-ins\nwait 500\ncursor 0 0\nwait 500\nrender x.png\nsave saved.dfm\n"),
              ExitDone)
        << left << " " << width << "\n"
        << Errors.str();
    const std::string saved = ReadInputFile((Dir / "saved.dfm").string());
    EXPECT_NE(saved.find("  object C0: TButton\r\n    Left = " + left + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("    Width = " + width + "\r\n"), std::string::npos) << saved;
  }
}

TEST_F(ToolTest, BadFormFilesFailWithTheFileNamed) {
  struct Case {
    std::string Name;
    std::string Bytes;
    std::string Message;  // a part of the message beyond the file's name
  };
  const Case files[] = {
      {"garbage.dfm", "this is not a form file at all", ""},
      {"truncated.dfm", "object Form1: TForm1\n  Left = \n", ""},
      {"binary.dfm",
       std::string("TPF0\x06TForm1\x05"
                   "Form1\x04Left\x02",
                   22),
       ""},
      {"empty.dfm", "", ""},
      // An Integer is 32 bits: a wider value is refused with its place, never cut to its low bits.
      {"wide.dfm",
       "object Form1: TForm1\n  ClientWidth = 300\n  object Trovebar1: TTrovebar\n    ButtonWidth = 4294967426\n  "
       "end\nend\n",
       "Form1.Trovebar1.ButtonWidth: 4294967426 is outside the range of Integer"},
      {"widest.dfm", "object Form1: TForm1\n  ClientWidth = 300\n  Width = 9223372036854775807\nend\n",
       "Form1.Width: 9223372036854775807 is outside the range of Integer"},
      // A stray "end" closes the root early: what follows is reported, never dropped.
      {"stray-end.dfm",
       "object Form1: TForm1\n  ClientWidth = 300\n  object B1: TButton\n  end\n  end\n  object B2: TButton\n"
       "  end\nend\n",
       "expected the end of the text after the root object's 'end' at line 6, column 3"},
  };
  for (const Case& c : files) {
    WriteOutputFile((Dir / c.Name).string(), c.Bytes);
    EXPECT_EQ(Run("open " + c.Name + "\nstate\n", "s.trs"), ExitFailed) << c.Name;
    EXPECT_NE(Errors.str().find("s.trs:1:6: " + c.Name + ": "), std::string::npos) << c.Name << ": " << Errors.str();
    EXPECT_NE(Errors.str().find(c.Message), std::string::npos) << c.Name << ": " << Errors.str();
    EXPECT_EQ(EventNames(), std::vector<std::string>{"script"}) << c.Name;  // the run stopped at the open
  }
}

// A class that is neither registered nor standard fails the open, naming it; stand-ins load it.
TEST_F(ToolTest, UnknownClassFailsTheOpenUnlessStandInsAreAsked) {
  WriteOutputFile((Dir / "gizmo.dfm").string(),
                  "object Form1: TForm1\r\n  Caption = 'x'\r\n  object Gizmo1: TGizmo\r\n    Width = 10\r\n"
                  "    Height = 10\r\n  end\r\nend\r\n");
  EXPECT_EQ(Run("open gizmo.dfm\n"), ExitFailed);
  // The refusal says how a script asks for stand-ins.
  EXPECT_NE(Errors.str().find("TGizmo (Gizmo1) (the word stand-ins after the file name loads them as stand-ins)"),
            std::string::npos)
      << Errors.str();
  EXPECT_EQ(Run("open gizmo.dfm stand-ins\nexpect components.Gizmo1.class = \"TGizmo\"\n"), 0) << Errors.str();
  EXPECT_TRUE(HasEvent(R"({"event":"stand-ins","line":1,"classes":[{"class":"TGizmo","objects":["Gizmo1"]}]})"))
      << Transcript.str();
  EXPECT_EQ(Run("open gizmo.dfm stand-ins sideways\n"), ExitUsage);
}

TEST_F(ToolTest, RenderAndFramesWritePictures) {
  RunnerOptions options;
  options.WorkDirectory = Dir.string();
  options.FramesDirectory = (Dir / "frames").string();
  std::ostringstream transcript, errors;
  SessionRunner runner(transcript, errors, options);
  std::istringstream script(
      "form TForm1 F\nadd TTable\nadd TTrovebar\nselect\ncursor 300 300\nwait 300\nmove Trovebar1/tabs 20 15\n"
      "render view.png\n");
  ASSERT_EQ(runner.Run(script, "s.trs"), ExitDone) << errors.str();
  EXPECT_TRUE(fs::exists(Dir / "view.png"));
  // Two slides (out, then in), each a few repaints of 16 ms in its 400 ms.
  EXPECT_GT(runner.FramesWritten(), 10);
  EXPECT_TRUE(fs::exists(Dir / "frames" / "frame-0001.png"));
}

// 8-bit strings keep their bytes both ways, whatever the code page; characters typed into a
// UTF-8 file take the code page the option names.
TEST_F(ToolTest, ConvertReadsEightBitStringsInTheCodePageAsked) {
  std::string binary = std::string(
      "TPF0\x06TForm1\x05"
      "Form1\x07"
      "Caption\x06\x02\xC0\xE1");
  binary += std::string(2, '\0');  // the ends of the properties and of the children
  WriteOutputFile((Dir / "in.bin").string(), binary);
  std::ostringstream out, err;
  ConvertOptions western{(Dir / "in.bin").string(), (Dir / "west.dfm").string(), std::nullopt};
  ASSERT_EQ(ConvertCommand(western, out, err), ExitDone) << err.str();
  EXPECT_NE(ReadInputFile((Dir / "west.dfm").string()).find("'\xC0\xE1'"), std::string::npos);
  ConvertOptions cyrillic{(Dir / "in.bin").string(), (Dir / "cyr.dfm").string(), std::nullopt, 1251};
  ASSERT_EQ(ConvertCommand(cyrillic, out, err), ExitDone) << err.str();
  EXPECT_NE(ReadInputFile((Dir / "cyr.dfm").string()).find("'\xC0\xE1'"), std::string::npos);
  WriteOutputFile((Dir / "typed.dfm").string(),
                  "\xEF\xBB\xBFobject Form1: TForm1\r\n  Caption = '\u0410\u0431'\r\nend\r\n");
  ConvertOptions typed{(Dir / "typed.dfm").string(), (Dir / "typed.bin").string(), std::nullopt, 1251};
  ASSERT_EQ(ConvertCommand(typed, out, err), ExitDone) << err.str();
  EXPECT_EQ(ReadInputFile((Dir / "typed.bin").string()), binary);
  ConvertOptions unknown{(Dir / "in.bin").string(), (Dir / "x.dfm").string(), std::nullopt, 4242};
  EXPECT_EQ(ConvertCommand(unknown, out, err), ExitFailed);
}

// A Lazarus form file is UTF-8 by definition: opened and saved as such unless a code page is
// chosen. A form so read stays UTF-8 wherever it is saved; a new one goes to a .dfm in
// Windows-1252, with wide strings where that has no letter.
TEST_F(ToolTest, LazarusFormFilesAreReadAndWrittenAsUtf8) {
  WriteOutputFile((Dir / "f.lfm").string(),
                  "object Form1: TForm1\n  Caption = 'A\u2260a \u00C1gua'\n  ClientHeight = 100\nend\n");
  ASSERT_EQ(Run("open f.lfm\nsave g.lfm text\nsave g.dfm text\nform TForm2 F\nset F.Caption \"\u2260\"\n"
                "save h.dfm text\nsave h.lfm text\n"),
            ExitDone)
      << Errors.str();
  for (const char* file : {"g.lfm", "g.dfm"})
    EXPECT_NE(ReadInputFile((Dir / file).string()).find("Caption = 'A\u2260a \u00C1gua'\r\n"), std::string::npos)
        << file;
  EXPECT_NE(ReadInputFile((Dir / "h.dfm").string()).find("Caption = #8800\r\n"), std::string::npos);
  EXPECT_NE(ReadInputFile((Dir / "h.lfm").string()).find("Caption = '\u2260'\r\n"), std::string::npos);
  std::ostringstream out, err;
  ASSERT_EQ(ConvertCommand({(Dir / "f.lfm").string(), (Dir / "f.bin").string(), std::nullopt}, out, err), ExitDone);
  EXPECT_NE(ReadInputFile((Dir / "f.bin").string())
                .find("Caption\x06\x0B"
                      "A\u2260a \u00C1gua"),
            std::string::npos);
}

TEST_F(ToolTest, ConvertGoesBothWaysAndRefusesBadFiles) {
  const std::string text = Example("orders.dfm");
  WriteOutputFile((Dir / "in.dfm").string(), text);
  std::ostringstream out, err;
  ConvertOptions toBinary{(Dir / "in.dfm").string(), (Dir / "out.bin").string(), std::nullopt};
  ASSERT_EQ(ConvertCommand(toBinary, out, err), ExitDone) << err.str();
  std::string binary = ReadInputFile((Dir / "out.bin").string());
  EXPECT_EQ(binary.substr(0, 4), "TPF0");
  ConvertOptions back{(Dir / "out.bin").string(), (Dir / "back.dfm").string(), std::nullopt};
  ASSERT_EQ(ConvertCommand(back, out, err), ExitDone) << err.str();
  ConvertOptions again{(Dir / "back.dfm").string(), (Dir / "again.bin").string(), false};
  ASSERT_EQ(ConvertCommand(again, out, err), ExitDone) << err.str();
  EXPECT_EQ(ReadInputFile((Dir / "again.bin").string()), binary);

  WriteOutputFile((Dir / "bad.dfm").string(), "object : \n");
  ConvertOptions bad{(Dir / "bad.dfm").string(), (Dir / "bad.bin").string(), std::nullopt};
  EXPECT_EQ(ConvertCommand(bad, out, err), ExitFailed);
  EXPECT_NE(err.str().find("bad.dfm: "), std::string::npos) << err.str();
}

// No write fails silently: each of these ends with exit code 1 and the system's reason, and an
// input that cannot be read names why.
TEST_F(ToolTest, FailedWritesAndUnreadableInputsEndWithTheReason) {
  const std::string script = (Dir / "s.trs").string();
  WriteOutputFile(script, "form TForm1 F\nstate\n");
  WriteOutputFile((Dir / "form.dfm").string(), Example("orders.dfm"));
  struct Case {
    const char* What;
    std::function<int(std::ostream& out, std::ostream& err)> Command;
    int Code;
    std::string Message;
  };
  auto run = [&](std::vector<std::string> scripts, std::string transcript, std::string frames) {
    return [=](std::ostream& out, std::ostream& err) {
      std::istringstream in;
      return RunCommand(RunOptions{scripts, transcript, frames, ""}, in, out, err);
    };
  };
  auto script_ = [&](const std::string& text) {
    return [=, this](std::ostream&, std::ostream& err) {
      int code = Run(text, "x.trs");
      err << Errors.str();
      return code;
    };
  };
  const Case cases[] = {
      {"transcript on a full disk", run({script}, "/dev/full", ""), ExitFailed,
       "cannot write /dev/full: No space left on device"},
      {"frames in no folder", run({script}, "", "/dev/full/x"), ExitFailed,
       "cannot make the folder /dev/full/x for the frames: Not a directory"},
      {"demo frames in no folder",
       [&](std::ostream& out, std::ostream& err) {
         return DemoCommand(DemoOptions{(Dir / "out").string(), "/dev/full/x"}, out, err);
       },
       ExitFailed, "/dev/full/x for the frames: Not a directory"},
      {"save on a full disk", script_("form TForm1 F\nsave /dev/full\n"), ExitFailed,
       "x.trs:2:6: cannot write /dev/full: No space left on device"},
      {"render on a full disk", script_("form TForm1 F\nrender /dev/full\n"), ExitFailed,
       "x.trs:2:8: cannot write /dev/full: No space left on device"},
      {"open, save on a full disk",
       [&](std::ostream& out, std::ostream& err) {
         OpenOptions open;
         open.FormFile = (Dir / "form.dfm").string();
         open.SaveFile = "/dev/full";
         return OpenCommand(open, out, err);
       },
       ExitFailed, "cannot write /dev/full: No space left on device"},
      {"convert to a full disk",
       [&](std::ostream& out, std::ostream& err) {
         return ConvertCommand(ConvertOptions{(Dir / "form.dfm").string(), "/dev/full", std::nullopt}, out, err);
       },
       ExitFailed, "cannot write /dev/full: No space left on device"},
      {"a folder as the script", run({Dir.string()}, "", ""), ExitUsage, ": Is a directory"},
      {"a device as the form", script_("open /dev/zero\n"), ExitFailed,
       "cannot read /dev/zero: neither a regular file, standard input nor a pipe"},
      {"open, save a name the text form cannot spell",
       [&](std::ostream& out, std::ostream& err) {
         OpenOptions open;
         open.FormFile = (Dir / "name.dfm").string();
         open.SaveFile = (Dir / "name.txt.dfm").string();
         return OpenCommand(open, out, err);
       },
       ExitFailed,
       "cannot write " + (Dir / "name.txt.dfm").string() +
           ": The text form cannot spell the name \"Bad\\x00\\x1B[31mName\\x7F\""},
  };
  // A binary form whose property name holds a NUL, an escape sequence and a DEL.
  using namespace std::string_literals;
  WriteOutputFile((Dir / "name.dfm").string(),
                  "TPF0\x06TForm1\x05"
                  "Form1\x0E"
                  "Bad\x00\x1B[31mName\x7F\x02\x05\x00\x00"s);
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(c.Command(out, err), c.Code) << c.What << "\n" << err.str();
    EXPECT_NE(err.str().find(c.Message), std::string::npos) << c.What << "\ngot: " << err.str();
    const std::string said = err.str();
    EXPECT_TRUE(std::none_of(said.begin(), said.end(),
                             [](char ch) { return ch != '\n' && static_cast<unsigned char>(ch) < 0x20; }))
        << c.What << ": a control byte in " << said;
    EXPECT_EQ(out.str().find("Frames:"), std::string::npos) << c.What;
  }
}

// An output is never one of the inputs, whatever path names it: the input stays as it was.
TEST_F(ToolTest, AnOutputIsNeverOneOfTheInputs) {
  const std::string form = (Dir / "form.dfm").string(), script = (Dir / "s.trs").string();
  const std::string link = (Dir / "link.trs").string();
  struct Case {
    const char* What;
    std::string Script;  // the script's text
    std::function<int(std::ostream& out, std::ostream& err)> Command;
    int Code;
    std::string Message;
  };
  auto run = [&](std::string transcript) {
    return [=](std::ostream& out, std::ostream& err) {
      std::istringstream in;
      return RunCommand(RunOptions{{script}, transcript, "", ""}, in, out, err);
    };
  };
  const Case cases[] = {
      {"the transcript over the script", "form TForm1 F\n", run(script), ExitUsage,
       "the transcript " + script + " is the script"},
      {"the transcript over the script through a link", "form TForm1 F\n", run(link), ExitUsage, "is the script"},
      {"the transcript over the form the script opens", "open " + form + "\nstate\n", run(form), ExitUsage,
       "is an output of this run (its transcript), so it cannot be opened"},
      {"a save over the script", "form TForm1 F\nsave " + script + "\n", run(""), ExitFailed,
       "cannot write " + script + ": it is one of this run's own files"},
      {"a picture over the form opened", "open " + form + "\nrender " + form + "\n", run(""), ExitFailed,
       "cannot write " + form + ": it is one of this run's own files"},
      {"convert over its input", "",
       [&](std::ostream& out, std::ostream& err) {
         return ConvertCommand(ConvertOptions{form, form, std::nullopt}, out, err);
       },
       ExitUsage, "is the file converted"},
      {"a picture over the form opened", "",
       [&](std::ostream& out, std::ostream& err) {
         OpenOptions open;
         open.FormFile = form;
         open.RenderFile = form;
         return OpenCommand(open, out, err);
       },
       ExitUsage, "the picture " + form + " is the form file"},
  };
  const std::string formBytes = Example("orders.dfm");
  for (const Case& c : cases) {
    WriteOutputFile(form, formBytes);
    WriteOutputFile(script, c.Script);
    fs::remove(link);
    fs::create_symlink(script, link);
    std::ostringstream out, err;
    EXPECT_EQ(c.Command(out, err), c.Code) << c.What << "\n" << err.str();
    EXPECT_NE(err.str().find(c.Message), std::string::npos) << c.What << "\ngot: " << err.str();
    EXPECT_EQ(ReadInputFile(form), formBytes) << c.What;
    EXPECT_EQ(ReadInputFile(script), c.Script) << c.What;
  }
  // A script read from standard input is that file too, when a file is redirected to it.
  const std::string saving = "form TForm1 F\nsave " + script + "\n";
  const std::pair<std::string, std::string> fromInput[] = {
      {script, "form TForm1 F\n"}, {"/dev/stdin", "form TForm1 F\n"}, {"", saving}};
  for (const auto& [transcript, text] : fromInput) {
    WriteOutputFile(script, text);
    const int saved = ::dup(STDIN_FILENO);
    const int file = ::open(script.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
    std::ifstream in(script);
    std::ostringstream out, err;
    const int code = RunCommand(RunOptions{{"-"}, transcript, "", ""}, in, out, err);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(code, transcript.empty() ? ExitFailed : ExitUsage) << transcript << ": " << err.str();
    EXPECT_NE(err.str().find(transcript.empty() ? "one of this run's own files" : "is the script -"), std::string::npos)
        << err.str();
    EXPECT_EQ(ReadInputFile(script), text) << transcript;
  }
  // Saving over the form file opened is what saving is for.
  std::ostringstream out, err;
  OpenOptions resave;
  resave.FormFile = resave.SaveFile = form;
  EXPECT_EQ(OpenCommand(resave, out, err), ExitDone) << err.str();
}

// A file-size limit stands in for a full disk: the save fails part-way and the old form survives.
TEST_F(ToolTest, SaveFailingPartWayKeepsTheFormItReplaces) {
  const std::string form = (Dir / "form.dfm").string();
  WriteOutputFile(form, Example("orders.dfm"));
  const std::string before = ReadInputFile(form);
  int code = 0;
  {
    FileSizeLimit limit(4096);
    code = Run("open form.dfm\nadd TTrovebar\nwait 300\nsave form.dfm\n", "s.trs");
  }
  EXPECT_EQ(code, ExitFailed);
  EXPECT_NE(Errors.str().find("s.trs:4:6: cannot write " + form + ": File too large"), std::string::npos)
      << Errors.str();
  EXPECT_EQ(ReadInputFile(form), before);
}

// Every other output too: a picture, a conversion, the transcript and a frame that fail part-way
// leave the file they would replace as it was.
TEST_F(ToolTest, EveryOutputFailingPartWayKeepsTheFileItReplaces) {
  const std::string form = (Dir / "form.dfm").string(), script = (Dir / "s.trs").string();
  WriteOutputFile(form, Example("orders.dfm"));
  struct Case {
    const char* What;
    std::string Kept;    // the file the output would replace
    std::string Script;  // for the cases that run one
    std::function<int(std::ostream& out, std::ostream& err)> Command;
  };
  auto run = [&](std::string transcript, std::string frames) {
    return [=, this](std::ostream& out, std::ostream& err) {
      std::istringstream in;
      return RunCommand(RunOptions{{script}, transcript, frames, Dir.string()}, in, out, err);
    };
  };
  const Case cases[] = {
      {"render", (Dir / "view.png").string(), "open form.dfm\nrender view.png\n", run("", "")},
      {"convert", (Dir / "form.bin").string(), "",
       [&](std::ostream& out, std::ostream& err) {
         return ConvertCommand(ConvertOptions{form, (Dir / "form.bin").string(), std::nullopt}, out, err);
       }},
      {"transcript", (Dir / "t.jsonl").string(), "open form.dfm\nstate\n", run((Dir / "t.jsonl").string(), "")},
      {"frames", (Dir / "frames" / "frame-0001.png").string(),
       "open form.dfm\nadd TTrovebar\nselect\ncursor 300 300\nwait 300\nmove Trovebar1/tabs 20 15\nwait 500\n",
       run("", (Dir / "frames").string())},
  };
  for (const Case& c : cases) {
    fs::create_directories(fs::path(c.Kept).parent_path());
    WriteOutputFile(c.Kept, "the old file");
    WriteOutputFile(script, c.Script);
    std::ostringstream out, err;
    int code = 0;
    {
      FileSizeLimit limit(2048);
      code = c.Command(out, err);
    }
    EXPECT_EQ(code, ExitFailed) << c.What << "\n" << err.str();
    EXPECT_NE(err.str().find("cannot write " + c.Kept + ": File too large"), std::string::npos)
        << c.What << "\ngot: " << err.str();
    EXPECT_EQ(ReadInputFile(c.Kept), "the old file") << c.What;
  }
}

TEST_F(ToolTest, DemoLeavesTheSavedFormThePictureAndTheTranscript) {
  std::ostringstream out, err;
  DemoOptions options;
  options.OutDirectory = (Dir / "out").string();
  ASSERT_EQ(DemoCommand(options, out, err), ExitDone) << err.str();
  for (const char* file : {"orders.dfm", "designer.png", "transcript.jsonl"})
    EXPECT_TRUE(fs::exists(Dir / "out" / file)) << file;
  EXPECT_NE(out.str().find("designer.png"), std::string::npos);
  // The saved form holds the collector's stored list with the example's components.
  std::string saved = ReadInputFile((Dir / "out" / "orders.dfm").string());
  EXPECT_NE(saved.find("object Trovebar1: TTrovebar"), std::string::npos);
  EXPECT_NE(saved.find("'OrdersTable'"), std::string::npos);
  EXPECT_NE(saved.find("'OpenDialog'"), std::string::npos);
  // The last state: the bar has slid in and shows every non-visual component of the example.
  std::istringstream transcript(ReadInputFile((Dir / "out" / "transcript.jsonl").string()));
  std::string line, last;
  while (std::getline(transcript, line)) last = line;
  Json bar = Json::parse(last)["state"]["collectors"][0];
  EXPECT_EQ(bar["FHidden"], false);
  EXPECT_EQ(bar["NVCs"][9]["Name"], "OpenDialog");
}

TEST(PackageCommand, ShowsTheResourcesAndTheRegisteredComponent) {
  std::ostringstream out, err;
  ASSERT_EQ(PackageCommand(out, err), ExitDone) << err.str();
  EXPECT_NE(out.str().find("Description: TTrovebar Administrate Non-Visual Components"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Quillmoor: TTrovebar"), std::string::npos) << out.str();
}

}  // namespace
