// Session scripts run in a fresh designer: every input is a script, run line by line in a runner
// of its own (its own window system, session and package), with its files in a scratch folder.
// A run is bounded: at most MaxSteps commands, MaxWait milliseconds of virtual time in all, and
// pictures no larger than the renderer makes quickly (larger ones are still tried when the
// renderer refuses them before drawing). What must hold: no crash, leak or undefined behaviour;
// no exception out of the runner; exit codes 0, 1 or 2; no line runs after the script stopped;
// every transcript line is a JSON object.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/controls/controls.h"
#include "render/cairo_device.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/script.h"
#include "tools/trovix/session_runner.h"

namespace {

constexpr int MaxSteps = 64;
constexpr std::int64_t MaxWait = 20000;
// A picture up to this many pixels is drawn; one the renderer refuses (over 32767 a side or 2^28
// in all) is refused before a pixel is made, so it is tried too.
constexpr std::int64_t MaxDrawnPixels = std::int64_t{1} << 22;

// The scratch folder of this process, made once and emptied before every input.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovix-session-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// A file word the script may use: a relative path that stays inside the folders it is taken from.
bool SafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.size() > 64) return false;
  for (const auto& part : std::filesystem::path(path))
    if (part == "..") return false;
  return true;
}

// Whether the line may run: its files stay in the scratch or examples folders, its waits in the
// budget, and a picture it renders is one the renderer makes quickly or refuses.
bool MayRun(const ScriptLine& line, SessionRunner& runner, std::int64_t& waited) {
  const std::vector<ScriptWord>& w = line.Words;
  const std::string& verb = w[0].Text;
  if ((verb == "open" || verb == "save" || verb == "render") && w.size() > 1 && !SafePath(w[1].Text)) return false;
  if (verb == "wait" && w.size() > 1) {
    std::int64_t ms = std::atoll(w[1].Text.c_str());
    if (ms > 0 && (waited += ms) > MaxWait) return false;
  }
  if (verb == "render")
    if (auto* form = dynamic_cast<TControl*>(runner.CurrentRoot())) {
      const std::int64_t width = form->Width(), height = form->Height();
      const bool refused = width > 32767 || height > 32767 || width * height > (std::int64_t{1} << 28);
      if (!refused && width * height > MaxDrawnPixels) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // What cairo and fontconfig keep for the process is made here, by a first picture, and goes at
  // exit before the leak check looks: released after what it is made of is gone, it would not be.
  {
    std::ostringstream transcript, errors;
    SessionRunner runner(transcript, errors);
    runner.RunLine("form TForm1 F 8x8", "warm-up", 1);
    runner.Render("/dev/null");
  }
  std::atexit(ReleaseRenderingState);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = FuzzBytes(data, size);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  std::ostringstream transcript, errors;
  try {
    RunnerOptions options;
    options.WorkDirectory = Scratch().string();
    options.ScriptDirectory = std::string(TROVIX_SOURCE_DIR) + "/examples";
    SessionRunner runner(transcript, errors, options);
    runner.BeginScript("fuzz.trs");
    int steps = 0, number = 0;
    std::int64_t waited = 0;
    std::size_t start = 0;
    while (start <= text.size() && steps < MaxSteps && !runner.Stopped()) {
      std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string_view raw = text.substr(start, end - start);
      start = end + 1;
      ++number;
      ScriptLine line;
      try {
        line = ParseScriptLine(raw, number);
      } catch (const ScriptError&) {
        // The runner reports it and stops the script.
      }
      if (!line.Words.empty() && !MayRun(line, runner, waited)) continue;
      ++steps;
      const int code = runner.RunLine(raw, "fuzz.trs", number);
      FuzzCheck(code >= ExitDone && code <= ExitUsage, "an exit code is 0, 1 or 2");
    }
    if (runner.Stopped()) {
      const std::string before = transcript.str();
      runner.RunLine("idle", "fuzz.trs", number + 1);
      FuzzCheck(transcript.str() == before, "no line runs after the script stopped");
    }
  } catch (const std::exception& e) {
    FuzzUnexpected("a session script", e.what());
  }
  std::istringstream lines(transcript.str());
  for (std::string line; std::getline(lines, line);)
    FuzzCheck(Json::accept(line) && Json::parse(line).is_object(), "a transcript line is a JSON object");
  return 0;
}
