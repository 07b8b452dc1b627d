// Pictures of a designed form, checked by pixels at known places: the collector's face and edge,
// the strip a retracted bar leaves, pressed buttons, glyphs placed by the layout, icons that are
// hidden, and repaints during a slide that paint only what changed yet give the same picture.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_api.h"
#include "registration/package_glue.h"
#include "render/form_renderer.h"
#include "trovix/trovebar.h"

namespace {

constexpr std::uint32_t Face = 0xC0C0C0, Shadow = 0x808080, Highlight = 0xFFFFFF, Dark = 0x000000;

class FormPictureTest : public ::testing::Test {
 protected:
  PlatformContext Context;  // made first and gone last: every test starts clean
  void SetUp() override {
    Session = std::make_unique<DesignerSession>();
    trovix_package::LoadPackage();
    Designer = &Session->OpenForm("TForm1", "Form1");
    Form = static_cast<TCustomForm*>(Designer->Root());
    Form->SetClientSize(640, 480);
    Renderer = std::make_unique<FormRenderer>(*Form, &Designer->Icons());
  }
  void TearDown() override {
    Renderer.reset();
    for (TComponent* root : Session->Roots()) Session->Close(root);
    trovix_package::UnloadPackage();
    Session.reset();
  }
  TComponent* Drop(const std::string& cls, std::optional<TPoint> at = std::nullopt) {
    const TClassInfo* c = Session->FindPaletteClass(cls);
    if (!c) throw std::invalid_argument("no palette class " + cls);
    return Session->Drop(Form, *c, {}, at);
  }
  // A collector that has collected and then been left alone, far from the cursor.
  TTrovebar* BarAtRest(bool autoHide) {
    auto* bar = static_cast<TTrovebar*>(Drop("TTrovebar"));
    bar->SetAutoHide(autoHide);
    Designer->SelectComponent(nullptr);
    WindowSystem::Current().SetCursorPos(Form->ClientToScreen({320, 400}));
    Session->Wait(600);
    return bar;
  }
  // The pixel at a point of a control's client area.
  std::uint32_t At(const TControl& control, int x, int y) {
    TPoint screen = control.ClientToScreen({x, y});
    TPoint client = Form->ScreenToClient(screen);
    TPoint p = Renderer->ClientToSurface(client);
    return Renderer->Device().PixelAt(p.X, p.Y);
  }
  std::vector<std::uint32_t> Row(int clientY, int fromX) {
    std::vector<std::uint32_t> row;
    for (int x = fromX; x < Form->ClientWidth(); ++x) {
      TPoint p = Renderer->ClientToSurface({x, clientY});
      row.push_back(Renderer->Device().PixelAt(p.X, p.Y));
    }
    return row;
  }

  std::unique_ptr<DesignerSession> Session;
  TFormDesignerImpl* Designer = nullptr;
  TCustomForm* Form = nullptr;
  std::unique_ptr<FormRenderer> Renderer;
};

TEST_F(FormPictureTest, FormHasItsCaptionBarAndTheDesignersDotGrid) {
  Renderer->PaintAll();
  EXPECT_EQ(Renderer->Device().Width(), Form->Width());
  EXPECT_EQ(Renderer->Device().PixelAt(Form->Width() / 2, 10), 0x000080);  // clActiveCaption
  EXPECT_EQ(At(*Form, 0, 0), Dark);
  EXPECT_EQ(At(*Form, 8, 16), Dark);
  EXPECT_EQ(At(*Form, 4, 16), Face);
  EXPECT_EQ(At(*Form, 8, 15), Face);
}

TEST_F(FormPictureTest, ShownBarHasTheButtonFaceAndARaisedEdge) {
  Drop("TTable");
  TTrovebar* bar = BarAtRest(false);
  Renderer->PaintAll();
  const int w = bar->Width(), h = bar->Height();
  ASSERT_GT(w, 200);
  EXPECT_EQ(At(*bar, 0, 0), Highlight);
  EXPECT_EQ(At(*bar, w / 2, 0), Highlight);
  EXPECT_EQ(At(*bar, 0, h / 3), Highlight);
  EXPECT_EQ(At(*bar, w - 1, h / 3), Shadow);
  EXPECT_EQ(At(*bar, w - 5, 5), Face);  // right of the only button
  // The bar covers the dot grid.
  EXPECT_EQ(At(*Form, 600, 8), Face);
}

// A retracted top bar leaves exactly HiddenBarWidth rows of itself on the form: the rows from
// there down look as they would without a bar (to the right of the icons, which the bar hides).
TEST_F(FormPictureTest, RetractedTopBarShowsExactlyItsStrip) {
  for (int strip : {1, 9, 17}) {
    TearDown();
    SetUp();
    Drop("TTable", TPoint{0, 0});
    Renderer->PaintAll();
    std::vector<std::vector<std::uint32_t>> before;
    for (int y = 0; y < 40; ++y) before.push_back(Row(y, 100));
    auto* bar = static_cast<TTrovebar*>(Drop("TTrovebar"));
    bar->SetHiddenBarWidth(strip);
    Designer->SelectComponent(nullptr);
    WindowSystem::Current().SetCursorPos(Form->ClientToScreen({320, 400}));
    Session->Wait(600);
    ASSERT_TRUE(bar->Hidden()) << strip;
    ASSERT_EQ(bar->Top(), strip - bar->Height()) << strip;
    Renderer->PaintAll();
    // The last strip row lies on a row of dots, which the bar covers.
    EXPECT_NE(Row(strip - 1, 100), before[strip - 1]) << strip;
    for (int y = strip; y < 40; ++y) EXPECT_EQ(Row(y, 100), before[y]) << "strip " << strip << ", row " << y;
  }
}

TEST_F(FormPictureTest, PressedButtonIsDrawnSunkenAndAReleasedOneRaised) {
  Drop("TTable");
  TTrovebar* bar = BarAtRest(false);
  TSpeedButton& button = *bar->NVCs()[0]->Button;
  const int w = button.Width(), h = button.Height();
  Renderer->PaintAll();
  EXPECT_EQ(At(button, 0, 0), Face);  // cl3DLight
  EXPECT_EQ(At(button, 1, 1), Highlight);
  EXPECT_EQ(At(button, w - 1, h - 1), Dark);
  EXPECT_EQ(At(button, w - 2, h - 2), Shadow);
  button.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(5, 5));
  ASSERT_TRUE(button.Pressed());
  Renderer->PaintAll();
  EXPECT_EQ(At(button, 0, 0), Shadow);
  EXPECT_EQ(At(button, 1, 1), Dark);
  EXPECT_EQ(At(button, w - 1, h - 1), Highlight);
  EXPECT_EQ(At(button, w - 2, h - 2), Face);  // cl3DLight
  button.Perform(WM_LBUTTONUP, 0, MakeMouseLParam(5, 5));
}

TEST_F(FormPictureTest, GlyphStandsWhereTheLayoutPutsIt) {
  Drop("TTable");
  TTrovebar* bar = BarAtRest(false);
  std::vector<TPoint> places;
  for (TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
    bar->SetButtonLayout(layout);
    Session->Wait(200);  // the poll fits the bar to the new button height
    TSpeedButton& button = *bar->NVCs()[0]->Button;
    ASSERT_EQ(button.Layout(), layout);
    Renderer->PaintAll();
    TCanvas canvas;
    canvas.SetDevice(&Renderer->Device(), {}, {});
    canvas.SetFont(*button.Font());
    TPoint glyph, caption;
    button.GlyphAndCaptionPlaces(canvas, glyph, caption);
    places.push_back(glyph);
    const BitmapImage& image = *button.Glyph()->Image();
    const std::uint32_t transparent = button.Glyph()->TransparentColor();
    int checked = 0;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        std::uint32_t rgb = image.PixelAt(x, y) & 0xFFFFFF;
        if (rgb == transparent) continue;
        EXPECT_EQ(At(button, glyph.X + x, glyph.Y + y), rgb) << static_cast<int>(layout) << " at " << x << "," << y;
        ++checked;
      }
    EXPECT_GT(checked, 20);
  }
  for (std::size_t i = 1; i < places.size(); ++i) EXPECT_NE(places[i], places[i - 1]);
}

TEST_F(FormPictureTest, IconShowsThePicturesAndCaptionAndNothingOnceHidden) {
  TComponent* table = Drop("TTable", TPoint{200, 200});
  Renderer->PaintAll();
  const int gdiObjects = LiveGdiObjectCount();
  EXPECT_EQ(At(*Form, 200, 200), Face);  // cl3DLight, the icon's raised edge
  EXPECT_EQ(At(*Form, 227, 227), Dark);
  bool picture = false, caption = false;
  for (int y = 203; y < 225; ++y)
    for (int x = 203; x < 225; ++x)
      if (std::uint32_t p = At(*Form, x, y); p != Face && p != Dark) picture = true;
  HWND captionWindow = Designer->Icons().CaptionOf(table);
  ASSERT_NE(captionWindow, 0u);
  TRect r = WindowSystem::Current().BoundsOf(captionWindow);
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (At(*Form, x, y) == Dark && (x % 8 != 0 || y % 8 != 0)) caption = true;
  EXPECT_TRUE(picture);
  EXPECT_TRUE(caption);
  EXPECT_EQ(LiveGdiObjectCount(), gdiObjects);  // the picture was deleted after drawing

  BarAtRest(true);
  Renderer->PaintAll();
  for (int y = 195; y < r.Bottom + 2; ++y)
    for (int x = 195; x < std::max(232, r.Right + 2); ++x) {
      std::uint32_t expected = x % 8 == 0 && y % 8 == 0 ? Dark : Face;
      ASSERT_EQ(At(*Form, x, y), expected) << x << "," << y;
    }
}

// The repaints of a slide paint the bar and what it uncovered, not the form; yet the picture
// they leave is the one a full repaint gives.
TEST_F(FormPictureTest, SlideRepaintsOnlyTheBarAndGiveTheFullPicture) {
  for (const char* cls : {"TTable", "TQuery", "TTimer"}) Drop(cls);
  TComponent* edit = Drop("TEdit", TPoint{40, 300});
  static_cast<TControl*>(edit)->SetBounds(40, 300, 121, 21);
  TTrovebar* bar = BarAtRest(true);
  ASSERT_TRUE(bar->Hidden());
  Renderer->PaintAll();
  std::vector<TRect> painted;
  {
    FrameRecorder frames(Renderer.get(), "");
    WindowSystem::Current().SetPaintHook([&](HWND window) {
      Renderer->PaintWindow(window);
      painted.push_back(Renderer->LastPainted());
    });
    bar->ShowBar();
  }
  ASSERT_FALSE(bar->Hidden());
  // The slide's last placement comes after its last repaint; the next paint shows it.
  Renderer->PaintWindow(bar->Handle());
  ASSERT_GT(painted.size(), 4u);
  const TPoint client = Renderer->ClientToSurface({0, 0});
  int strips = 0;
  for (const TRect& r : painted) {
    if (r.Bottom > r.Top) {
      EXPECT_LE(r.Bottom, client.Y + bar->Height()) << r.Top << ".." << r.Bottom;
    }
    // A step moves the bar's pixels and paints the rows it newly shows.
    if (r.Bottom > r.Top && r.Height() < bar->Height() / 2) ++strips;
  }
  EXPECT_GT(strips, 4);
  CairoDeviceContext& dc = Renderer->Device();
  std::vector<std::uint32_t> partial;
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x) partial.push_back(dc.PixelAt(x, y));
  Renderer->PaintAll();
  std::size_t i = 0, differing = 0;
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x) differing += partial[i++] != dc.PixelAt(x, y);
  EXPECT_EQ(differing, 0u);
}

TEST_F(FormPictureTest, FrameRecorderWritesOneNumberedPngPerRepaintOfItsForm) {
  Drop("TTable");
  TTrovebar* bar = BarAtRest(true);
  std::string dir = ::testing::TempDir() + "trovix-frames-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int repaints = 0;
  {
    FrameRecorder frames(Renderer.get(), dir);
    std::uint64_t before = WindowSystem::Current().UpdateWindowCount();
    bar->ShowBar();
    repaints = static_cast<int>(WindowSystem::Current().UpdateWindowCount() - before);
    EXPECT_EQ(frames.FramesWritten(), repaints);
    EXPECT_EQ(frames.Error(), "");
  }
  EXPECT_GT(repaints, 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/frame-0001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/frame-" + std::string(4 - std::to_string(repaints).size(), '0') +
                                      std::to_string(repaints) + ".png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
