// The trovix tool at scale, measured as whole processes (medians of a few runs, each started
// through bench/launcher/run_measured, so that its peak memory is its own), with the workloads
// generated here:
//   - `trovix open` of a form with N timers, N/10 buttons and one collector, N = 3,000, 30,000
//     and 100,000;
//   - a design session on a form with a collector that adds timers one by one, 500 and 5,000;
//   - reopening the saved 30,000-timer form (its stored list read back) against a fresh open;
//   - `trovix open` of a form of about 4 MB with 20,000 components, a quarter each collectors,
//     tables, buttons and image lists, against `trovix convert` of it, with the open's peak memory;
//   - `trovix convert` of that form both ways against Free Pascal's classes unit doing the same as
//     a whole process (the differential tests' converter, where Free Pascal is installed);
//   - `trovix open` of forms where every collector holds records of its own in its stored list
//     (one in seven docked left), 8,000 collectors against 4,000;
//   - the start-up of `trovix convert` on a tiny form;
//   - the memory of a collected component: the growth of the open's peak from 3,000 to 30,000
//     timers, per timer.
// At the end the program prints each goal as a ratio of the same run ("name: value (goal ...)"),
// which scripts/bench.sh reads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("trovix-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    fs::remove_all(WorkDir(), ignored);
  }
};

fs::path Write(const std::string& name, const std::string& text) {
  fs::path path = WorkDir() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Header(const char* caption) {
  return std::string(
             "object Form1: TForm1\r\n  Left = 0\r\n  Top = 0\r\n  Width = 1200\r\n  Height = 900\r\n"
             "  Caption = '") +
         caption + "'\r\n";
}

std::string Collector(int n) {
  return "  object Trovebar" + std::to_string(n) +
         ": TTrovebar\r\n    Left = 0\r\n    Top = 0\r\n    Width = 1200\r\n    Height = 55\r\n  end\r\n";
}

std::string Button(int n, const std::string& more = "") {
  const std::string s = std::to_string(n);
  return "  object Button" + s + ": TButton\r\n    Left = " + std::to_string(n % 10 * 70) +
         "\r\n    Top = " + std::to_string(100 + n / 10 % 20 * 25) +
         "\r\n    Width = 65\r\n    Height = 21\r\n    Caption = 'Button" + s + "'\r\n" + more +
         "    TabOrder = " + std::to_string(n - 1) + "\r\n  end\r\n";
}

std::string Placed(const char* cls, const char* stem, int n, const std::string& more = "") {
  return "  object " + std::string(stem) + std::to_string(n) + ": " + cls + "\r\n" + more +
         "    Left = " + std::to_string(n % 40 * 24) + "\r\n    Top = " + std::to_string(n / 40 % 30 * 24) +
         "\r\n  end\r\n";
}

// N timers, N/10 buttons and one collector.
std::string TimersForm(int timers) {
  std::string t = Header("Timers");
  t += Collector(1);
  for (int i = 1; i <= timers; ++i) t += Placed("TTimer", "Timer", i, "    Interval = 250\r\n");
  for (int i = 1; i <= timers / 10; ++i) t += Button(i);
  return t + "end\r\n";
}

// 20,000 components in about 4 MB, a quarter each collectors, tables, buttons and image lists,
// the tables filtered and the buttons with fonts and hints of their own, as forms have them.
std::string ManyCollectorsForm() {
  std::string t = Header("Collectors");
  for (int i = 1; i <= 5000; ++i) {
    const std::string n = std::to_string(i);
    t += Collector(i);
    t += Placed("TTable", "Table", i,
                "    DatabaseName = 'DBDEMOS'\r\n    Filter = 'Status = ''open'' and Region = " + n +
                    "'\r\n    Filtered = True\r\n    IndexFieldNames = 'OrderNo;ItemNo'\r\n    TableName = 'orders" +
                    n + ".db'\r\n    ReadOnly = True\r\n");
    t += Button(i,
                "    Font.Charset = DEFAULT_CHARSET\r\n    Font.Color = clWindowText\r\n    Font.Height = -11\r\n"
                "    Font.Name = 'Tahoma'\r\n    Font.Style = [fsBold]\r\n    ParentFont = False\r\n"
                "    Hint = 'Opens the orders of region " +
                    n + "'\r\n    ParentShowHint = False\r\n    ShowHint = True\r\n");
    t += Placed("TImageList", "ImageList", i, "    Height = 24\r\n    Width = 24\r\n");
  }
  return t + "end\r\n";
}

// N collectors, each with a table, an image list and a timer of its own after it. Collector i's
// stored list names its table and image list, the table of the collector before (held there, so
// refused) and a component that is gone; one collector in seven docks left.
std::string HoldingCollectorsForm(int collectors) {
  std::string t = Header("Held");
  for (int i = 1; i <= collectors; ++i) {
    const std::string n = std::to_string(i);
    const std::string before =
        i > 1 ? " 'Table" + std::to_string(i - 1) + "' 'Title " + std::to_string(i - 1) + "' 'TTable'" : "";
    t += "  object Trovebar" + n +
         ": TTrovebar\r\n    Left = 0\r\n    Top = 0\r\n    Width = 1200\r\n    Height = 55\r\n";
    if (i % 7 == 0) t += "    AttachSide = asLeft\r\n";
    t += "    NVCs = (\r\n      'Table" + n + "' 'Orders " + n + "' 'TTable'" + before + "\r\n      'ImageList" + n +
         "' 'ImageList" + n + "' 'TImageList' 'Gone" + n + "' 'Gone" + n + "' 'TTimer')\r\n  end\r\n";
    t += Placed("TTable", "Table", i, "    TableName = 'orders" + n + ".db'\r\n");
    t += Placed("TImageList", "ImageList", i);
    t += Placed("TTimer", "Timer", i);
  }
  return t + "end\r\n";
}

std::string SessionScript(int adds) {
  std::string s = "form TForm1 Form1 1200x900\nadd TTrovebar\nwait 10\n";
  for (int i = 0; i < adds; ++i) s += "add TTimer\n";
  return s;
}

struct Run {
  double Seconds = 0;
  long PeakKiB = 0;
  bool Ok = false;
};

// Runs a program with its output thrown away, through run_measured (bench/launcher), which starts
// it from a process of its own of a megabyte or so: a child started from this one would read at
// least this program's size as its peak, since Linux keeps a high-water mark across exec. Gives
// the program's time and peak memory as measured there, and whether it exited 0.
Run RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{TROVIX_RUN_MEASURED, program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run run;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  std::string line;
  char chunk[256];
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) != 0;) {
    if (n > 0) line.append(chunk, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(report[0]);
  int status = 0;
  if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  int exitCode = -1;
  if (std::sscanf(line.c_str(), "%d %lf %ld", &exitCode, &run.Seconds, &run.PeakKiB) != 3) return run;
  run.Ok = exitCode == 0;
  return run;
}

Run RunTool(const std::vector<std::string>& args) { return RunProgram(TROVIX_TOOL, args); }

// The figures of this run, by benchmark: median seconds and the largest peak.
std::map<std::string, Run>& Figures() {
  static std::map<std::string, Run> figures;
  return figures;
}

void Measure(benchmark::State& state, const std::string& key, const std::vector<std::string>& args,
             const std::string& program = TROVIX_TOOL) {
  std::vector<double> times;
  long peak = 0;
  for (auto _ : state) {
    Run run = RunProgram(program, args);
    if (!run.Ok) {
      state.SkipWithError((fs::path(program).filename().string() + " failed: " + key).c_str());
      return;
    }
    state.SetIterationTime(run.Seconds);
    times.push_back(run.Seconds);
    peak = std::max(peak, run.PeakKiB);
  }
  std::sort(times.begin(), times.end());
  Run median{times[times.size() / 2], peak, true};
  Figures()[key] = median;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

const fs::path& TimersFile(int timers) {
  static std::map<int, fs::path> files;
  auto& path = files[timers];
  if (path.empty()) path = Write("timers" + std::to_string(timers) + ".dfm", TimersForm(timers));
  return path;
}

void BM_OpenTimers(benchmark::State& state) {
  const int timers = static_cast<int>(state.range(0));
  Measure(state, "open" + std::to_string(timers), {"open", TimersFile(timers).string()});
}
BENCHMARK(BM_OpenTimers)->Arg(3000)->Arg(30000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTimers)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReopenSavedTimers(benchmark::State& state) {
  static const fs::path saved = [] {
    fs::path out = WorkDir() / "timers30000-saved.dfm";
    RunTool({"open", TimersFile(30000).string(), "--save", out.string(), "--text"});
    return out;
  }();
  Measure(state, "reopen30000", {"open", saved.string()});
}
BENCHMARK(BM_ReopenSavedTimers)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SessionAddingTimers(benchmark::State& state) {
  const int adds = static_cast<int>(state.range(0));
  const fs::path script = Write("adds" + std::to_string(adds) + ".trs", SessionScript(adds));
  Measure(state, "session" + std::to_string(adds), {"run", script.string(), "--transcript", "/dev/null"});
}
BENCHMARK(BM_SessionAddingTimers)->Arg(500)->Arg(5000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

const fs::path& ManyCollectorsFile() {
  static const fs::path path = Write("collectors.dfm", ManyCollectorsForm());
  return path;
}

const fs::path& ManyCollectorsBinary() {
  static const fs::path binary = [] {
    fs::path out = WorkDir() / "collectors.bin";
    RunTool({"convert", ManyCollectorsFile().string(), out.string(), "--binary"});
    return out;
  }();
  return binary;
}

void BM_ConvertManyCollectors(benchmark::State& state) {
  const bool toText = state.range(0) == 1;
  const fs::path out = WorkDir() / (toText ? "converted.dfm" : "converted.bin");
  if (toText) Measure(state, "convert_to_text", {"convert", ManyCollectorsBinary().string(), out.string(), "--text"});
  else Measure(state, "convert_to_binary", {"convert", ManyCollectorsFile().string(), out.string(), "--binary"});
}
BENCHMARK(BM_ConvertManyCollectors)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same conversions by Free Pascal's classes unit (ObjectTextToBinary, ObjectBinaryToText), as
// a whole process; skipped where Free Pascal is not installed.
void BM_FreePascalConvertManyCollectors(benchmark::State& state) {
  const std::string converter = TROVIX_FORM_CONVERTER;
  if (converter.empty() || !fs::exists(converter)) {
    state.SkipWithError("no Free Pascal converter in this build");
    return;
  }
  const bool toText = state.range(0) == 1;
  const fs::path out = WorkDir() / (toText ? "fpc-converted.dfm" : "fpc-converted.bin");
  if (toText) Measure(state, "fpc_to_text", {"totext", ManyCollectorsBinary().string(), out.string()}, converter);
  else Measure(state, "fpc_to_binary", {"tobinary", ManyCollectorsFile().string(), out.string()}, converter);
}
BENCHMARK(BM_FreePascalConvertManyCollectors)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenManyCollectors(benchmark::State& state) {
  Measure(state, "open_collectors", {"open", ManyCollectorsFile().string()});
}
BENCHMARK(BM_OpenManyCollectors)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenHoldingCollectors(benchmark::State& state) {
  const int collectors = static_cast<int>(state.range(0));
  static std::map<int, fs::path> files;
  fs::path& path = files[collectors];
  if (path.empty()) path = Write("held" + std::to_string(collectors) + ".dfm", HoldingCollectorsForm(collectors));
  Measure(state, "open_held" + std::to_string(collectors), {"open", path.string()});
}
BENCHMARK(BM_OpenHoldingCollectors)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConvertStartUp(benchmark::State& state) {
  static const fs::path tiny = Write("tiny.dfm", "object Form1: TForm1\r\n  Caption = 'Tiny'\r\nend\r\n");
  Measure(state, "convert_tiny", {"convert", tiny.string(), "-", "--binary"});
}
BENCHMARK(BM_ConvertStartUp)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatios() {
  auto& f = Figures();
  auto has = [&](const char* k) { return f.count(k) && f[k].Ok; };
  auto line = [](const char* what, double value, const char* goal) {
    std::printf("%s: %.3g (goal %s)\n", what, value, goal);
  };
  if (has("open3000") && has("open30000"))
    line("open, 30,000 timers / 3,000", f["open30000"].Seconds / f["open3000"].Seconds, "<= 12");
  if (has("open100000")) line("open, 100,000 timers (s)", f["open100000"].Seconds, "<= 2");
  if (has("session500") && has("session5000"))
    line("design session, 5,000 adds / 500", f["session5000"].Seconds / f["session500"].Seconds, "<= 12");
  if (has("reopen30000") && has("open30000"))
    line("reopen of the saved 30,000-timer form / fresh open", f["reopen30000"].Seconds / f["open30000"].Seconds,
         "<= 1.2");
  if (has("open_collectors") && has("convert_to_binary")) {
    line("open of 20,000 components with 5,000 collectors / converting it",
         f["open_collectors"].Seconds / f["convert_to_binary"].Seconds, "<= 20");
    const double fileKiB = static_cast<double>(fs::file_size(ManyCollectorsFile())) / 1024.0;
    line("its peak memory / its file size", static_cast<double>(f["open_collectors"].PeakKiB) / fileKiB, "< 10");
  }
  if (has("open_held4000") && has("open_held8000"))
    line("open, 8,000 collectors holding records / 4,000", f["open_held8000"].Seconds / f["open_held4000"].Seconds,
         "<= 2.4");
  if (has("fpc_to_binary") && has("convert_to_binary"))
    line("convert text to binary, Free Pascal's time / trovix's",
         f["fpc_to_binary"].Seconds / f["convert_to_binary"].Seconds, ">= 10");
  if (has("fpc_to_text") && has("convert_to_text"))
    line("convert binary to text, Free Pascal's time / trovix's",
         f["fpc_to_text"].Seconds / f["convert_to_text"].Seconds, ">= 10");
  if (has("convert_tiny")) line("start-up of convert on a tiny form (ms)", f["convert_tiny"].Seconds * 1e3, "< 2");
  if (has("open3000") && has("open30000"))
    line("memory per collected component (KiB)",
         static_cast<double>(f["open30000"].PeakKiB - f["open3000"].PeakKiB) / 27000.0, "< 1.5");
}

}  // namespace

int main(int argc, char** argv) {
  Cleanup cleanup;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
