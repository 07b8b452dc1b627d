#include "tools/trovix/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <streambuf>
#include <thread>
#include <vector>

#include "platform/classes/form_convert.h"
#include "platform/controls/dialogs.h"
#include "platform/designer/designer_session.h"
#include "platform/system/input_file.h"
#include "platform/system/output_file.h"
#include "render/form_renderer.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "tools/trovix/commands.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/serve_session.h"
#include "tools/trovix/session_runner.h"
#include "tools/trovix/tool_modules.h"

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

// A stream that hands on every line written to it, without its end of line.
class LineSink final : public std::streambuf {
 public:
  explicit LineSink(std::function<void(std::string)> line) : FLine(std::move(line)) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) == '\n') {
      FLine(std::move(FPending));
      FPending.clear();
    } else {
      FPending += traits_type::to_char_type(c);
    }
    return c;
  }

 private:
  std::function<void(std::string)> FLine;
  std::string FPending;
};

}  // namespace

int ServeCommand(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  InterruptSignals interrupts;
  RunnerOptions runnerOptions;
  if (!FormRunnerOptions(options.SearchPaths, options.Ancestors, options.CodePage, "serve", runnerOptions, err))
    return ExitUsage;
  std::unique_ptr<OutputFile> transcriptFile;
  if (!options.TranscriptFile.empty()) {
    try {
      transcriptFile = std::make_unique<OutputFile>(options.TranscriptFile);
    } catch (const std::exception& e) {
      err << "trovix serve: " << e.what() << '\n';
      return ExitFailed;
    }
    std::optional<FileIdentity> form = IdentityOf(options.FormFile);
    if (form && transcriptFile->Target() && *form == *transcriptFile->Target()) {
      err << "trovix serve: the transcript " << options.TranscriptFile << " is the form file; it would replace it\n";
      return ExitUsage;
    }
    if (transcriptFile->Target()) runnerOptions.Outputs.push_back(*transcriptFile->Target());
  }
  // The transcript goes to the page's panel as it is written, and to the file when one is named.
  FrameChannel channel;
  LineSink lines([&](std::string line) {
    if (transcriptFile) transcriptFile->Stream() << line << '\n';
    channel.AddTranscript(std::move(line));
  });
  std::ostream transcript(&lines);
  // What opening the form tells (an ancestor or a frame that was not found, say) goes to the
  // terminal and to the page's messages.
  std::vector<std::string> messages;
  bool opening = true;
  LineSink told([&](std::string line) {
    err << line << '\n';
    if (opening) messages.push_back(std::move(line));
  });
  std::ostream errors(&told);
  SessionRunner runner(transcript, errors, runnerOptions);
  bool binary = false;
  if (options.FormFile.empty()) {
    runner.RunLine("form TForm1 Form1 640x480", "serve", 0);
  } else {
    const std::unique_ptr<InputBytes> bytes = ReadFormBytes(options.FormFile, err);
    if (!bytes) return ExitFailed;
    binary = DetectFormFormat(bytes->View()) == TFormFormat::Binary;
    if (runner.OpenData(bytes->View(), options.FormFile, false, options.StandIns, nullptr, bytes.get()) != ExitDone)
      return ExitFailed;
  }
  opening = false;
  TComponent* root = runner.CurrentRoot();
  TFormDesignerImpl* designer = root ? runner.Session().DesignerOf(root) : nullptr;
  // A form or frame shows its picture; a data module its icons on the designer's window of it.
  FormPicture* picture = root ? runner.PictureFor(root) : nullptr;
  if (!designer || (!picture && designer->Window() == 0)) {
    err << "trovix serve: " << options.FormFile << " holds nothing the designer can show\n";
    return ExitFailed;
  }

  DesignerQueue queue;
  std::optional<LiveDesigner> made;
  if (picture) made.emplace(*designer, picture->Renderer(), channel, queue);
  else made.emplace(*designer, channel, queue);
  LiveDesigner& live = *made;
  live.OnDialog = [&](const DialogEvent& dialog) { runner.RecordDialog(dialog, live.Actions()); };
  live.OnPopup = [&](TPopupMenu& menu, int x, int y) { runner.RecordPopup(menu, x, y, live.Actions()); };
  // A verb runs from a menu the person chose from: its line is theirs, as the menu's is.
  runner.Session().OnVerb = [&](const std::string& component, const std::string& verb) {
    runner.RecordVerb(component, verb, live.Actions());
  };
  ServeSession session(runner, live, *designer, options.FormFile, binary, std::move(messages));
  live.OnMouse = [&](const PageInput& input, TPoint screen) { return session.Mouse(input, screen); };
  LiveServer server(live, channel, queue, [root, designer] { return JsonLine(FormState(*root, designer)); });
  server.SetServices({[&](const std::string& action) { return session.Act(action); }, [&] { return session.Design(); },
                      [&] { return session.Palette(); },
                      [&](const std::string& cls) { return session.PalettePicture(cls); }});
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
  live.OnDialog = nullptr;
  live.OnPopup = nullptr;
  runner.Session().OnVerb = nullptr;
  live.OnMouse = nullptr;
  if (transcriptFile) {
    try {
      transcriptFile->Commit();
    } catch (const std::exception& e) {
      err << "trovix serve: " << e.what() << '\n';
      return ExitFailed;
    }
  }
  return ExitDone;
}
