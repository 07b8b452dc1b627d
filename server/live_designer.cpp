#include "server/live_designer.h"

#include <cairo.h>

#include <algorithm>

#include "platform/controls/application.h"
#include "platform/designer/form_designer_impl.h"
#include "render/form_renderer.h"
#include "render/module_picture.h"
#include "server/real_clock.h"

namespace {
// The longest the loop sleeps without looking at the timers again.
constexpr auto LongestSleep = std::chrono::milliseconds(250);
// Jobs run back to back for at most this long before the loop looks at its timers again.
constexpr auto BatchTime = std::chrono::milliseconds(15);
// The shortest time between two repaints of the loop (a slide repaints at every step).
constexpr auto FrameInterval = std::chrono::milliseconds(16);

// The cursor's place when the mouse has left the picture: far from anything on the form.
constexpr int Away = 100000;
}  // namespace

class LiveDesigner::View {
 public:
  virtual ~View() = default;
  virtual void PaintAll() = 0;
  // Paints what changed for a repaint of the window; false when the window is not in the picture.
  virtual bool PaintWindow(HWND window) = 0;
  virtual CairoDeviceContext& Device() = 0;
  // Where the picture's top-left pixel lies on the screen.
  virtual TPoint ScreenOrigin() const = 0;
};

class LiveDesigner::FormView final : public View {
 public:
  FormView(TWinControl& form, FormRenderer& renderer) : FForm(form), FRenderer(renderer) {}
  void PaintAll() override { FRenderer.PaintAll(); }
  bool PaintWindow(HWND window) override { return FRenderer.PaintWindow(window); }
  CairoDeviceContext& Device() override { return FRenderer.Device(); }
  TPoint ScreenOrigin() const override {
    TPoint origin = FForm.ClientToScreen({0, 0});
    TPoint client = FRenderer.ClientToSurface({0, 0});
    return {origin.X - client.X, origin.Y - client.Y};
  }

 private:
  TWinControl& FForm;
  FormRenderer& FRenderer;
};

// A data module's picture is small (a plain surface with icons): any repaint of its window or of
// an icon paints it all anew.
class LiveDesigner::ModuleView final : public View {
 public:
  explicit ModuleView(TFormDesignerImpl& designer)
      : FWindow(designer.Window()), FPicture(*designer.Root(), designer.Window(), &designer.Icons()) {}
  void PaintAll() override { FPicture.PaintAll(); }
  bool PaintWindow(HWND window) override {
    WindowSystem& ws = WindowSystem::Current();
    HWND up = window;
    while (up && up != FWindow) up = ws.ParentOf(up);
    if (!up) return false;
    FPicture.PaintAll();
    return true;
  }
  CairoDeviceContext& Device() override { return FPicture.Device(); }
  TPoint ScreenOrigin() const override { return WindowSystem::Current().ClientOrigin(FWindow); }

 private:
  HWND FWindow;
  ModulePicture FPicture;
};

LiveDesigner::LiveDesigner(TFormDesignerImpl& designer, FormRenderer& renderer, FrameChannel& channel,
                           DesignerQueue& queue)
    : LiveDesigner(designer, std::make_unique<FormView>(dynamic_cast<TWinControl&>(*designer.Root()), renderer),
                   &renderer, channel, queue) {}

LiveDesigner::LiveDesigner(TFormDesignerImpl& designer, FrameChannel& channel, DesignerQueue& queue)
    : LiveDesigner(designer, std::make_unique<ModuleView>(designer), nullptr, channel, queue) {}

LiveDesigner::LiveDesigner(TFormDesignerImpl& designer, std::unique_ptr<View> view, FormRenderer* renderer,
                           FrameChannel& channel, DesignerQueue& queue)
    : FDesigner(designer),
      FView(std::move(view)),
      FRenderer(renderer),
      FChannel(channel),
      FQueue(queue),
      FSavedModifiedCount(designer.ModifiedCount()) {
  WindowSystem& ws = WindowSystem::Current();
  ws.SetClock(std::make_unique<RealClock>(ws.TickCount()));
  ws.SetPaintHook([this](HWND window) {
    if (FView->PaintWindow(window)) PublishPicture();
  });
  InstallModalServices();
  Repaint();
}

LiveDesigner::~LiveDesigner() {
  RemoveModalServices();
  WindowSystem& ws = WindowSystem::Current();
  ws.SetPaintHook(nullptr);
  auto still = std::make_unique<VirtualClock>();
  still->Set(ws.TickCount());
  ws.SetClock(std::move(still));
}

TPoint LiveDesigner::PictureToScreen(int x, int y) const {
  TPoint origin = FView->ScreenOrigin();
  return {origin.X + x, origin.Y + y};
}

TPoint LiveDesigner::ScreenToPicture(TPoint screen) const {
  TPoint zero = PictureToScreen(0, 0);
  return {screen.X - zero.X, screen.Y - zero.Y};
}

bool LiveDesigner::Unsaved() const { return FDesigner.ModifiedCount() != FSavedModifiedCount; }

void LiveDesigner::MarkSaved() {
  FSavedModifiedCount = FDesigner.ModifiedCount();
  PublishStatus();
}

void LiveDesigner::Input(const PageInput& input) {
  WindowSystem& ws = WindowSystem::Current();
  if (input.What == PageInput::Kind::Leave) {
    TPoint zero = PictureToScreen(0, 0);
    ws.SetCursorPos({zero.X - Away, zero.Y - Away});
    return;
  }
  TPoint screen = PictureToScreen(input.X, input.Y);
  // A modal element on the page has the mouse: the form only sees where the cursor is.
  if (InModal()) {
    ws.SetCursorPos(screen);
    return;
  }
  if (OnMouse && OnMouse(input, screen)) return;
  if (input.What == PageInput::Kind::Down || input.What == PageInput::Kind::DoubleClick) CountAction();
  ws.MouseInput(input.Message(), input.Keys, screen);
}

void LiveDesigner::RunJob(const DesignerQueue::Job& job) {
  try {
    job();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
  WindowSystem::Current().ProcessMessages();
  // What was deferred runs now, each with the messages it leaves behind handled after it.
  while (!FDeferred.empty()) {
    auto deferred = std::move(FDeferred.front());
    FDeferred.erase(FDeferred.begin());
    try {
      deferred();
    } catch (...) {
      Application().HandleException(std::current_exception());
    }
    WindowSystem::Current().ProcessMessages();
  }
}

bool LiveDesigner::RunUntil(const std::function<bool()>& done) {
  WindowSystem& ws = WindowSystem::Current();
  // Whether anything ran since the last repaint; repaints come at most once a frame, so that a
  // burst of input is not slowed down by painting after every event.
  bool dirty = true;
  while (!done()) {
    if (FQueue.Stopped()) return false;
    ws.ProcessMessages();
    auto now = DesignerQueue::Clock::now();
    if (dirty && now - FLastRepaint >= FrameInterval) {
      Repaint();
      dirty = false;
    }
    if (done()) break;
    auto deadline = now + LongestSleep;
    if (dirty) deadline = std::min(deadline, FLastRepaint + FrameInterval);
    std::uint32_t due = 0;
    if (ws.NextTimerDue(due)) {
      auto wait = static_cast<std::int32_t>(due - ws.TickCount());
      deadline = std::min(deadline, now + std::chrono::milliseconds(std::max(wait, 0)));
    }
    std::optional<DesignerQueue::Job> job = FQueue.Take(deadline);
    dirty = true;
    auto batchEnd = DesignerQueue::Clock::now() + BatchTime;
    while (job) {
      RunJob(*job);
      if (done() || DesignerQueue::Clock::now() > batchEnd) break;
      job = FQueue.TryTake();
    }
  }
  return true;
}

void LiveDesigner::Run() {
  RunUntil([] { return false; });
}

void LiveDesigner::Repaint() {
  FLastRepaint = DesignerQueue::Clock::now();
  FView->PaintAll();
  PublishPicture();
  PublishStatus();
}

void LiveDesigner::PublishPicture() {
  cairo_surface_t* surface = FView->Device().Surface();
  cairo_surface_flush(surface);
  FChannel.Publish(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                   cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
}

void LiveDesigner::PublishStatus() {
  DesignSignature now{FDesigner.ModifiedCount(),
                      FDesigner.Root()->ComponentCount(),
                      {FDesigner.Selection().begin(), FDesigner.Selection().end()}};
  if (!(now == FDesignSignature)) {
    FDesignSignature = std::move(now);
    ++FDesignRevision;
  }
  nlohmann::json status = {{"form", FDesigner.Root()->Name()}, {"unsaved", Unsaved()}, {"design", FDesignRevision}};
  FChannel.SetStatus(status.dump());
}

void LiveDesigner::PublishModal() {
  if (FModals.empty()) {
    FChannel.SetModal("");
    return;
  }
  nlohmann::json element = FModals.back()->Element;
  element["id"] = FModals.back()->Id;
  FChannel.SetModal(element.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool LiveDesigner::RunModal(nlohmann::json element, std::function<std::string(const nlohmann::json&)> accept) {
  WindowSystem& ws = WindowSystem::Current();
  // A modal loop takes the mouse from whatever held it.
  ws.ReleaseCapture();
  auto modal = std::make_unique<Modal>(Modal{FNextModalId++, std::move(element), std::move(accept)});
  Modal* open = modal.get();
  FModals.push_back(std::move(modal));
  PublishModal();
  bool answered = RunUntil([open] { return open->Answered; });
  std::erase_if(FModals, [open](const std::unique_ptr<Modal>& m) { return m.get() == open; });
  PublishModal();
  return answered;
}

bool LiveDesigner::CloseMenu() {
  if (FModals.empty() || FModals.back()->Element.value("kind", "") != "menu") return false;
  Modal& menu = *FModals.back();
  // Not the person's action: nobody chose to close it.
  if (menu.Accept({{"item", nullptr}}).empty()) menu.Answered = true;
  return true;
}

std::string LiveDesigner::Answer(std::uint64_t id, const nlohmann::json& answer) {
  if (FModals.empty() || FModals.back()->Id != id) return "no such menu or dialog is open";
  Modal& modal = *FModals.back();
  std::string error = modal.Accept(answer);
  if (error.empty()) {
    modal.Answered = true;
    CountAction();
  }
  return error;
}
