#include "tools/trovix/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/designer/designer_session.h"
#include "platform/system/input_file.h"
#include "render/form_renderer.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/session_runner.h"

namespace {

// Blocks the interrupt signals in this thread and every thread it starts, so that one thread can
// wait for them; restores the signal mask when it goes.
class InterruptSignals {
 public:
  InterruptSignals() {
    sigemptyset(&FSignals);
    sigaddset(&FSignals, SIGINT);
    sigaddset(&FSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &FSignals, &FPrevious);
  }
  ~InterruptSignals() { pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;
  // Waits until a signal comes or done is set.
  void Wait(const std::atomic<bool>& done) const {
    timespec slice{0, 200'000'000};
    while (!done && sigtimedwait(&FSignals, nullptr, &slice) < 0) {
    }
  }

 private:
  sigset_t FSignals;
  sigset_t FPrevious;
};

}  // namespace

int ServeCommand(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  InterruptSignals interrupts;
  std::ostringstream transcript;
  RunnerOptions runnerOptions;
  try {
    runnerOptions.CodePage = CodePageOption(options.CodePage);
  } catch (const std::exception& e) {
    err << "trovix serve: " << e.what() << '\n';
    return ExitUsage;
  }
  SessionRunner runner(transcript, err, runnerOptions);
  if (options.FormFile.empty()) {
    runner.RunLine("form TForm1 Form1 640x480", "serve", 0);
  } else {
    std::string bytes;
    try {
      bytes = ReadInputFile(options.FormFile);
    } catch (const std::exception& e) {
      err << e.what() << '\n';
      return ExitFailed;
    }
    if (runner.OpenData(bytes, options.FormFile, false, options.StandIns) != ExitDone) return ExitFailed;
  }
  TComponent* root = runner.CurrentRoot();
  TFormDesignerImpl* designer = root ? runner.Session().DesignerOf(root) : nullptr;
  FormRenderer* renderer = root ? runner.RendererFor(root) : nullptr;
  if (!designer || !renderer) {
    err << "trovix serve: " << options.FormFile << " holds no form to show (a data module has no window)\n";
    return ExitFailed;
  }

  FrameChannel channel;
  DesignerQueue queue;
  LiveDesigner live(*designer, *renderer, channel, queue);
  LiveServer server(live, channel, queue, [root, designer] { return JsonLine(FormState(*root, designer)); });
  std::string error;
  if (!server.Start(options.Host, options.Port, error)) {
    err << "trovix serve: " << error << '\n';
    return ExitFailed;
  }
  out << server.Url() << std::endl;
  if (options.Host != "127.0.0.1")
    err << "trovix serve: warning: listening on " << options.Host
        << ", not only on this machine's loopback address: anyone who can reach it and has the page can design\n";

  std::atomic<bool> stopped = false;
  std::thread waiter([&] {
    interrupts.Wait(stopped);
    queue.Stop();
  });
  live.Run();
  stopped = true;
  waiter.join();
  server.Stop();
  if (live.Unsaved())
    err << "trovix serve: " << root->Name() << " had unsaved changes; they are lost (nothing was written)\n";
  return ExitDone;
}
