#include "tools/trovix/serve_session.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/system/input_file.h"
#include "render/form_renderer.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/session_runner.h"
#include "tools/trovix/tool_modules.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* FormText = R"(object Form1: TForm1
  Left = 0
  Top = 0
  ClientWidth = 320
  ClientHeight = 200
  Caption = 'Form1'
  object Button1: TButton
    Left = 8
    Top = 80
    Width = 75
    Height = 25
  end
end
)";

// Of a PNG: its size, how many pixels are clear, how many opaque, and whether the bottom-left one
// is clear.
struct PngAlpha {
  int Width = 0, Height = 0, Clear = 0, Opaque = 0;
  bool CornerClear = false;
};
PngAlpha AlphaOf(const std::string& png) {
  struct Reader {
    const std::string& Bytes;
    std::size_t At = 0;
  } reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        if (r.Bytes.size() - r.At < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r.Bytes.data() + r.At, length, data);
        r.At += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  PngAlpha result;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    result.Width = cairo_image_surface_get_width(surface);
    result.Height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < result.Height; ++y)
      for (int x = 0; x < result.Width; ++x) {
        const std::uint32_t alpha = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
        result.Clear += alpha == 0;
        result.Opaque += alpha == 0xFF;
        if (x == 0 && y == result.Height - 1) result.CornerClear = alpha == 0;
      }
  }
  cairo_surface_destroy(surface);
  return result;
}

// The page's actions on a form opened from a file in a folder of its own, run as the designer
// thread runs them.
class ServeSessionTest : public ::testing::Test {
 protected:
  void Open(const std::string& name, bool binary, const std::string& text = FormText) {
    folder = fs::temp_directory_path() / ("trovix-serve-session-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "inner");
    file = (folder / name).string();
    std::ofstream(file, std::ios::binary) << text;
    if (binary) {
      ASSERT_EQ(runner.Perform("open " + file, "test", 0), "");
      ASSERT_EQ(runner.Perform("save " + file + " binary", "test", 0), "");
      runner.Perform("close", "test", 0);
    }
    ASSERT_EQ(runner.Perform("open " + file, "test", 0), "");
    TComponent* root = runner.CurrentRoot();
    designer = runner.Session().DesignerOf(root);
    live = std::make_unique<LiveDesigner>(*designer, runner.PictureFor(root)->Renderer(), channel, queue);
    session = std::make_unique<ServeSession>(runner, *live, *designer, file, binary);
    live->OnMouse = [this](const PageInput& input, TPoint screen) { return session->Mouse(input, screen); };
    transcript.str("");
  }
  void TearDown() override {
    session.reset();
    live.reset();
    fs::remove_all(folder);
  }
  // The error of an action, empty when it was done.
  std::string Act(const Json& action) {
    Json reply = Json::parse(session->Act(action.dump()));
    return reply.contains("error") ? reply["error"].get<std::string>() : "";
  }
  Json Design() { return Json::parse(session->Design()); }
  // A left press and release at a pixel of the picture, as the page sends them.
  void Click(TPoint at) {
    for (PageInput::Kind kind : {PageInput::Kind::Down, PageInput::Kind::Up}) {
      PageInput input;
      input.What = kind;
      input.X = at.X;
      input.Y = at.Y;
      live->Input(input);
    }
  }
  // A left press at a pixel of the picture, dragged by so much and let go there.
  void Drag(TPoint from, TPoint by) {
    const TPoint to{from.X + by.X, from.Y + by.Y};
    for (auto [kind, at] : {std::pair{PageInput::Kind::Down, from}, std::pair{PageInput::Kind::Move, to},
                            std::pair{PageInput::Kind::Up, to}}) {
      PageInput input;
      input.What = kind;
      input.X = at.X;
      input.Y = at.Y;
      live->Input(input);
    }
  }
  static TPoint Middle(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // Answers the next menu that opens from within its loop, as the page does: with the positions
  // of an item, the caption of one at its top (a string) or null to close it. Keeps what it showed.
  void AnswerNextMenu(const Json& answer, std::vector<Json>& shown) {
    queue.Push([this, answer, &shown] {
      FrameChannel::Cursor cursor;
      const FrameChannel::Update update = channel.Wait(cursor, 0);
      ASSERT_FALSE(update.Modal.empty()) << "a menu is open";
      const Json menu = Json::parse(update.Modal);
      shown.push_back(menu);
      Json item = answer;
      if (answer.is_string())
        for (std::size_t i = 0; i < menu["items"].size(); ++i)
          if (menu["items"][i]["caption"] == answer) item = Json::array({i});
      EXPECT_EQ(live->Answer(menu["id"].get<std::uint64_t>(), {{"item", item}}), "");
    });
  }
  // The commands of the actions so far, in order.
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    for (const Json& line : Transcript())
      if (line["event"] == "action") commands.push_back(line["command"]);
    return commands;
  }
  // Where the page draws a component's handles, on the picture.
  Json PictureBounds(const std::string& name) {
    const Json now = Design();
    for (const Json& c : now["components"])
      if (c["name"] == name) return c["bounds"];
    return Json();
  }
  std::vector<Json> Transcript() {
    std::vector<Json> lines;
    std::istringstream in(transcript.str());
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  std::ostringstream transcript, errors;
  SessionRunner runner{transcript, errors};
  FrameChannel channel;
  DesignerQueue queue;
  TFormDesignerImpl* designer = nullptr;
  std::unique_ptr<LiveDesigner> live;
  std::unique_ptr<ServeSession> session;
  fs::path folder;
  std::string file;
};

TEST_F(ServeSessionTest, EveryActionIsTheCommandThatDoesTheSameAndARefusalChangesNothing) {
  Open("form.dfm", false);
  struct Case {
    Json Action;
    std::string Error;    // a part of the error; empty: done
    std::string Command;  // the command in the transcript; empty: none was run
  } cases[] = {
      {{{"do", "add"}, {"class", "TTimer"}, {"x", 30}, {"y", 40}}, "", "add TTimer at 30 40"},
      {{{"do", "add"}, {"class", "TGizmo"}, {"x", 1}, {"y", 1}}, "no class \"TGizmo\"", "add TGizmo at 1 1"},
      {{{"do", "add"}, {"class", "TTimer"}, {"x", 5}}, "needs the \"class\" and the place", ""},
      {{{"do", "add"}, {"class", "TTable"}}, "", "add TTable"},
      {{{"do", "set"}, {"name", "Timer1"}, {"property", "Interval"}, {"value", "soon"}},
       "expected an integer",
       "set Timer1.Interval soon"},
      {{{"do", "set"}, {"name", "Timer1"}, {"property", "Interval"}, {"value", "250"}}, "", "set Timer1.Interval 250"},
      {{{"do", "set"}, {"name", "Form1"}, {"property", "Caption"}, {"value", "A \"big\" # form"}},
       "",
       R"(set Form1.Caption "A \"big\" # form")"},
      {{{"do", "set"}, {"name", "Button1"}, {"property", "Font.Style"}, {"value", "[fsBold]"}},
       "",
       "set Button1.Font.Style [fsBold]"},
      {{{"do", "set"}, {"name", "Button1"}, {"property", "Visible"}, {"value", "maybe so"}},
       "expected True or False",
       R"(set Button1.Visible "maybe so")"},
      {{{"do", "set"}, {"name", "Timer1"}, {"property", "Name"}, {"value", "1st"}},
       "not a valid component name",
       "rename Timer1 1st"},
      {{{"do", "rename"}, {"name", "Timer1"}, {"to", "Clock"}}, "", "rename Timer1 Clock"},
      {{{"do", "place"}, {"name", "Clock"}, {"x", 100}, {"y", 60}}, "", "place Clock 100 60"},
      {{{"do", "place"}, {"name", "Button1"}, {"x", 1}, {"y", 1}}, "has no icon", "place Button1 1 1"},
      {{{"do", "select"}, {"names", {"Button1"}}}, "", "select Button1"},
      {{{"do", "nudge"}, {"x", 2}, {"y", 0}}, "", "set Button1.Left 10"},
      {{{"do", "nudge"}, {"x", 0}, {"y", 3}, {"resize", true}}, "", "set Button1.Height 28"},
      {{{"do", "nudge"}, {"x", "far"}, {"y", 0}}, "needs \"x\" and \"y\"", ""},
      {{{"do", "select"}, {"names", {"Form1"}}}, "", "select Form1"},
      {{{"do", "nudge"}, {"x", 1}, {"y", 0}}, "no control is selected", ""},
      {{{"do", "delete"}}, "nothing is selected", ""},
      {{{"do", "select"}, {"names", {"Clock", "Button1", "Table1"}}}, "", "select Clock Button1 Table1"},
      {{{"do", "delete"}}, "", "delete Clock Button1 Table1"},
      {{{"do", "jump"}}, "unknown action", ""},
      {{{"what", "save"}}, "what to \"do\"", ""},
  };
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    std::string error = Act(c.Action);
    if (c.Error.empty()) EXPECT_EQ(error, "") << c.Action;
    else EXPECT_NE(error.find(c.Error), std::string::npos) << c.Action << ": " << error;
    if (!c.Command.empty()) commands.push_back(c.Command);
  }
  std::vector<std::string> transcribed;
  int lastLine = 0;
  for (const Json& line : Transcript()) {
    ASSERT_EQ(line["event"], "action");
    EXPECT_EQ(line["script"], "serve");
    EXPECT_EQ(line["line"].get<int>(), lastLine + 1) << "each action is counted";
    lastLine = line["line"].get<int>();
    transcribed.push_back(line["command"]);
  }
  EXPECT_EQ(transcribed, commands);
  // The refused actions left everything as it was; the others did what their commands do.
  TComponent& root = *designer->Root();
  EXPECT_EQ(root.ComponentCount(), 0);
  EXPECT_EQ(dynamic_cast<TControl&>(root).Caption(), "A \"big\" # form");
  EXPECT_EQ(Design()["selection"], Json::array({"Form1"}));
}

TEST_F(ServeSessionTest, TheInspectorOffersAnEditorByTypeAndTheTreeFollowsParents) {
  Open("form.dfm", false);
  ASSERT_EQ(Act({{"do", "add"}, {"class", "TPanel"}, {"x", 100}, {"y", 10}}), "");
  ASSERT_EQ(runner.Perform("set Button1.Caption Go", "test", 0), "");
  runner.Perform("add TLabel in Panel1 at 4 4", "test", 0);
  Json design = Design();
  std::map<std::string, std::string> parents;
  for (const Json& c : design["components"])
    parents[c["name"].get<std::string>()] = c["parent"].is_null() ? "" : c["parent"].get<std::string>();
  EXPECT_EQ(parents, (std::map<std::string, std::string>{
                         {"Form1", ""}, {"Button1", "Form1"}, {"Panel1", "Form1"}, {"Label1", "Panel1"}}));
  ASSERT_EQ(Act({{"do", "select"}, {"names", {"Button1"}}}), "");
  std::map<std::string, Json> rows;
  const Json inspector = Design()["inspector"];
  for (const Json& row : inspector["rows"]) rows[row["name"].get<std::string>()] = row;
  struct Row {
    const char* Name;
    const char* Kind;
    Json Value;
  } expected[] = {
      {"Name", "name", "Button1"},
      {"Caption", "string", "Go"},
      {"Left", "integer", 8},
      {"Visible", "boolean", true},
      {"Align", "enum", "alNone"},
      {"Anchors", "set", {"akLeft", "akTop"}},
      {"Color", "color", "clBtnFace"},
      {"Cursor", "ident", "crDefault"},
      {"Font.Name", "string", "MS Sans Serif"},
      {"Font.Color", "color", "clWindowText"},
  };
  for (const Row& r : expected) {
    ASSERT_TRUE(rows.contains(r.Name)) << r.Name;
    EXPECT_EQ(rows[r.Name]["kind"], r.Kind) << r.Name;
    EXPECT_EQ(rows[r.Name]["value"], r.Value) << r.Name;
  }
  EXPECT_EQ(rows["Align"]["names"].front(), "alNone");
  EXPECT_TRUE(rows["Color"]["rgb"].is_string());
  EXPECT_NE(std::find(rows["Color"]["idents"].begin(), rows["Color"]["idents"].end(), "clRed"),
            rows["Color"]["idents"].end());
}

// The form shows its whole published list in name order, as the designer's inspector does, and a
// change made there is the form's.
TEST_F(ServeSessionTest, TheInspectorListsAFormsPropertiesByName) {
  Open("form.dfm", false);
  ASSERT_EQ(Act({{"do", "select"}, {"names", {"Form1"}}}), "");
  std::vector<std::string> names;
  std::map<std::string, Json> rows;
  const Json shown = Design()["inspector"]["rows"];
  for (const Json& row : shown) {
    names.push_back(row["name"]);
    rows[names.back()] = row;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char c, char d) { return std::tolower(c) < std::tolower(d); });
  }));
  for (const char* name : {"BorderStyle", "Position", "WindowState", "KeyPreview", "OnCreate", "Font.Name", "Name"})
    EXPECT_TRUE(rows.contains(name)) << name;
  EXPECT_EQ(rows["BorderStyle"]["kind"], "enum");
  EXPECT_EQ(rows["BorderStyle"]["value"], "bsSizeable");
  EXPECT_EQ(rows["BorderIcons"]["kind"], "set");
  EXPECT_EQ(rows["Color"]["value"], "clBtnFace");

  ASSERT_EQ(Act({{"do", "set"}, {"name", "Form1"}, {"property", "BorderStyle"}, {"value", "bsDialog"}}), "");
  const Json changed = Design()["inspector"]["rows"];
  for (const Json& row : changed)
    if (row["name"] == "BorderStyle") {
      EXPECT_EQ(row["value"], "bsDialog");
    }
  EXPECT_TRUE(live->Unsaved());
  ASSERT_EQ(Act({{"do", "save"}}), "");
  std::ifstream in(file);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("BorderStyle = bsDialog"), std::string::npos) << saved;
}

TEST_F(ServeSessionTest, SaveAsWritesOnlyInsideTheFormsFolder) {
  Open("form.dfm", false);
  fs::create_directory_symlink(folder.parent_path(), folder / "out");
  fs::create_directory(folder / "taken.dfm");
  const std::string outsideFile = (folder.parent_path() / "escaped.dfm").string();
  struct Case {
    std::string Name;
    bool Written;
  } cases[] = {
      {"../escaped.dfm", false},
      {outsideFile, false},
      {"out/escaped.dfm", false},
      {"inner/../../escaped.dfm", false},
      {"", false},
      {"taken.dfm", false},
      {"notes.txt", false},
      {"inner/copy.dfm", true},
      {"second", true},
  };
  for (const Case& c : cases) {
    std::string error = Act({{"do", "saveAs"}, {"file", c.Name}});
    EXPECT_EQ(error.empty(), c.Written) << c.Name << ": " << error;
  }
  EXPECT_FALSE(fs::exists(outsideFile));
  EXPECT_TRUE(fs::exists(folder / "inner" / "copy.dfm"));
  EXPECT_TRUE(fs::exists(folder / "second.dfm"));
  // Saving goes on to the file last saved as; the opened file stays as it was.
  ASSERT_EQ(Act({{"do", "set"}, {"name", "Form1"}, {"property", "Caption"}, {"value", "Later"}}), "");
  EXPECT_TRUE(live->Unsaved());
  EXPECT_EQ(Act({{"do", "save"}}), "");
  EXPECT_FALSE(live->Unsaved());
  EXPECT_NE(ReadInputFile((folder / "second.dfm").string()).find("Later"), std::string::npos);
  EXPECT_EQ(ReadInputFile(file), FormText);
}

TEST_F(ServeSessionTest, SaveKeepsTheBinaryFormat) {
  Open("form.dfm", true);
  ASSERT_EQ(Act({{"do", "add"}, {"class", "TTimer"}, {"x", 5}, {"y", 5}}), "");
  ASSERT_EQ(Act({{"do", "save"}}), "");
  std::string bytes = ReadInputFile(file);
  EXPECT_EQ(bytes.substr(0, 4), "TPF0");
  EXPECT_NE(bytes.find("Timer1"), std::string::npos);
  ASSERT_EQ(Act({{"do", "saveAs"}, {"file", "lazarus.lfm"}}), "");
  EXPECT_EQ(ReadInputFile((folder / "lazarus.lfm").string()).rfind("object Form1", 0), 0u) << "a .lfm is text";
}

// A press lands where the picture shows the controls: on a page's sheet, laid out by its page
// control, whatever bounds the sheet has in the file; the handles go round what is drawn.
TEST_F(ServeSessionTest, APressSelectsTheControlThePictureShowsThere) {
  Open("sheets.dfm", false, R"(object Form1: TForm1
  ClientWidth = 400
  ClientHeight = 300
  object Pages: TPageControl
    Left = 10
    Top = 10
    Width = 300
    Height = 200
    ActivePage = Second
    object First: TTabSheet
      Caption = 'First'
      object OnFirst: TPanel
        Left = 10
        Top = 10
        Width = 40
        Height = 40
      end
    end
    object Second: TTabSheet
      Caption = 'Second'
      object Group: TGroupBox
        Left = 10
        Top = 10
        Width = 150
        Height = 100
        object InGroup: TButton
          Left = 20
          Top = 30
          Width = 60
          Height = 25
        end
      end
    end
  end
  object Label1: TLabel
    Left = 10
    Top = 250
    Width = 20
    Height = 13
    Caption = 'A label wider than its file says'
  end
end
)");
  const Json design = Design();
  const TPoint client{design["client"][0], design["client"][1]};
  // The sheets fill the page control below its tabs, 4 pixels in from its edges.
  const TPoint sheet{client.X + 10 + 4, client.Y + 10 + 20 + 4};
  EXPECT_EQ(PictureBounds("Group"), Json::array({sheet.X + 10, sheet.Y + 10, 150, 100}));
  EXPECT_EQ(PictureBounds("InGroup"), Json::array({sheet.X + 30, sheet.Y + 40, 60, 25}));
  struct Case {
    TPoint At;  // on the picture
    std::string Selected;
  } cases[] = {
      {{sheet.X + 40, sheet.Y + 45}, "InGroup"},
      {{sheet.X + 120, sheet.Y + 80}, "Group"},
      {{sheet.X + 200, sheet.Y + 120}, "Second"},
      {{sheet.X + 15, sheet.Y + 15}, "Group"},           // the hidden sheet's panel is not there
      {{client.X + 10 + 60, client.Y + 255}, "Label1"},  // a label as wide as its text
      {{client.X + 390, client.Y + 290}, "Form1"},
  };
  for (const Case& c : cases) {
    Click(c.At);
    ASSERT_EQ(designer->Selection().size(), 1u);
    EXPECT_EQ(designer->Selection().front()->Name(), c.Selected) << c.At.X << "," << c.At.Y;
  }
  // The handles of the one selected control are where the page draws them: its bottom right one
  // resizes it.
  Click({sheet.X + 40, sheet.Y + 45});
  Drag({sheet.X + 30 + 60 - 1, sheet.Y + 40 + 25 - 1}, {10, 5});
  EXPECT_EQ(PictureBounds("InGroup"), Json::array({sheet.X + 30, sheet.Y + 40, 70, 30}));
}

// A label that sizes itself to its text keeps that size when its handles are dragged, as the
// designer's auto-sized labels do, and is still moved; one that does not is resized.
TEST_F(ServeSessionTest, AnAutoSizedLabelKeepsItsSizeUnderItsHandlesAndMoves) {
  Open("labels.dfm", false, R"(object Form1: TForm1
  ClientWidth = 400
  ClientHeight = 300
  object Sized: TLabel
    Left = 10
    Top = 10
    Width = 20
    Height = 13
    Caption = 'A label wider than its file says'
  end
  object Fixed: TLabel
    Left = 10
    Top = 100
    Width = 20
    Height = 13
    AutoSize = False
    Caption = 'A label wider than its file says'
  end
end
)");
  const Json sized = PictureBounds("Sized");
  const int textWidth = sized[2];
  ASSERT_GT(textWidth, 60) << "the picture shows the whole text";
  enum class Grip { RightSide, BottomCorner, Middle };
  struct Case {
    const char* Name;
    Grip At;
    TPoint By;
    TPoint Moved;  // of the picture's bounds
    TPoint Grown;
  } cases[] = {
      {"Sized", Grip::RightSide, {-15, 0}, {0, 0}, {0, 0}},   {"Sized", Grip::RightSide, {30, 0}, {0, 0}, {0, 0}},
      {"Sized", Grip::BottomCorner, {10, 8}, {0, 0}, {0, 0}}, {"Sized", Grip::Middle, {5, 7}, {5, 7}, {0, 0}},
      {"Fixed", Grip::RightSide, {30, 0}, {0, 0}, {30, 0}},   {"Fixed", Grip::BottomCorner, {-5, 8}, {0, 0}, {-5, 8}},
  };
  for (const Case& c : cases) {
    const Json before = PictureBounds(c.Name);
    const int x = before[0], y = before[1], w = before[2], h = before[3];
    Click({x + w / 2, y + h / 2});
    const TPoint at = c.At == Grip::RightSide      ? TPoint{x + w - 1, y + h / 2}
                      : c.At == Grip::BottomCorner ? TPoint{x + w - 1, y + h - 1}
                                                   : TPoint{x + w / 2, y + h / 2};
    const int width = static_cast<TControl*>(designer->Root()->FindComponent(c.Name))->Width();
    Drag(at, c.By);
    EXPECT_EQ(PictureBounds(c.Name), Json::array({x + c.Moved.X, y + c.Moved.Y, w + c.Grown.X, h + c.Grown.Y}))
        << c.Name << " by " << c.By.X << "," << c.By.Y;
    EXPECT_EQ(static_cast<TControl*>(designer->Root()->FindComponent(c.Name))->Width(), width + c.Grown.X) << c.Name;
  }
  // Nor does the inspector size it, until its AutoSize is off; then the picture follows its Width.
  auto& label = *static_cast<TControl*>(designer->Root()->FindComponent("Sized"));
  const Json before = PictureBounds("Sized");
  for (const char* property : {"Width", "height"})
    EXPECT_NE(
        Act({{"do", "set"}, {"name", "Sized"}, {"property", property}, {"value", "200"}}).find("AutoSize is True"),
        std::string::npos)
        << property;
  EXPECT_EQ(PictureBounds("Sized"), before);
  EXPECT_EQ(label.BoundsRect(), Bounds(15, 17, 20, 13)) << "as the moves left it";
  ASSERT_EQ(Act({{"do", "set"}, {"name", "Sized"}, {"property", "AutoSize"}, {"value", "False"}}), "");
  ASSERT_EQ(Act({{"do", "set"}, {"name", "Sized"}, {"property", "Width"}, {"value", "200"}}), "");
  EXPECT_EQ(PictureBounds("Sized")[2], 200);
}

// A press on a page control's tab shows that page, as the designer does at design time: the
// page control is selected and its ActivePage (a tab control's TabIndex) set, as a change of the form.
TEST_F(ServeSessionTest, APressOnATabShowsItsPage) {
  Open("pages.dfm", false, R"(object Form1: TForm1
  ClientWidth = 400
  ClientHeight = 300
  object Pages: TPageControl
    Left = 10
    Top = 10
    Width = 300
    Height = 120
    ActivePage = First
    object First: TTabSheet
      Caption = 'First'
    end
    object Second: TTabSheet
      Caption = 'The second'
    end
  end
  object Tabs: TTabControl
    Left = 10
    Top = 150
    Width = 300
    Height = 100
    Tabs.Strings = (
      'One'
      'Two')
  end
end
)");
  FormRenderer& renderer = *live->Renderer();
  auto& pages = dynamic_cast<TControl&>(*designer->Root()->FindComponent("Pages"));
  auto& tabs = dynamic_cast<TControl&>(*designer->Root()->FindComponent("Tabs"));
  // The middle of a tab on the picture, found by walking the strip.
  auto tabCentre = [&](TControl& control, const std::string& caption) {
    const TPoint corner = renderer.ClientToSurface({control.Left(), control.Top()});
    for (int x = corner.X; x < corner.X + control.Width(); ++x) {
      const TPoint at{x, corner.Y + 10};
      if (auto tab = renderer.TabAt(control, at); tab && tab->Caption == caption) return TPoint{x + 10, at.Y};
    }
    ADD_FAILURE() << "no tab " << caption;
    return TPoint{};
  };
  struct Case {
    TControl* Control;
    std::string Tab;
    std::string Command;  // the change transcribed; empty: none
    std::string Shown;    // the page shown after it
  } cases[] = {
      {&pages, "The second", "set Pages.ActivePage Second", "Second"},
      {&pages, "The second", "", "Second"},  // the tab shown already
      {&pages, "First", "set Pages.ActivePage First", "First"},
      {&tabs, "Two", "set Tabs.TabIndex 1", ""},
  };
  for (const Case& c : cases) {
    const TPoint at = tabCentre(*c.Control, c.Tab);
    const int changes = designer->ModifiedCount();
    transcript.str("");
    Click(at);
    live->Repaint();
    std::vector<std::string> commands;
    for (const Json& line : Transcript())
      if (line["event"] == "action") commands.push_back(line["command"]);
    EXPECT_EQ(designer->Selection(), std::vector<TComponent*>{c.Control}) << c.Tab;
    EXPECT_EQ(std::find(commands.begin(), commands.end(), c.Command) != commands.end(), !c.Command.empty())
        << c.Tab << ": " << testing::PrintToString(commands);
    EXPECT_EQ(designer->ModifiedCount() > changes, !c.Command.empty()) << c.Tab;
    if (!c.Shown.empty()) {
      EXPECT_EQ(renderer.Layout().ActiveSheet(pages)->Name(), c.Shown) << c.Tab;
    }
    EXPECT_TRUE(renderer.TabAt(*c.Control, at)->Active) << c.Tab;
  }
  // Off the tabs, a press selects and changes nothing.
  const int changes = designer->ModifiedCount();
  Click(renderer.ClientToSurface({pages.Left() + pages.Width() - 5, pages.Top() + 10}));
  EXPECT_EQ(designer->ModifiedCount(), changes);
}

TEST_F(ServeSessionTest, ThePaletteHasEveryPageAndItsPictures) {
  Open("form.dfm", false);
  Json palette = Json::parse(session->Palette());
  Json quillmoor;
  for (const Json& page : palette["pages"])
    if (page["name"] == "Quillmoor") quillmoor = page;
  ASSERT_EQ(quillmoor["classes"].size(), 1u);
  EXPECT_EQ(quillmoor["classes"][0]["name"], "TTrovebar");
  EXPECT_EQ(quillmoor["classes"][0]["picture"], Base64(session->PalettePicture("TTrovebar")));
  // Each picture is transparent where its face colour is, so that it stands on the palette's face,
  // and opaque everywhere else.
  for (const char* name : {"TTrovebar", "TTimer", "ttable", "TButton", "TOpenDialog"}) {
    const PngAlpha picture = AlphaOf(session->PalettePicture(name));
    EXPECT_EQ(picture.Width, 24) << name;
    EXPECT_TRUE(picture.CornerClear) << name;
    EXPECT_GT(picture.Clear, 0) << name;
    EXPECT_GT(picture.Opaque, 0) << name;
    EXPECT_EQ(picture.Clear + picture.Opaque, picture.Width * picture.Height) << name;
  }
  EXPECT_EQ(session->PalettePicture("TGizmo"), "");
  // Each class shows a picture of its own, not its ancestor's nor a neighbour's.
  std::map<std::string, std::string> owner;
  for (const Json& page : palette["pages"])
    for (const Json& cls : page["classes"]) {
      const std::string name = cls["name"];
      ASSERT_TRUE(cls["picture"].is_string()) << name << " has no picture";
      auto [at, added] = owner.emplace(cls["picture"], name);
      EXPECT_TRUE(added) << name << " shows the picture of " << at->second;
    }
}

// What a collector collects beyond the palette's classes (the actions of a list) shows a picture
// on its button too, found through its class's ancestors.
TEST_F(ServeSessionTest, ActionsShowAPictureOnTheirButtons) {
  const std::string form = R"(object Form1: TForm1
  ClientWidth = 320
  ClientHeight = 200
  object ActionList1: TActionList
    Left = 8
    Top = 80
    object Action1: TAction
      Caption = 'Go'
    end
  end
  object Table1: TTable
    Left = 40
    Top = 80
  end
  object Trovebar1: TTrovebar
    Left = 0
    Top = 0
    Width = 320
    Height = 55
    AutoHide = False
  end
end
)";
  ASSERT_EQ(runner.OpenData(form, "form.dfm", false), 0) << errors.str();
  runner.Wait(200);
  TComponent* root = runner.CurrentRoot();
  const Json state = FormState(*root, runner.Session().DesignerOf(root));
  std::vector<std::string> collected;
  for (const Json& record : state["collectors"][0]["NVCs"]) {
    collected.push_back(record["Name"]);
    EXPECT_EQ(record["Button"]["Glyph"], true) << record["Name"];
  }
  EXPECT_NE(std::find(collected.begin(), collected.end(), "Action1"), collected.end());
}

}  // namespace

constexpr const char* MenuFormText = R"(object Form1: TForm1
  Left = 0
  Top = 0
  ClientWidth = 320
  ClientHeight = 200
  Caption = 'Form1'
  Menu = MainMenu1
  object Button1: TButton
    Left = 13
    Top = 83
    Width = 75
    Height = 25
  end
  object MainMenu1: TMainMenu
    Left = 200
    Top = 100
    object File1: TMenuItem
      Caption = '&File'
      object Open1: TMenuItem
        Caption = '&Open...'
      end
      object Hidden1: TMenuItem
        Caption = 'Hidden'
        Visible = False
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object Recent1: TMenuItem
        Caption = 'Recent'
        Enabled = False
        object First1: TMenuItem
          Caption = 'First'
        end
      end
    end
    object Help1: TMenuItem
      Caption = '&Help'
    end
  end
end
)";

// A press on an item of the main menu bar selects it, as the designer does, and opens its menu
// under it (every item that shows, the disabled ones too, can be picked), where the item picked
// is selected; a menu closed with nothing picked leaves the selection as it was.
TEST_F(ServeSessionTest, APressOnTheMainMenuBarOpensItsMenuWhereAPickSelectsTheItem) {
  Open("menu.dfm", false, MenuFormText);
  live->Repaint();
  std::map<std::string, TRect> cells;
  for (const FormRenderer::MenuBarItem& item : live->Renderer()->MenuBarItems()) cells[item.Item->Name()] = item.Cell;
  ASSERT_EQ(cells.size(), 2u);
  struct Case {
    const char* Item;
    bool Opens;
    Json Answer;  // to the menu that opens: the positions picked, null to close it
    const char* Selected;
  } cases[] = {
      {"Help1", false, Json(), "Help1"},
      {"File1", true, Json::array({2, 0}), "First1"},
      {"File1", true, Json::array({0}), "Open1"},
      {"File1", true, Json(nullptr), "File1"},
  };
  std::vector<Json> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    if (c.Opens) AnswerNextMenu(c.Answer, shown);
    Click(Middle(cells[c.Item]));
    EXPECT_FALSE(live->InModal());
    EXPECT_EQ(Design()["selection"], Json::array({c.Selected}));
  }
  ASSERT_EQ(shown.size(), 3u);
  const Json& menu = shown.front();
  EXPECT_EQ(menu["x"], cells["File1"].Left) << "below its item";
  EXPECT_EQ(menu["y"], cells["File1"].Bottom);
  std::vector<std::string> captions;
  for (const Json& item : menu["items"]) captions.push_back(item["caption"]);
  EXPECT_EQ(captions, (std::vector<std::string>{"Open...", "-", "Recent"})) << "the hidden item does not show";
  EXPECT_EQ(menu["items"][1]["separator"], true);
  EXPECT_EQ(menu["items"][2]["enabled"], true) << "a disabled item is still picked to be selected";
  EXPECT_EQ(Commands(), (std::vector<std::string>{"select Help1", "select File1", "select First1", "select File1",
                                                  "select Open1", "select File1"}));
}
