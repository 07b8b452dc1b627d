// The drawing module: the tool's pictures through the renderer. Built into trovix-drawing.so, and
// into the serving program and the tests that draw.

#include "render/drawing_layout.h"
#include "render/form_renderer.h"
#include "render/module_picture.h"
#include "tools/trovix/tool_modules.h"

namespace {

class RenderedPicture final : public FormPicture {
 public:
  RenderedPicture(TWinControl& form, const IconWindows* icons) : FRenderer(form, icons) {}
  void PaintAll() override { FRenderer.PaintAll(); }
  bool WritePng(const std::string& path, std::string& error) override { return FRenderer.WritePng(path, error); }
  const std::vector<std::string>& Warnings() const override { return FRenderer.Warnings(); }
  void SetOtherForms(std::function<const TComponent*(std::string_view)> others) override {
    FRenderer.SetOtherForms(std::move(others));
  }
  FormRenderer& Renderer() override { return FRenderer; }

 private:
  FormRenderer FRenderer;
};

class RecordedFrames final : public FramePictures {
 public:
  explicit RecordedFrames(const std::string& directory) : FRecorder(nullptr, directory) {}
  void Follow(FormPicture* picture) override { FRecorder.SetRenderer(picture ? &picture->Renderer() : nullptr); }
  int FramesWritten() const override { return FRecorder.FramesWritten(); }
  const std::string& Error() const override { return FRecorder.Error(); }

 private:
  FrameRecorder FRecorder;
};

class RendererDrawing final : public DrawingModule {
 public:
  RendererDrawing() { ProvideDrawingModule(*this); }

  std::unique_ptr<FormPicture> PictureOf(TWinControl& form, const IconWindows* icons) override {
    return std::make_unique<RenderedPicture>(form, icons);
  }

  void WriteModulePicture(const TComponent& module, HWND window, const IconWindows* icons,
                          const std::string& path) override {
    ModulePicture picture(module, window, icons);
    picture.PaintAll();
    std::string error;
    if (!picture.WritePng(path, error)) throw std::runtime_error(error);
  }

  std::unique_ptr<FramePictures> FramesIn(const std::string& directory) override {
    return std::make_unique<RecordedFrames>(directory);
  }

  // Where the client area starts in the picture, the menu bar over it, and the controls whose
  // containers size them (sheets, tool buttons).
  Json PictureLayout(TWinControl& root) override {
    const DrawingLayout layout(root);
    Json j = Json::object();
    const TPoint origin = FormRenderer::ClientOriginOnPicture(root, layout);
    j["frame"] = FormRenderer::IsFrame(root);
    j["clientOrigin"] = Json::array({origin.X, origin.Y});
    j["menuBarHeight"] = layout.MenuBarHeight();
    Json sized = Json::array();
    for (const DrawingLayout::Placed& p : layout.Sized()) {
      Json c = Json::object();
      c["name"] = p.Control->Name();
      c["bounds"] = BoundsJson(p.Bounds);
      c["shown"] = !p.Hidden;
      sized.push_back(c);
    }
    j["sized"] = sized;
    return j;
  }

  void ReleaseProcessState() override { ReleaseRenderingState(); }
};

RendererDrawing gDrawing;

}  // namespace
