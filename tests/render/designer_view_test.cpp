// The designer's view of small form files: what the containers lay out for the picture (sheets,
// tool buttons, the menu bar), checked in the layout and by pixels, and never saved.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "platform/system/platform_context.h"
#include "render/form_renderer.h"
#include "render/module_picture.h"
#include "tests/render/painted_form_test.h"
#include "tests/render/picture_fixtures.h"

namespace {

constexpr std::uint32_t Face = 0xC0C0C0, Red = 0xFF0000, Blue = 0x0000FF;

class DesignerViewTest : public PaintedFormTest {
 protected:
  // Opens the text of a form file and paints it.
  TComponent& Open(const std::string& text) {
    TComponent& root = OpenFormBytes(*Session, text, {});
    if (auto* win = dynamic_cast<TWinControl*>(&root)) {
      Renderer = std::make_unique<FormRenderer>(*win);
      Renderer->PaintAll();
    }
    return root;
  }
  const TControl& Control(const std::string& name) {
    auto* c = dynamic_cast<TControl*>(Session->Roots().back()->FindComponent(name));
    if (!c) throw std::invalid_argument("no control " + name);
    return *c;
  }
  // The pixel at a point of the form's client area.
  std::uint32_t At(int x, int y) {
    TPoint p = Renderer->ClientToSurface({x, y});
    return Renderer->Device().PixelAt(p.X, p.Y);
  }
};

// How many pixels of a colour lie in a rectangle of the form's client area.
int CountIn(const std::function<std::uint32_t(int, int)>& at, const TRect& r, std::uint32_t rgb) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += at(x, y) == rgb;
  return n;
}

const char* const PagesForm =
    "object Form1: TForm1\n"
    "  ClientWidth = 400\n"
    "  ClientHeight = 300\n"
    "  object Pages: TPageControl\n"
    "    Left = 10\n"
    "    Top = 10\n"
    "    Width = 300\n"
    "    Height = 200\n"
    "    ActivePage = Second\n"
    "    object First: TTabSheet\n"
    "      Caption = 'First'\n"
    "      object OnFirst: TPanel\n"
    "        Left = 10\n"
    "        Top = 10\n"
    "        Width = 20\n"
    "        Height = 20\n"
    "        Color = clBlue\n"
    "      end\n"
    "    end\n"
    "    object Second: TTabSheet\n"
    "      Caption = 'Second'\n"
    "      object OnSecond: TPanel\n"
    "        Left = 40\n"
    "        Top = 10\n"
    "        Width = 20\n"
    "        Height = 20\n"
    "        Color = clRed\n"
    "        BevelOuter = bvNone\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(DesignerViewTest, PageControlSizesItsSheetsAndShowsTheActiveOne) {
  Open(PagesForm);
  const DrawingLayout& layout = Renderer->Layout();
  for (const char* sheet : {"First", "Second"}) EXPECT_EQ(layout.BoundsOf(Control(sheet)), Rect(4, 24, 296, 196));
  EXPECT_TRUE(layout.Hidden(Control("First")));
  EXPECT_FALSE(layout.Hidden(Control("Second")));
  // The panel of the active sheet shows at page + sheet + its own place; the other sheet's not.
  EXPECT_EQ(At(10 + 4 + 40 + 10, 10 + 24 + 10 + 10), Red);
  EXPECT_EQ(At(10 + 4 + 10 + 10, 10 + 24 + 10 + 10), Face);
}

// A sheet is a plain page: its caption shows on its tab only, not in the middle of the page.
TEST_F(DesignerViewTest, SheetShowsNoCaptionOnItsPage) {
  Open(PagesForm);
  int dark = 0;
  for (int y = 10 + 24 + 60; y < 10 + 24 + 120; ++y)
    for (int x = 10 + 4 + 100; x < 10 + 4 + 200; ++x) dark += At(x, y) == 0x000000;
  EXPECT_EQ(dark, 0);
}

// A sheet's size is its page control's to give: the model holds it, as the picture shows it, and
// a save does not write it.
TEST_F(DesignerViewTest, SheetsSizedByTheirPageControlAreNotSaved) {
  const std::string before = PagesForm;
  TComponent& root = Open(before);
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  std::erase(saved, '\r');
  EXPECT_EQ(saved, before);
  EXPECT_EQ(Control("First").BoundsRect(), Rect(4, 24, 296, 196));
}

// Wherever the tabs stand, the sheet's bounds in the model are the ones the picture draws, and the
// page's edge is drawn around them: a column of tabs is as wide as its longest caption, a row as
// high as TabHeight.
TEST_F(DesignerViewTest, ModelAndPictureAgreeOnTheSheetWhereverTheTabsStand) {
  const struct {
    const char* Values;
    TRect Sheet;
    int EdgeRow;  // the row of the page's top edge, in the form
  } cases[] = {
      {"", Rect(4, 24, 196, 96), 20},
      {"    TabPosition = tpBottom\n", Rect(4, 4, 196, 76), 0},
      {"    TabHeight = 30\n", Rect(4, 34, 196, 96), 30},
      {"    TabPosition = tpLeft\n", Rect(142, 4, 196, 96), 0},
      {"    TabPosition = tpRight\n", Rect(4, 4, 58, 96), 0},
  };
  for (const auto& c : cases) {
    Open(std::string("object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
                     "  object Pages: TPageControl\n    Width = 200\n    Height = 100\n") +
         c.Values + "    object Sheet: TTabSheet\n      Caption = 'A rather long caption'\n    end\n  end\nend\n");
    const TControl& sheet = Control("Sheet");
    EXPECT_EQ(sheet.BoundsRect(), c.Sheet) << c.Values;
    EXPECT_EQ(Renderer->Layout().BoundsOf(sheet), sheet.BoundsRect()) << c.Values;
    if (c.EdgeRow > 0) {
      EXPECT_EQ(At(190, c.EdgeRow - 2), Face) << c.Values;
      EXPECT_TRUE(At(190, c.EdgeRow) != Face || At(190, c.EdgeRow + 1) != Face) << c.Values;
    }
  }
}

TEST_F(DesignerViewTest, ToolBarSizesItsButtons) {
  // A tool bar is top-aligned by its class: as wide as the form.
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 100\n"
      "  ClientHeight = 300\n"
      "  object Bar: TToolBar\n"
      "    Width = 100\n"
      "    Height = 60\n"
      "    ButtonWidth = 30\n"
      "    ButtonHeight = 24\n"
      "    object Placed: TToolButton\n"
      "      Left = 2\n"
      "      Top = 1\n"
      "    end\n"
      "    object Gap: TToolButton\n"
      "      Left = 32\n"
      "      Top = 1\n"
      "      Width = 6\n"
      "      Style = tbsSeparator\n"
      "    end\n"
      "    object Drop: TToolButton\n"
      "      Left = 38\n"
      "      Top = 1\n"
      "      Style = tbsDropDown\n"
      "    end\n"
      "    object Follows: TToolButton\n"
      "    end\n"
      "  end\n"
      "end\n");
  const struct {
    const char* Button;
    TRect Bounds;
  } cases[] = {
      {"Placed", Bounds(2, 1, 30, 24)},
      {"Gap", Bounds(32, 1, 6, 24)},
      {"Drop", Bounds(38, 1, 43, 24)},
      {"Follows", Bounds(0, 25, 30, 24)},  // no room left on the row: the bar wraps
  };
  for (const auto& c : cases) EXPECT_EQ(Renderer->Layout().BoundsOf(Control(c.Button)), c.Bounds) << c.Button;
}

TEST_F(DesignerViewTest, MainMenuBarLiesAboveTheClientArea) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  Menu = MainMenu1\n"
      "  object MainMenu1: TMainMenu\n"
      "    object FileItem: TMenuItem\n"
      "      Caption = '&File'\n"
      "    end\n"
      "  end\n"
      "end\n");
  auto& form = static_cast<const TWinControl&>(*Session->Roots().back());
  EXPECT_EQ(Renderer->Layout().MenuBarHeight(), DrawingLayout::MenuBarRow);
  EXPECT_EQ(Renderer->Device().Height(), form.Height() + DrawingLayout::MenuBarRow);
  const TPoint origin = FormRenderer::ClientOriginOnPicture(form, Renderer->Layout());
  EXPECT_EQ(Renderer->ClientToSurface({0, 0}), origin);
  EXPECT_EQ(origin.Y, 23 + DrawingLayout::MenuBarRow);
  // The frame goes round the whole picture, the bar included: its dark outer edge runs down the
  // right side to the bottom and along the bottom, below the client area's bottom.
  CairoDeviceContext& dc = Renderer->Device();
  const int right = dc.Width() - 1, bottom = dc.Height() - 1;
  EXPECT_EQ(origin.Y + form.ClientHeight() + 4, dc.Height());
  for (int y : {origin.Y, bottom - 10, bottom}) EXPECT_EQ(dc.PixelAt(right, y), 0x000000u) << "right side at " << y;
  for (int x : {4, right / 2, right}) EXPECT_EQ(dc.PixelAt(x, bottom), 0x000000u) << "bottom at " << x;
  EXPECT_EQ(dc.PixelAt(right / 2, bottom - 2), Face) << "the frame's face below the client area";
  // The item's caption is drawn in the bar.
  int dark = 0;
  for (int x = origin.X; x < origin.X + 40; ++x)
    for (int y = origin.Y - DrawingLayout::MenuBarRow; y < origin.Y; ++y)
      dark += Renderer->Device().PixelAt(x, y) == 0x000000;
  EXPECT_GT(dark, 5);
}

TEST_F(DesignerViewTest, DataModuleShowsItsIconsOnAPlainSurface) {
  TFormDesignerImpl& designer = Session->OpenDataModule("TDataModule1", "Data1");
  Session->Drop(designer.Root(), *Session->FindPaletteClass("TTable"), {}, TPoint{40, 50});
  ModulePicture picture(*designer.Root(), designer.Window(), &designer.Icons());
  picture.PaintAll();
  EXPECT_EQ(picture.Device().PixelAt(5, 5), 0xFFFFFF);
  EXPECT_EQ(picture.Device().PixelAt(40, 50), Face);  // the icon's raised edge and face
  EXPECT_EQ(picture.Device().PixelAt(41, 51), 0xFFFFFF);
  EXPECT_EQ(picture.Device().PixelAt(44, 52), Face);
}

// A frame is drawn as its client area alone: no caption bar, its children from the top-left.
TEST_F(DesignerViewTest, FrameHasNoWindowFrame) {
  Open(
      "object Frame1: TFrame1\n"
      "  Left = 0\n  Top = 0\n  Width = 200\n  Height = 100\n  TabOrder = 0\n"
      "  object Bottom: TPanel\n"
      "    Left = 0\n    Top = 80\n    Width = 200\n    Height = 20\n    Color = clRed\n    BevelOuter = bvNone\n"
      "  end\n"
      "end\n");
  auto& frame = static_cast<const TWinControl&>(*Session->Roots().back());
  EXPECT_TRUE(FormRenderer::IsFrame(frame));
  EXPECT_EQ(Renderer->Device().Width(), 200);
  EXPECT_EQ(Renderer->Device().Height(), 100);
  EXPECT_EQ(FormRenderer::ClientOriginOnPicture(frame, Renderer->Layout()), TPoint{});
  EXPECT_NE(Renderer->Device().PixelAt(100, 10), 0x000080u);  // no caption bar
  EXPECT_EQ(Renderer->Device().PixelAt(100, 99), Red);        // the bottom-anchored panel shows whole
}

// The caption bar's buttons follow the border style and icons: a dialog has only close.
TEST_F(DesignerViewTest, BorderStyleAndIconsChooseTheCaptionButtons) {
  // Close stands apart; maximise and minimise lie side by side: two groups of buttons.
  const struct {
    const char* Border;
    int Groups;
  } cases[] = {
      {"", 2},
      {"  BorderStyle = bsDialog\n", 1},
      {"  BorderIcons = [biSystemMenu]\n", 1},
      {"  BorderIcons = []\n", 0},
      {"  BorderStyle = bsToolWindow\n", 1},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Open(std::string("object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 100\n  Caption = ''\n") + c.Border +
         "end\n");
    // Along the middle row of the caption bar, from the right: what is not the bar's colour.
    int groups = 0;
    bool inGroup = false;
    for (int x = Renderer->Device().Width() - 6; x > 100; --x) {
      const bool button = Renderer->Device().PixelAt(x, 13) != 0x000080u;
      if (button && !inGroup) ++groups;
      inGroup = button;
    }
    EXPECT_EQ(groups, c.Groups) << c.Border;
  }
}

// What a control's file says of its look shows: colours, items, checks, disabled grey; and no
// name where the file gives no caption.
TEST_F(DesignerViewTest, ControlsShowWhatTheirFilesSay) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 400\n"
      "  ClientHeight = 300\n"
      "  object RedLabel: TLabel\n"
      "    Left = 10\n    Top = 10\n    Width = 60\n    Height = 16\n"
      "    Caption = 'Hello'\n    Font.Color = clRed\n"
      "  end\n"
      "  object EmptyLabel: TLabel\n"
      "    Left = 10\n    Top = 40\n    Width = 60\n    Height = 16\n"
      "  end\n"
      "  object EmptyEdit: TEdit\n"
      "    Left = 10\n    Top = 70\n    Width = 120\n    Height = 21\n"
      "  end\n"
      "  object Off: TButton\n"
      "    Left = 10\n    Top = 100\n    Width = 75\n    Height = 25\n"
      "    Caption = 'Off'\n    Enabled = False\n"
      "  end\n"
      "  object List: TListBox\n"
      "    Left = 150\n    Top = 10\n    Width = 100\n    Height = 80\n"
      "    Items.Strings = (\n      'one'\n      'two')\n    Font.Color = clBlue\n"
      "  end\n"
      "  object Choice: TRadioGroup\n"
      "    Left = 150\n    Top = 100\n    Width = 120\n    Height = 80\n"
      "    Items.Strings = (\n      'a'\n      'b')\n    ItemIndex = 1\n"
      "  end\n"
      "end\n");
  // How many pixels of a colour a part of a control shows (the whole control when inset is 0),
  // the designer's black grid dots left out.
  auto count = [&](const char* name, std::uint32_t rgb, TRect part = {}) {
    const TControl& c = Control(name);
    if (part == TRect{}) part = Rect(0, 0, c.Width(), c.Height());
    int n = 0;
    for (int y = c.Top() + part.Top; y < c.Top() + part.Bottom; ++y)
      for (int x = c.Left() + part.Left; x < c.Left() + part.Right; ++x)
        n += At(x, y) == rgb && (x % 8 != 0 || y % 8 != 0);
    return n;
  };
  EXPECT_GT(count("RedLabel", Red), 5);
  EXPECT_EQ(count("EmptyLabel", 0x000000), 0);
  EXPECT_EQ(count("EmptyEdit", 0x000000, Rect(2, 2, 118, 19)), 0);
  EXPECT_GT(count("Off", 0x808080, Rect(3, 3, 72, 22)), 5);
  EXPECT_EQ(count("Off", 0x000000, Rect(3, 3, 72, 22)), 0);
  EXPECT_GT(count("List", Blue), 10);
  // The second item's radio button has its dot, the first's not: a column through the boxes has
  // more black in the lower half.
  EXPECT_GT(count("Choice", 0x000000, Rect(11, 40, 18, 80)), count("Choice", 0x000000, Rect(11, 0, 18, 40)));
}

// A splitter takes its parent's colour while ParentColor holds (so on a plain form it is the
// form's face, not the window colour its class would have); its own Color, or ParentColor off,
// gives it the class's own. A sheet keeps its own face on a page control of the window colour.
TEST_F(DesignerViewTest, SplittersShowTheirParentsColour) {
  Open(
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 300\n"
      "  object Pages: TPageControl\n    Left = 0\n    Top = 200\n    Width = 100\n    Height = 100\n"
      "    object Sheet: TTabSheet\n      Caption = 'A'\n    end\n  end\n"
      "  object OnForm: TSplitter\n    Left = 0\n    Top = 0\n    Width = 5\n    Height = 200\n  end\n"
      "  object Teal: TPanel\n    Left = 100\n    Top = 0\n    Width = 200\n    Height = 200\n"
      "    Color = clTeal\n    BevelOuter = bvNone\n"
      "    object OnTeal: TSplitter\n      Left = 0\n      Top = 0\n      Width = 5\n      Height = 200\n    end\n"
      "    object Red: TSplitter\n      Left = 50\n      Top = 0\n      Width = 5\n      Height = 200\n"
      "      Color = clRed\n    end\n"
      "    object Own: TSplitter\n      Left = 100\n      Top = 0\n      Width = 5\n      Height = 200\n"
      "      ParentColor = False\n    end\n  end\nend\n");
  // Aligned to the left, as splitters are unless told otherwise: one beside the other.
  EXPECT_EQ(At(2, 101), Face);
  EXPECT_EQ(At(102, 101), 0x008080u);
  EXPECT_EQ(At(107, 101), Red);
  EXPECT_EQ(At(112, 101), 0xFFFFFFu);
  EXPECT_EQ(At(80, 270), Face);  // on the sheet
}

// A control shows its parent's colour, up the chain, while ParentColor holds: as its class has it
// (a scroll box, a group box, a label) unless its file gives a Color of its own or
// sets ParentColor. A class without it (an edit) keeps its own colour.
TEST_F(DesignerViewTest, ControlsShowTheirParentsColourWhileParentColorHolds) {
  Open(
      "object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 200\n  Color = clTeal\n"
      "  object Box: TScrollBox\n    Left = 0\n    Top = 0\n    Width = 200\n    Height = 100\n"
      "    BorderStyle = bsNone\n"
      "    object Group: TGroupBox\n      Left = 10\n      Top = 10\n      Width = 80\n      Height = 80\n    end\n"
      "    object Own: TScrollBox\n      Left = 100\n      Top = 10\n      Width = 40\n      Height = 40\n"
      "      BorderStyle = bsNone\n      Color = clRed\n"
      "      object OnRed: TLabel\n        Left = 0\n        Top = 20\n        Width = 30\n        Height = 15\n"
      "        AutoSize = False\n      end\n    end\n"
      "    object Plain: TScrollBox\n      Left = 150\n      Top = 10\n      Width = 40\n      Height = 40\n"
      "      BorderStyle = bsNone\n      ParentColor = False\n    end\n  end\n"
      "  object Entry: TEdit\n    Left = 210\n    Top = 10\n    Width = 80\n    Height = 21\n  end\n"
      "end\n");
  constexpr std::uint32_t Teal = 0x008080, White = 0xFFFFFF;
  const struct {
    const char* Where;
    int X, Y;
    std::uint32_t Rgb;
  } cases[] = {
      {"the scroll box on the form", 5, 95, Teal},
      {"the group box in it", 50, 60, Teal},
      {"a scroll box of its own colour", 130, 15, Red},
      {"a label on it", 110, 35, Red},
      {"a scroll box that does not follow its parent", 170, 30, White},
      {"an edit", 280, 20, White},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.X, c.Y), c.Rgb) << c.Where;
}

// A frame that takes its parent's colour, as frames do, shows the face it stands on in the
// designer, not its class's window colour.
TEST_F(DesignerViewTest, FrameShowsTheFaceWhileItTakesItsParentsColour) {
  Open(
      "object Frame1: TFrame1\n  Left = 0\n  Top = 0\n  Width = 100\n  Height = 80\n  TabOrder = 0\n"
      "  object Group: TGroupBox\n    Left = 10\n    Top = 10\n    Width = 50\n    Height = 50\n  end\nend\n");
  ASSERT_TRUE(FormRenderer::IsFrame(dynamic_cast<const TWinControl&>(*Session->Roots().back())));
  EXPECT_EQ(At(80, 70), Face);
  EXPECT_EQ(At(30, 40), Face);
}

// A link label shows its caption as text on its parent's colour, from its top left, the part its
// <a> tags mark in the colour of links and underlined, the tags left out.
TEST_F(DesignerViewTest, LinkLabelsShowTheirLinksOnTheirParentsColour) {
  Open(
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 100\n  Color = clTeal\n"
      "  object Link: TLinkLabel\n    Left = 10\n    Top = 10\n    Width = 250\n    Height = 20\n"
      "    Caption = 'WW <a href=\"http://x\">WWWW</a> WW'\n  end\nend\n");
  constexpr std::uint32_t Teal = 0x008080;
  // Ink by its kind: the text's (near black) and the links' (blue, no red), 1 where it is.
  const auto ink = [this](std::uint32_t (*kind)(std::uint32_t)) {
    return [this, kind](int x, int y) { return kind(At(x, y)); };
  };
  const auto plain = ink([](std::uint32_t p) { return std::uint32_t{(p & 0xC0C0C0) == 0}; });
  const auto link = ink([](std::uint32_t p) { return std::uint32_t{(p & 0xFF) > 0xA0 && (p >> 16) < 0x40}; });
  const int text = CountIn(plain, Rect(10, 10, 260, 30), 1), links = CountIn(link, Rect(10, 10, 260, 30), 1);
  EXPECT_GT(text, 10);
  EXPECT_GT(links, text);  // four letters of eight, and the underline
  EXPECT_EQ(At(255, 27), Teal);
  // No tag shows: the text ends well before the label does.
  EXPECT_EQ(CountIn(plain, Rect(180, 10, 260, 30), 1) + CountIn(link, Rect(180, 10, 260, 30), 1), 0);
}

// An image shows its picture (here a PNG stretched over it); a damaged one a crossed box, with a
// warning that names it.
TEST_F(DesignerViewTest, ImagesShowTheirPicturesAndDamagedOnesAWarning) {
  const std::string png = "\x09TPngImage" + PngFixture(2, 2, 0xFF0000FF);
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  object Good: TImage\n"
      "    Left = 10\n    Top = 10\n    Width = 40\n    Height = 40\n    Stretch = True\n"
      "    Picture.Data = {" +
      Hex(png) +
      "}\n"
      "  end\n"
      "  object Bad: TImage\n"
      "    Left = 100\n    Top = 10\n    Width = 40\n    Height = 40\n"
      "    Picture.Data = {" +
      Hex(png.substr(0, png.size() / 2)) +
      "}\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(At(10 + 20, 10 + 20), Blue);
  EXPECT_EQ(At(10 + 39, 10 + 39), Blue);
  EXPECT_EQ(At(100 + 20, 10 + 20), 0xC0C0C0u);  // the cross, on white
  EXPECT_EQ(At(100 + 10, 10 + 20), 0xFFFFFFu);
  ASSERT_EQ(Renderer->Warnings().size(), 1u);
  EXPECT_EQ(Renderer->Warnings()[0].rfind("Bad.Picture: PNG", 0), 0u) << Renderer->Warnings()[0];
}

// A tool button shows the image of its ImageIndex from its bar's image list.
// A tool button's image stands in the middle of its face, above its caption when the bar shows
// captions, and at its left, the caption beside it, when the bar lists them.
TEST_F(DesignerViewTest, ToolButtonsShowTheirImages) {
  std::string list = "Li";
  for (std::uint32_t v : {1u, 2u, 2u}) Put32(list, v);
  for (int i = 0; i < 4; ++i) Put32(list, 0xFFFF0000u);  // red, opaque
  const struct {
    const char* Bar;
    TPoint Image;  // the 2 by 2 image's top left in the 60 by 22 button
  } cases[] = {
      {"", {29, 10}},
      {"    ShowCaptions = True\n", {29, 3}},
      {"    ShowCaptions = True\n    List = True\n", {3, 10}},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(c.Bar);
    Open(std::string("object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
                     "  object Bar: TToolBar\n    Width = 300\n    Height = 26\n    ButtonWidth = 60\n"
                     "    Images = Icons\n") +
         c.Bar +
         "    object Shown: TToolButton\n      Left = 0\n      Top = 0\n      ImageIndex = 0\n"
         "      Caption = 'Add'\n    end\n  end\n"
         "  object Icons: TImageList\n    Width = 2\n    Height = 2\n    Left = 100\n    Top = 100\n    Bitmap = {" +
         Hex(list) + "}\n  end\nend\n");
    EXPECT_EQ(At(c.Image.X, c.Image.Y), Red);
    EXPECT_EQ(At(c.Image.X + 1, c.Image.Y + 1), Red);
    EXPECT_NE(At(c.Image.X + 3, c.Image.Y + 1), Red);
  }
  // Listed, the caption stands beside the image, in the middle of the face's height.
  auto dark = [this](int x, int y) { return (At(x, y) & 0x808080) == 0 ? 0u : 1u; };
  EXPECT_GT(CountIn(dark, Rect(8, 5, 40, 17), 0), 10);
  EXPECT_EQ(CountIn(dark, Rect(0, 0, 6, 22), 0), 0);
  EXPECT_EQ(CountIn(dark, Rect(8, 0, 40, 4), 0), 0);
}

// A page control's tab shows its sheet's image from the page control's Images left of its
// caption, and is as much wider; a sheet without an image has a plain tab.
TEST_F(DesignerViewTest, TabsShowTheirSheetsImages) {
  std::string list = "Li";
  for (std::uint32_t v : {1u, 2u, 2u}) Put32(list, v);
  for (int i = 0; i < 4; ++i) Put32(list, 0xFFFF0000u);  // red, opaque
  Open(
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
      "  object Pages: TPageControl\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = 200\n"
      "    Images = Icons\n    ActivePage = Plain\n"
      "    object Pictured: TTabSheet\n      Caption = 'A'\n      ImageIndex = 0\n    end\n"
      "    object Plain: TTabSheet\n      Caption = 'A'\n    end\n  end\n"
      "  object Icons: TImageList\n    Width = 2\n    Height = 2\n    Left = 100\n    Top = 100\n    Bitmap = {" +
      Hex(list) + "}\n  end\nend\n");
  const std::vector<PageTab> tabs = PageTabsOf(Control("Pages"), Renderer->Device(), Renderer->Layout());
  ASSERT_EQ(tabs.size(), 2u);
  // As much wider as its image and the gap after it; the active tab stands out by 2 on each side.
  EXPECT_EQ(tabs[0].Bounds.Width(), tabs[1].Bounds.Width() - 4 + 2 + 4);
  auto at = [this](int x, int y) { return At(x, y); };
  EXPECT_EQ(CountIn(at, tabs[0].Bounds, Red), 4);
  EXPECT_EQ(CountIn(at, tabs[1].Bounds, Red), 0);
}

// Characters the form's face lacks come from a face that has them, as fontconfig offers it:
// two different Chinese characters draw differently, not as the same empty box.
TEST_F(DesignerViewTest, ChineseCaptionsDrawInAFaceThatHasThem) {
  CairoDeviceContext dc(40, 20);
  DeviceContext::FontSpec font;
  font.Name = "MS Sans Serif";
  font.Size = 12;
  auto picture = [&](const char* text) {
    dc.FillRect(Rect(0, 0, 40, 20), 0xFFFFFF);
    dc.Text(2, 2, text, font, 0x000000, Rect(0, 0, 40, 20));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) pixels.push_back(dc.PixelAt(x, y));
    return pixels;
  };
  EXPECT_NE(picture("\xe4\xb8\xad"), picture("\xe6\x96\x87"));  // U+4E2D, U+6587
  EXPECT_GT(dc.TextExtent("\xe4\xb8\xad", font).X, 8);
}

}  // namespace

// A button with no caption of its own shows its action's, as a button with a caption shows that.
TEST_F(DesignerViewTest, ButtonsLinkedToAnActionShowItsCaption) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  object Linked: TButton\n"
      "    Left = 10\n    Top = 10\n    Width = 75\n    Height = 25\n    Action = Start\n"
      "  end\n"
      "  object Unlinked: TButton\n"
      "    Left = 10\n    Top = 50\n    Width = 75\n    Height = 25\n"
      "  end\n"
      "  object Actions: TActionList\n"
      "    Left = 200\n    Top = 150\n"
      "    object Start: TAction\n      Caption = '&Start'\n    end\n"
      "  end\n"
      "end\n");
  auto at = [this](int x, int y) { return At(x, y); };
  EXPECT_GT(CountIn(at, Rect(13, 13, 82, 32), 0x000000), 10);
  EXPECT_EQ(CountIn(at, Rect(13, 53, 82, 72), 0x000000), 0);
}

// A container's client size in its file was measured against the size its file gives: once it is
// aligned to fill its parent (its border spacing left out), its children start at its corner and
// reach its far side, not a few pixels in and cut off.
TEST_F(DesignerViewTest, AlignedContainerPlacesItsChildrenFromItsCorner) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 200\n"
      "  ClientHeight = 100\n"
      "  object Outer: TPanel\n"
      "    Left = 3\n    Top = 3\n    Width = 194\n    Height = 94\n    Align = alClient\n    BevelOuter = bvNone\n"
      "    ClientWidth = 194\n    ClientHeight = 94\n"
      "    object Corner: TPanel\n"
      "      Left = 0\n      Top = 0\n      Width = 20\n      Height = 20\n      Color = clRed\n"
      "      BevelOuter = bvNone\n"
      "    end\n"
      "    object Side: TPanel\n"
      "      Left = 174\n      Top = 0\n      Width = 20\n      Height = 94\n      Align = alRight\n"
      "      Color = clBlue\n      BevelOuter = bvNone\n"
      "    end\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(Renderer->Layout().ClientOffset(Control("Outer")), TPoint{});
  EXPECT_EQ(At(1, 1), Red);
  EXPECT_EQ(At(199, 50), Blue);
}

// A control of a class no catalogue knows looks like the standard control its name says it
// extends (a combo box with its button, a memo's white field); a name that says nothing keeps
// the grey box.
TEST_F(DesignerViewTest, UnknownClassesLookLikeTheControlTheirNameSays) {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  TComponent& root = OpenFormBytes(*Session,
                                   "object Form1: TForm1\n"
                                   "  ClientWidth = 300\n"
                                   "  ClientHeight = 200\n"
                                   "  object Combo: TComboBoxWithDelItems\n"
                                   "    Left = 10\n    Top = 10\n    Width = 120\n    Height = 23\n"
                                   "  end\n"
                                   "  object Editor: TSynMemo\n"
                                   "    Left = 10\n    Top = 50\n    Width = 120\n    Height = 60\n"
                                   "  end\n"
                                   "  object Viewer: TViewerControl\n"
                                   "    Left = 150\n    Top = 50\n    Width = 120\n    Height = 60\n"
                                   "  end\n"
                                   "end\n",
                                   options);
  Renderer = std::make_unique<FormRenderer>(static_cast<TWinControl&>(root));
  Renderer->PaintAll();
  EXPECT_EQ(At(20, 21), 0xFFFFFFu);  // the combo box's field
  auto at = [this](int x, int y) { return At(x, y); };
  EXPECT_GT(CountIn(at, Rect(112, 12, 128, 31), 0x000000), 5);  // its arrow
  EXPECT_EQ(At(70, 80), 0xFFFFFFu);                             // the memo's field
  EXPECT_EQ(At(155, 55), Face);                                 // the grey box
}

// A tool bar of a class no catalogue knows sizes its buttons as the standard one does.
TEST_F(DesignerViewTest, ToolBarOfAnUnknownClassSizesItsButtons) {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  TComponent& root = OpenFormBytes(*Session,
                                   "object Form1: TForm1\n"
                                   "  ClientWidth = 300\n"
                                   "  ClientHeight = 200\n"
                                   "  object Bar: TToolBarAdv\n"
                                   "    Width = 300\n    Height = 26\n"
                                   "    object First: TToolButton\n      Left = 1\n      Top = 2\n    end\n"
                                   "  end\n"
                                   "end\n",
                                   options);
  Renderer = std::make_unique<FormRenderer>(static_cast<TWinControl&>(root));
  Renderer->PaintAll();
  EXPECT_EQ(Renderer->Layout().BoundsOf(Control("First")), Bounds(1, 2, 23, 22));
}

// A tool bar whose list shows the pictures of an image collection (a virtual image list) shows
// the collection's picture of each item's name, at the list's size; an IL-format list's images
// show as a raw one's do.
TEST_F(DesignerViewTest, ToolButtonsShowImagesOfCollectionsAndSystemImageLists) {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  const std::string blue = Hex(PngFixture(2, 2, 0xFF0000FF)), red = Hex(PngFixture(2, 2, 0xFFFF0000));
  TComponent& root =
      OpenFormBytes(*Session,
                    "object Form1: TForm1\n"
                    "  ClientWidth = 300\n"
                    "  ClientHeight = 200\n"
                    "  object Bar: TToolBar\n"
                    "    Width = 300\n    Height = 26\n    Images = Virtual\n"
                    "    object Shown: TToolButton\n      Left = 0\n      Top = 0\n      ImageIndex = 0\n"
                    "    end\n"
                    "  end\n"
                    "  object Other: TToolBar\n"
                    "    Top = 100\n    Width = 300\n    Height = 26\n    Images = System\n"
                    "    object Second: TToolButton\n      Left = 0\n      Top = 0\n      ImageIndex = 1\n"
                    "    end\n"
                    "  end\n"
                    "  object Virtual: TVirtualImageList\n"
                    "    Width = 6\n    Height = 6\n    ImageCollection = Pictures\n"
                    "    Images = <\n      item\n        CollectionIndex = 0\n"
                    "        CollectionName = 'red'\n        Name = 'red'\n      end>\n"
                    "    Left = 100\n    Top = 150\n"
                    "  end\n"
                    "  object Pictures: TImageCollection\n"
                    "    Images = <\n"
                    "      item\n        Name = 'blue'\n        SourceImages = <\n          item\n"
                    "            Image.Data = {" +
                        blue +
                        "}\n          end>\n      end\n"
                        "      item\n        Name = 'red'\n        SourceImages = <\n          item\n"
                        "            Image.Data = {" +
                        red +
                        "}\n          end>\n      end>\n"
                        "    Left = 200\n    Top = 150\n"
                        "  end\n"
                        "  object System: TImageList\n"
                        "    Width = 2\n    Height = 2\n    Left = 150\n    Top = 150\n    Bitmap = {" +
                        Hex(WindowsImageListFixture()) +
                        "}\n"
                        "  end\n"
                        "end\n",
                    options);
  Renderer = std::make_unique<FormRenderer>(static_cast<TWinControl&>(root));
  Renderer->PaintAll();
  // The 6 by 6 picture in the middle of the 23 by 22 button, by the name, not the place.
  EXPECT_EQ(At(9, 9), Red);
  EXPECT_EQ(At(13, 13), Red);
  EXPECT_NE(At(17, 11), Red);
  // The second image of the IL list, blue, 2 by 2.
  EXPECT_EQ(At(10, 36), Blue);  // the second bar lies below the first, both top-aligned
  EXPECT_EQ(At(11, 37), Blue);
}

// On a bar that shows captions an AutoSize button is as wide as its caption needs (never less
// than ButtonWidth) and the next one follows it; a button that is not AutoSize, or one on a bar
// without captions, keeps ButtonWidth.
TEST_F(DesignerViewTest, AutoSizeToolButtonsAreAsWideAsTheirCaptions) {
  for (const bool captions : {true, false}) {
    TearDown();
    SetUp();
    SCOPED_TRACE(captions);
    Open(std::string("object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 100\n"
                     "  object Bar: TToolBar\n    Width = 400\n    Height = 26\n    ButtonWidth = 30\n") +
         (captions ? "    ShowCaptions = True\n" : "") +
         "    object Long: TToolButton\n      AutoSize = True\n      Caption = 'Use the &global scheme settings'\n"
         "    end\n"
         "    object Short: TToolButton\n      AutoSize = True\n      Caption = 'A'\n    end\n"
         "    object Fixed: TToolButton\n      Caption = 'Use the global scheme settings'\n    end\n  end\nend\n");
    const TRect longOne = Renderer->Layout().BoundsOf(Control("Long"));
    const TRect shortOne = Renderer->Layout().BoundsOf(Control("Short"));
    const TRect fixed = Renderer->Layout().BoundsOf(Control("Fixed"));
    EXPECT_EQ(longOne.Width() > 150, captions);
    EXPECT_EQ(shortOne, Bounds(longOne.Right, 0, 30, 22));
    EXPECT_EQ(fixed, Bounds(shortOne.Right, 0, 30, 22));
    if (captions) {
      // The whole caption shows: dark pixels reach its button's last quarter.
      auto at = [this](int x, int y) { return At(x, y); };
      EXPECT_GT(CountIn(at, Rect(longOne.Right - longOne.Width() / 4, 2, longOne.Right - 2, 20), 0x000000), 5);
    }
  }
  // Where the file places the buttons for a narrower face, those after the wider one follow it, in
  // the order of their places: the separator placed between the two comes between them.
  TearDown();
  SetUp();
  Open(
      "object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 100\n"
      "  object Bar: TToolBar\n    Width = 400\n    Height = 26\n    ShowCaptions = True\n"
      "    object Long: TToolButton\n      Left = 1\n      Top = 0\n      AutoSize = True\n"
      "      Caption = 'Use the global scheme settings'\n    end\n"
      "    object Next: TToolButton\n      Left = 60\n      Top = 0\n      AutoSize = True\n      Caption = 'B'\n"
      "    end\n"
      "    object Gap: TToolButton\n      Left = 50\n      Top = 0\n      Width = 10\n      Style = tbsSeparator\n"
      "    end\n  end\nend\n");
  const TRect longOne = Renderer->Layout().BoundsOf(Control("Long"));
  EXPECT_EQ(longOne.Left, 1);
  EXPECT_EQ(Renderer->Layout().BoundsOf(Control("Gap")), Bounds(longOne.Right, 0, 10, 22));
  EXPECT_EQ(Renderer->Layout().BoundsOf(Control("Next")), Bounds(longOne.Right + 10, 0, 23, 22));
}

// Tabs at the left stand one under the other in a column as wide as the widest caption, and the
// sheets fill the page beside it; at the right likewise, mirrored.
TEST_F(DesignerViewTest, TabsAtASideStandInAColumnBesideTheSheets) {
  for (const char* side : {"tpLeft", "tpRight"}) {
    TearDown();
    SetUp();
    Open(std::string("object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 300\n"
                     "  object Pages: TPageControl\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = 200\n"
                     "    TabPosition = ") +
         side +
         "\n"
         "    object First: TTabSheet\n      Caption = 'A rather long caption'\n"
         "      object OnFirst: TPanel\n        Left = 0\n        Top = 0\n        Width = 10\n        Height = 10\n"
         "        Color = clRed\n        BevelOuter = bvNone\n      end\n    end\n"
         "    object Second: TTabSheet\n      Caption = 'B'\n    end\n  end\nend\n");
    SCOPED_TRACE(side);
    const int column = Renderer->Layout().TabColumnWidth(Control("Pages"));
    EXPECT_GT(column, 60);
    const TRect sheet = Renderer->Layout().BoundsOf(Control("First"));
    const bool left = std::string(side) == "tpLeft";
    EXPECT_EQ(sheet, left ? Rect(column + 4, 4, 296, 196) : Rect(4, 4, 296 - column, 196));
    EXPECT_EQ(At(sheet.Left + 5, sheet.Top + 5), Red);
    // The sheet is a plain page: its caption is only on its tab.
    EXPECT_EQ(CountIn([this](int x, int y) { return At(x, y); },
                      Rect(sheet.Left + 20, sheet.Top + 20, sheet.Right - 2, sheet.Bottom - 2), 0x000000),
              0);
    // The second tab lies under the first, inside the column.
    auto at = [this](int x, int y) { return At(x, y); };
    const int tabLeft = left ? 4 : 300 - column + 4;
    EXPECT_GT(CountIn(at, Rect(tabLeft, 24, tabLeft + 20, 42), 0x000000), 3);  // its caption, "B"
  }
}

// A page control that shows no tabs has none to draw or press, and its sheet fills its page.
TEST_F(DesignerViewTest, PageControlWithoutTabsGivesItsSheetTheWholePage) {
  Open(
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
      "  object Pages: TPageControl\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = 100\n"
      "    ShowTabs = False\n"
      "    object Only: TTabSheet\n      Caption = 'Hidden caption'\n    end\n  end\nend\n");
  EXPECT_EQ(Renderer->Layout().BoundsOf(Control("Only")), Rect(4, 4, 296, 96));
  EXPECT_EQ(Control("Only").BoundsRect(), Rect(4, 4, 296, 96));
  EXPECT_TRUE(PageTabsOf(Control("Pages"), Renderer->Device(), Renderer->Layout()).empty());
  auto at = [this](int x, int y) { return At(x, y); };
  EXPECT_EQ(CountIn(at, Rect(2, 2, 150, 24), 0x000000), 0);  // no caption where a tab would be
}

// A tab control without sheets measures its column of tabs from its Tabs, as wide as the widest,
// and draws each text in it.
TEST_F(DesignerViewTest, TabControlAtASideMeasuresItsColumnFromItsTabs) {
  for (const char* side : {"tpLeft", "tpRight"}) {
    TearDown();
    SetUp();
    Open(std::string("object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 300\n"
                     "  object Tabs: TTabControl\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = 200\n"
                     "    TabPosition = ") +
         side + "\n    Tabs.Strings = (\n      'B'\n      'A rather long caption'\n    )\n  end\nend\n");
    SCOPED_TRACE(side);
    const int column = Renderer->Layout().TabColumnWidth(Control("Tabs"));
    EXPECT_GT(column, 60);
    EXPECT_LT(column, 200);
    auto at = [this](int x, int y) { return At(x, y); };
    const int tabLeft = std::string(side) == "tpLeft" ? 4 : 300 - column + 4;
    EXPECT_GT(CountIn(at, Rect(tabLeft, 24, tabLeft + column - 8, 42), 0x000000), 20);  // the long text
  }
}

// A top-level item of the main menu shows its image from the menu's list (its action's, when it
// gives none) left of its caption.
TEST_F(DesignerViewTest, MenuBarItemsShowTheirImages) {
  std::string list = "Li";
  for (std::uint32_t v : {1u, 2u, 2u}) Put32(list, v);
  for (int i = 0; i < 4; ++i) Put32(list, 0xFFFF0000u);  // red, opaque
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  Menu = MainMenu1\n"
      "  object MainMenu1: TMainMenu\n"
      "    Images = Icons\n"
      "    object FileItem: TMenuItem\n      Caption = 'File'\n      Action = Open\n    end\n"
      "  end\n"
      "  object Actions: TActionList\n"
      "    Left = 200\n    Top = 150\n"
      "    object Open: TAction\n      ImageIndex = 0\n    end\n"
      "  end\n"
      "  object Icons: TImageList\n"
      "    Width = 2\n    Height = 2\n    Left = 100\n    Top = 100\n    Bitmap = {" +
      Hex(list) +
      "}\n"
      "  end\n"
      "end\n");
  const TPoint origin = Renderer->ClientToSurface({0, 0});
  const int barTop = origin.Y - DrawingLayout::MenuBarRow;
  EXPECT_EQ(Renderer->Device().PixelAt(origin.X + 8, barTop + 9), Red);
  EXPECT_EQ(Renderer->Device().PixelAt(origin.X + 9, barTop + 10), Red);
  EXPECT_NE(Renderer->Device().PixelAt(origin.X + 11, barTop + 10), Red);
}

// A caption that filled its control in the face the file was made with, and is wider in the
// picture's, is drawn narrower to fit rather than cut: all of it shows within the control.
TEST_F(DesignerViewTest, CaptionWiderThanItsControlIsCondensedToFit) {
  const std::string caption = "Find MMMMWWWW";
  // On a plain panel, where the designer's grid does not show.
  auto controls = [&](int width) {
    return "  object Plain: TPanel\n    Width = 400\n    Height = 100\n    BevelOuter = bvNone\n"
           "  object Wide: TCheckBox\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = 19\n"
           "    Caption = '" +
           caption +
           "'\n  end\n"
           "  object Narrow: TCheckBox\n    Left = 0\n    Top = 40\n    Width = " +
           std::to_string(width) + "\n    Height = 19\n    Caption = '" + caption + "'\n  end\n  end\n";
  };
  // The width the caption takes in the picture's face, from the wide box's dark columns.
  auto darkColumns = [this](int top, int right) {
    int last = -1, count = 0;
    for (int x = 0; x < right; ++x)
      for (int y = top; y < top + 19; ++y)
        if ((At(x, y) & 0xFF) < 0x60) {
          last = x;
          ++count;
        }
    return std::pair{last, count};
  };
  Open("object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 100\n" + controls(300) + "end\n");
  const auto [end, wholeInk] = darkColumns(0, 300);
  ASSERT_GT(end, 40);
  const int width = (end + 1) * 85 / 100;  // 15% too narrow for it
  TearDown();
  SetUp();
  Open("object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 100\n" + controls(width) + "end\n");
  const auto [narrowEnd, narrowInk] = darkColumns(40, 400);
  EXPECT_LT(narrowEnd, width);
  EXPECT_GT(narrowInk, wholeInk * 86 / 100) << wholeInk;  // the last letters too, not cut off
}

// The designer shows a control hidden at run time, windowed or not, with what it holds.
TEST_F(DesignerViewTest, ControlsHiddenAtRunTimeShowInTheDesigner) {
  Open(
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
      "  object Hidden: TPanel\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 80\n"
      "    Color = clRed\n    BevelOuter = bvNone\n    Visible = False\n"
      "    object Inside: TPanel\n      Left = 50\n      Top = 40\n      Width = 20\n      Height = 20\n"
      "      Color = clBlue\n      BevelOuter = bvNone\n    end\n  end\n"
      "  object HiddenShape: TShape\n    Left = 150\n    Top = 10\n    Width = 50\n    Height = 50\n"
      "    Brush.Color = clBlue\n    Visible = False\n  end\n"
      "end\n");
  EXPECT_EQ(At(20, 20), Red);
  EXPECT_EQ(At(10 + 55, 10 + 45), Blue);
  EXPECT_EQ(At(175, 35), Blue);
}

// A form of the LCL hides a control hidden at run time in the designer too, as that library's
// designer does: it is not drawn, takes no room among the aligned ones, and is not found at a
// point. A form of the VCL shows it and gives it its room.
TEST_F(DesignerViewTest, LclFormsHideTheirHiddenControlsInTheDesigner) {
  const std::string text =
      "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
      "  object Hidden: TPanel\n    Left = 0\n    Top = 0\n    Width = 100\n    Height = 200\n    Align = alLeft\n"
      "    Color = clRed\n    BevelOuter = bvNone\n    Visible = False\n  end\n"
      "  object Rest: TPanel\n    Left = 100\n    Top = 0\n    Width = 200\n    Height = 200\n    Align = alClient\n"
      "    Color = clBlue\n    BevelOuter = bvNone\n  end\nend\n";
  const struct {
    const char* File;
    std::uint32_t Left;  // at (50, 100)
    int RestLeft;
  } cases[] = {{"form.lfm", Blue, 0}, {"form.dfm", Red, 100}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(c.File);
    TComponent& root = OpenFormBytes(*Session, text, {}, c.File);
    Renderer = std::make_unique<FormRenderer>(dynamic_cast<TWinControl&>(root));
    Renderer->PaintAll();
    EXPECT_EQ(At(50, 100), c.Left);
    EXPECT_EQ(At(250, 100), Blue);
    EXPECT_EQ(Control("Rest").Left(), c.RestLeft);
    const bool hiddenFound = Renderer->ControlAt(Renderer->ClientToSurface({50, 100})) == &Control("Hidden");
    EXPECT_EQ(hiddenFound, c.Left == Red);
  }
}

// A panel, a speed button or a tool button (on a bar that shows captions) whose ShowCaption is
// off shows no caption; one whose ShowCaption holds shows it.
TEST_F(DesignerViewTest, ControlsThatKeepTheirCaptionsToThemselvesShowNone) {
  const struct {
    const char* Objects;  // the control named C, 80 by 30 at the form's top left
  } cases[] = {
      {"  object C: TPanel\n    Left = 0\n    Top = 0\n    Width = 80\n    Height = 30\n    Caption = 'WWWW'\n"
       "    BevelOuter = bvNone\n%s  end\n"},
      {"  object C: TSpeedButton\n    Left = 0\n    Top = 0\n    Width = 80\n    Height = 30\n"
       "    Caption = 'WWWW'\n%s  end\n"},
      {"  object Bar: TToolBar\n    Left = 0\n    Top = 0\n    Width = 200\n    Height = 30\n"
       "    ButtonWidth = 80\n    ButtonHeight = 30\n    ShowCaptions = True\n"
       "    object C: TToolButton\n      Left = 0\n      Top = 0\n      Caption = 'WWWW'\n%s    end\n  end\n"},
  };
  for (const auto& c : cases) {
    for (const bool shown : {true, false}) {
      TearDown();
      SetUp();
      std::string objects = c.Objects;
      objects.replace(objects.find("%s"), 2, shown ? "" : "    ShowCaption = False\n");
      SCOPED_TRACE(objects);
      Open("object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 100\n" + objects + "end\n");
      const TRect r = Renderer->PictureRect(Control("C"));
      int ink = 0;
      for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
        for (int x = r.Left + 3; x < r.Right - 3; ++x) ink += (Renderer->Device().PixelAt(x, y) & 0xC0C0C0) == 0;
      if (shown) EXPECT_GT(ink, 10);
      else EXPECT_EQ(ink, 0);
    }
  }
}

// An edit with a button (a file name edit) shows its file name in a field and its button, as wide
// as its ButtonWidth, at its right.
TEST_F(DesignerViewTest, EditsWithAButtonShowTheirTextAndTheirButton) {
  TComponent& root = OpenFormBytes(*Session,
                                   "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 100\n"
                                   "  object Name: TFileNameEdit\n    Left = 10\n    Top = 10\n    Width = 200\n"
                                   "    Height = 30\n    ButtonWidth = 40\n    FileName = 'WWWW'\n  end\nend\n",
                                   {}, "form.lfm");
  Renderer = std::make_unique<FormRenderer>(dynamic_cast<TWinControl&>(root));
  Renderer->PaintAll();
  const auto ink = [this](int x, int y) { return std::uint32_t{(At(x, y) & 0xC0C0C0) == 0}; };
  EXPECT_GT(CountIn(ink, Rect(14, 14, 100, 36), 1), 10);  // the name
  EXPECT_EQ(At(150, 25), 0xFFFFFFu);                      // the field
  EXPECT_EQ(At(175, 14), Face);                           // the button
  EXPECT_GT(CountIn(ink, Rect(172, 14, 208, 36), 1), 2);  // its ellipsis
}

// A wrapped line a little wider in the picture's face than its memo is condensed onto its one
// line, as it stood in the file's face, rather than broken with its last word alone below it.
TEST_F(DesignerViewTest, WrappedLineSlightlyTooWideStaysOnItsLine) {
  const std::string line = "This program tests the options of our class, a class which";
  CairoDeviceContext measure(1, 1);
  const TPoint extent = measure.TextExtent(line, TFont().Spec());
  // The memo's text box: its width less the sunken edge and the margins, 2 pixels each a side.
  const int width = extent.X * 92 / 100 + 8;
  Open(
      "object Form1: TForm1\n  ClientWidth = 600\n  ClientHeight = 200\n"
      "  object Plain: TPanel\n    Width = 600\n    Height = 200\n    BevelOuter = bvNone\n"
      "    object Notes: TMemo\n      Left = 0\n      Top = 0\n      Width = " +
      std::to_string(width) + "\n      Height = 100\n      Lines.Strings = (\n        '" + line +
      "')\n    end\n  end\nend\n");
  auto ink = [this, width](int top, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 4; x < width - 4; ++x) dark += (At(x, y) & 0xFF) < 0x60;
    return dark;
  };
  EXPECT_GT(ink(3, 3 + extent.Y), 50);
  EXPECT_EQ(ink(3 + extent.Y, 3 + 2 * extent.Y), 0);
}

// A speed button of a form shows its file's caption, sunken when it is down and without an edge
// when it is flat and up.
TEST_F(DesignerViewTest, SpeedButtonsOfAFormDrawAsTheirFileSays) {
  auto button = [](const char* name, int left, const char* more) {
    return std::string("    object ") + name + ": TSpeedButton\n      Left = " + std::to_string(left) +
           "\n      Top = 10\n      Width = 60\n      Height = 25\n      Caption = 'Go'\n" + more + "    end\n";
  };
  Open(
      "object Form1: TForm1\n  ClientWidth = 400\n  ClientHeight = 100\n"
      "  object Plain: TPanel\n    Width = 400\n    Height = 100\n    BevelOuter = bvNone\n" +
      button("Up", 10, "") + button("Pressed", 100, "      GroupIndex = 1\n      Down = True\n") +
      button("Flat", 200, "      Flat = True\n") + "  end\nend\n");
  int ink = 0;
  for (int y = 12; y < 33; ++y)
    for (int x = 12; x < 68; ++x) ink += (At(x, y) & 0xFF) < 0x60;
  EXPECT_GT(ink, 10);  // the caption
  EXPECT_NE(At(100, 10), At(10, 10));
  EXPECT_EQ(At(200, 10), Face);
  EXPECT_EQ(At(259, 34), Face);
}
