// The captions of the designer's icons in a picture: laid out for the picture's face, kept within
// the form, and shortened where neighbours would run into each other.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/designer/designer_session.h"
#include "platform/designer/form_files.h"
#include "platform/designer/icon_windows.h"
#include "platform/system/platform_context.h"
#include "platform/system/window_system.h"
#include "render/form_renderer.h"
#include "render/module_picture.h"
#include "render/rect_ops.h"
#include "tests/render/painted_form_test.h"

namespace {

const std::string Ellipsis = "\xE2\x80\xA6";

class IconPictureTest : public PaintedFormTest {
 protected:
  // Opens a form of 300 by 200 holding the given components, and paints it with its icons.
  TWinControl& Open(const std::string& components) {
    TComponent& root = OpenFormBytes(
        *Session, "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n" + components + "end\n", {});
    auto& form = static_cast<TWinControl&>(root);
    Renderer = std::make_unique<FormRenderer>(form, &Session->DesignerOf(&root)->Icons());
    Renderer->PaintAll();
    return form;
  }
  const IconPictures::Caption& CaptionOf(const std::string& name) {
    for (const IconPictures::Caption& c : Renderer->IconCaptions())
      if (c.Component->Name() == name) return c;
    throw std::invalid_argument("no caption of " + name);
  }
  // A caption's box within the form's client area.
  TRect ClientBox(const TWinControl& form, const std::string& name) {
    const TPoint origin = form.ClientToScreen({0, 0});
    return rects::Offset(CaptionOf(name).Box, {-origin.X, -origin.Y});
  }
};

std::string Timer(const std::string& name, int left, int top) {
  return "  object " + name + ": TTimer\n    Left = " + std::to_string(left) + "\n    Top = " + std::to_string(top) +
         "\n  end\n";
}

TEST_F(IconPictureTest, CaptionsStayWithinTheFormAndDoNotOverlap) {
  TWinControl& form = Open(Timer("TimerAtTheLeftEdgeOfTheForm", 0, 10) + Timer("TimerWithAVeryLongNameIndeed", 40, 80) +
                           Timer("TimerBesideItWithALongName", 80, 80) + Timer("Alone", 200, 150) +
                           Timer("TimerAtTheRightEdgeOfTheForm", 272, 100));
  const TRect client = Rect(0, 0, 300, 200);
  for (const IconPictures::Caption& c : Renderer->IconCaptions()) {
    SCOPED_TRACE(c.Component->Name());
    const TRect box = ClientBox(form, c.Component->Name());
    EXPECT_EQ(rects::Intersect(box, client), box);
    for (const IconPictures::Caption& other : Renderer->IconCaptions()) {
      if (&other == &c) continue;
      EXPECT_TRUE(rects::IsEmpty(rects::Intersect(c.Box, other.Box))) << other.Component->Name();
    }
  }
  // At an edge a caption moves in whole; of two neighbours the right one moves aside to keep its
  // name, and the left one is shortened to the room left.
  EXPECT_EQ(CaptionOf("TimerAtTheLeftEdgeOfTheForm").Text, "TimerAtTheLeftEdgeOfTheForm");
  EXPECT_EQ(ClientBox(form, "TimerAtTheLeftEdgeOfTheForm").Left, 0);
  EXPECT_EQ(ClientBox(form, "TimerAtTheRightEdgeOfTheForm").Right, 300);
  EXPECT_EQ(CaptionOf("Alone").Text, "Alone");
  const std::string& text = CaptionOf("TimerWithAVeryLongNameIndeed").Text;
  EXPECT_TRUE(text.size() > Ellipsis.size() && text.ends_with(Ellipsis)) << text;
  EXPECT_EQ(std::string("TimerWithAVeryLongNameIndeed").rfind(text.substr(0, text.size() - Ellipsis.size()), 0), 0u)
      << text;
  EXPECT_EQ(CaptionOf("TimerBesideItWithALongName").Text, "TimerBesideItWithALongName");
  // The two share the room between them; the right one still reaches under its icon's middle.
  const TRect right = ClientBox(form, "TimerBesideItWithALongName");
  EXPECT_EQ(ClientBox(form, "TimerWithAVeryLongNameIndeed").Right, right.Left);
  EXPECT_LT(right.Left, 80 + 14);
  EXPECT_GT(right.Right, 80 + 14);
}

// A short caption keeps its whole name beside a long one, which moves aside into the free room
// to keep its own; a caption that runs into another icon ends before it, unless it lies right
// under that icon.
TEST_F(IconPictureTest, ShortCaptionKeepsItsNameAndCaptionsEndBeforeOtherIcons) {
  TWinControl& form = Open(Timer("T", 40, 80) + Timer("TimerWithAVeryLongNameIndeed", 80, 80) +
                           Timer("TimerWithAnotherLongName", 150, 20) + Timer("Beside", 220, 46));
  EXPECT_EQ(CaptionOf("T").Text, "T");
  EXPECT_EQ(CaptionOf("TimerWithAVeryLongNameIndeed").Text, "TimerWithAVeryLongNameIndeed");
  EXPECT_EQ(ClientBox(form, "TimerWithAVeryLongNameIndeed").Left, ClientBox(form, "T").Right);
  EXPECT_EQ(ClientBox(form, "TimerWithAnotherLongName").Right, 220);
}

TEST_F(IconPictureTest, IconsOffTheFormHaveNoCaptionInThePicture) {
  Open(Timer("Hidden", -10000, 0) + Timer("Shown", 10, 10));
  ASSERT_EQ(Renderer->IconCaptions().size(), 1u);
  EXPECT_EQ(Renderer->IconCaptions()[0].Component->Name(), "Shown");
}

// A caption is as tall as its face needs: an underscore below the designer's caption window shows.
TEST_F(IconPictureTest, CaptionShowsUnderscores) {
  TWinControl& form = Open(Timer("Timer_Light", 100, 50));
  const TRect box = ClientBox(form, "Timer_Light");
  int dark = 0;
  for (int y = box.Top + IconWindows::CaptionHeight; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x) {
      const TPoint at = Renderer->ClientToSurface({x, y});
      dark += (Renderer->Device().PixelAt(at.X, at.Y) & 0xFF) < 0x60;
    }
  EXPECT_GT(dark, 2);
}

// A data module's captions stay within its picture likewise.
TEST_F(IconPictureTest, DataModuleCaptionsStayInThePicture) {
  TFormDesignerImpl& designer = Session->OpenDataModule("TDataModule1", "Data1");
  TComponent* timer = Session->Drop(designer.Root(), *Session->FindPaletteClass("TTimer"), {}, TPoint{0, 0});
  timer->SetName("TimerWithAVeryLongNameIndeed");
  ModulePicture picture(*designer.Root(), designer.Window(), &designer.Icons());
  picture.PaintAll();
  // The text starts near the picture's left edge, not cut off by it.
  int dark = 0;
  for (int y = 30; y < 43; ++y)
    for (int x = 0; x < 6; ++x) dark += picture.Device().PixelAt(x, y) == 0x000000;
  EXPECT_GT(dark, 0);
}

// A caption lies on the form's own colour, as the icons stand on the form.
TEST_F(IconPictureTest, CaptionLiesOnTheFormsColour) {
  TComponent& root = OpenFormBytes(*Session,
                                   "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
                                   "  Color = clTeal\n" +
                                       Timer("Timer1", 100, 50) + "end\n",
                                   {});
  auto& form = static_cast<TWinControl&>(root);
  Renderer = std::make_unique<FormRenderer>(form, &Session->DesignerOf(&root)->Icons());
  Renderer->PaintAll();
  const TRect box = ClientBox(form, "Timer1");
  const TPoint at = Renderer->ClientToSurface({box.Left, box.Top + 1});
  EXPECT_EQ(Renderer->Device().PixelAt(at.X, at.Y), 0x008080u);
}

// A class without a palette picture, nor an ancestor with one, shows a generic component's
// picture on its icon rather than an empty face.
TEST_F(IconPictureTest, ClassWithoutAPalettePictureShowsAGenericOne) {
  FormFileOptions options;
  options.UnknownClassesAsStandIns = true;
  TComponent& root = OpenFormBytes(*Session,
                                   "object Form1: TForm1\n  ClientWidth = 300\n  ClientHeight = 200\n"
                                   "  object Service: TOwnServiceOfAPackage\n    Left = 100\n    Top = 50\n  end\n"
                                   "end\n",
                                   options);
  auto& form = static_cast<TWinControl&>(root);
  const IconWindows& icons = Session->DesignerOf(&root)->Icons();
  Renderer = std::make_unique<FormRenderer>(form, &icons);
  Renderer->PaintAll();
  const TRect screen = WindowSystem::Current().ScreenRect(icons.IconOf(root.FindComponent("Service")));
  const TPoint corner = Renderer->ClientToSurface(form.ScreenToClient({screen.Left, screen.Top}));
  const TRect icon = Bounds(corner.X, corner.Y, screen.Width(), screen.Height());
  int body = 0;
  for (int y = icon.Top + 3; y < icon.Bottom - 3; ++y)
    for (int x = icon.Left + 3; x < icon.Right - 3; ++x) body += Renderer->Device().PixelAt(x, y) == 0x008080u;
  EXPECT_GT(body, 60);
}

}  // namespace
