// How many repaints of a slide reach the page of the live designer each second: a form of 640 by
// 480 with a collector of 10 components is served on the loopback address, a reader of the event
// stream counts the frames it receives while the bar slides in and out on the real clock
// (ScrollTime 400 ms), and the figure is frames per second of sliding. The goal is 30 or more.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "platform/system/platform_context.h"
#include "registration/package_glue.h"
#include "render/form_renderer.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "trovix/trovebar.h"

namespace {

using Clock = std::chrono::steady_clock;

// The served form, on a designer thread of its own.
class ServedForm {
 public:
  ServedForm() {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    FThread = std::thread([this, &ready] {
      PlatformContext context;  // the designer thread's whole platform, gone after the session
      auto session = std::make_unique<DesignerSession>();
      trovix_package::LoadPackage();
      TFormDesignerImpl& designer = session->OpenForm("TForm1", "Form1");
      auto* form = static_cast<TCustomForm*>(designer.Root());
      form->SetClientSize(640, 480);
      for (const char* c : {"TTable", "TQuery", "TDataSource", "TTimer", "TImageList", "TMainMenu", "TPopupMenu",
                            "TOpenDialog", "TSaveDialog", "TTable"})
        session->Drop(form, *session->FindPaletteClass(c));
      Bar = static_cast<TTrovebar*>(session->Drop(form, *session->FindPaletteClass("TTrovebar")));
      Bar->SetAutoHide(false);
      designer.SelectComponent(nullptr);
      session->Idle();
      {
        FormRenderer renderer(*form, &designer.Icons());
        LiveDesigner live(designer, renderer, FChannel, FQueue);
        LiveServer server(live, FChannel, FQueue, [] { return std::string("{}"); });
        std::string error;
        server.Start("127.0.0.1", 0, error);
        Port = server.Port();
        ready.set_value();
        live.Run();
        server.Stop();
      }
      for (TComponent* root : session->Roots()) session->Close(root);
      trovix_package::UnloadPackage();
    });
    started.wait();
  }
  ~ServedForm() {
    FQueue.Stop();
    FThread.join();
  }
  // Runs a job on the designer thread and waits for it.
  void OnDesigner(std::function<void()> job) {
    auto done = std::make_shared<std::promise<void>>();
    FQueue.Push([job, done] {
      job();
      done->set_value();
    });
    done->get_future().wait();
  }

  int Port = 0;
  TTrovebar* Bar = nullptr;  // designer thread only

 private:
  FrameChannel FChannel;
  DesignerQueue FQueue;
  std::thread FThread;
};

// Counts the frame events of the stream as they arrive.
class FrameCounter {
 public:
  explicit FrameCounter(int port) : FClient("127.0.0.1", port) {
    FThread = std::thread([this] {
      FClient.Get("/events", [this](const char* data, std::size_t length) {
        std::string_view text(data, length);
        for (std::size_t at = text.find("event: frame"); at != std::string_view::npos;
             at = text.find("event: frame", at + 1))
          ++Frames;
        return !FDone;
      });
    });
  }
  ~FrameCounter() {
    FDone = true;
    FClient.stop();
    FThread.join();
  }
  std::atomic<long> Frames = 0;

 private:
  httplib::Client FClient;
  std::atomic<bool> FDone = false;
  std::thread FThread;
};

void BM_SlideFramesReachingThePage(benchmark::State& state) {
  ServedForm served;
  FrameCounter counter(served.Port);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double sliding = 0;
  long frames = 0;
  for (auto _ : state) {
    for (bool in : {false, true}) {
      long before = counter.Frames;
      Clock::time_point start, end;
      served.OnDesigner([&] {
        TTrovebar& bar = *served.Bar;
        bar.SetAutoHide(true);
        start = Clock::now();
        if (in) bar.ShowBar();
        else bar.HideBar();
        end = Clock::now();
      });
      // The last repaints are still on their way.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      frames += counter.Frames - before;
      sliding += std::chrono::duration<double>(end - start).count();
    }
  }
  state.counters["frames_per_second"] = sliding > 0 ? frames / sliding : 0;
}
BENCHMARK(BM_SlideFramesReachingThePage)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
