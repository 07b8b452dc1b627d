// The designer's view of small form files: what the containers lay out for the picture (sheets,
// tool buttons, the menu bar), checked in the layout and by pixels, and never saved.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "render/form_renderer.h"

namespace {

constexpr std::uint32_t Face = 0xC0C0C0, Red = 0xFF0000;

class DesignerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSystem::Reset();
    DialogService::Set(nullptr);
    PopupService::Set(nullptr);
    Session = std::make_unique<DesignerSession>();
  }
  void TearDown() override {
    Renderer.reset();
    for (TComponent* root : Session->Roots()) Session->Close(root);
    Session.reset();
  }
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

  std::unique_ptr<DesignerSession> Session;
  std::unique_ptr<FormRenderer> Renderer;
};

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

TEST_F(DesignerViewTest, PictureLayoutIsNeverSaved) {
  const std::string before = PagesForm;
  TComponent& root = Open(before);
  std::string saved = SaveFormBytes(root, TFormFormat::Text);
  std::erase(saved, '\r');
  EXPECT_EQ(saved, before);
  EXPECT_EQ(Control("First").BoundsRect(), Rect(0, 0, 0, 0));
}

TEST_F(DesignerViewTest, ToolBarSizesItsButtons) {
  Open(
      "object Form1: TForm1\n"
      "  ClientWidth = 400\n"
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
  // The item's caption is drawn in the bar.
  int dark = 0;
  for (int x = origin.X; x < origin.X + 40; ++x)
    for (int y = origin.Y - DrawingLayout::MenuBarRow; y < origin.Y; ++y)
      dark += Renderer->Device().PixelAt(x, y) == 0x000000;
  EXPECT_GT(dark, 5);
}

}  // namespace
