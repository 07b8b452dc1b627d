#include "tools/trovix/commands.h"
#include "platform/system/platform_context.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <memory>

#include "package/package_info.h"
#include "platform/classes/form_convert.h"
#include "platform/designer/designer_session.h"
#include "platform/system/input_file.h"
#include "platform/system/modules.h"
#include "platform/system/output_file.h"
#include "registration/package_glue.h"
#include "tools/trovix/form_diff.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/form_summary.h"
#include "tools/trovix/form_tree.h"
#include "tools/trovix/script.h"
#include "tools/trovix/session_runner.h"
#include "trovix/trovebar.h"

extern const unsigned char trovix_example_orders[];
extern const std::size_t trovix_example_orders_size;

namespace {

std::string Q(const std::string& text) { return QuoteScriptWord(text); }

// Standard input as one of a run's files, when it is a file that an output of the run could
// replace (one redirected to it) or a pipe that /dev/stdin would reach the other end of; a
// terminal or a device is no such file.
std::optional<FileIdentity> StandardInputIdentity() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

// Opens a transcript file, or says why it cannot.
std::unique_ptr<OutputFile> OpenTranscript(const std::string& path, std::ostream& err) {
  try {
    return std::make_unique<OutputFile>(path);
  } catch (const EOutputFile& e) {
    err << e.what() << '\n';
    return nullptr;
  }
}

// Puts a transcript in place; false, with the reason, when any of its writes failed.
bool CommitTranscript(OutputFile& transcript, std::ostream& err) {
  try {
    transcript.Commit();
    return true;
  } catch (const EOutputFile& e) {
    err << e.what() << '\n';
    return false;
  }
}

}  // namespace

std::string ExampleFormText() {
  return std::string(reinterpret_cast<const char*>(trovix_example_orders), trovix_example_orders_size);
}

int DemoCommand(const DemoOptions& options, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(options.OutDirectory, ec);
  if (ec) {
    err << options.OutDirectory << ": cannot make the directory: " << ec.message() << '\n';
    return ExitFailed;
  }
  const fs::path dir(options.OutDirectory);
  const std::string formFile = (dir / "orders.dfm").string();
  const std::string pictureFile = (dir / "designer.png").string();
  const std::string transcriptFile = (dir / "transcript.jsonl").string();
  std::unique_ptr<OutputFile> transcript = OpenTranscript(transcriptFile, err);
  if (!transcript) return ExitFailed;

  int code = ExitDone;
  {
    RunnerOptions runnerOptions;
    runnerOptions.FramesDirectory = options.FramesDirectory;
    SessionRunner runner(transcript->Stream(), err, runnerOptions);
    runner.BeginScript("demo");
    code = runner.OpenData(ExampleFormText(), "orders.dfm (built in)", false);
    if (code == ExitDone) {
      // The collector comes in while the cursor rests far from the form's top edge; with nothing
      // selected it collects, and retracts at the first poll that finds it unused.
      int line = 0;
      auto step = [&](const std::string& text) {
        if (code == ExitDone) code = runner.RunLine(text, "demo", ++line);
      };
      step("cursor 400 300");
      step("add TTrovebar");
      step("select");
      step("wait 1000");
      step("state");
      // The mouse touches the strip the retracted bar leaves at the top edge: the bottom rows of
      // its tab strip. The bar slides in.
      TTrovebar* bar = nullptr;
      if (TComponent* root = runner.CurrentRoot())
        for (int i = 0; i < root->ComponentCount() && !bar; ++i) bar = dynamic_cast<TTrovebar*>(root->Components(i));
      if (code == ExitDone && bar) {
        int y = std::max(bar->TabSet().Height() - 2, 0);
        step("move " + Q(bar->Name() + "/tabs") + " 60 " + std::to_string(y));
        step("wait 200");
      }
      step("save " + Q(formFile) + " text");
      step("render " + Q(pictureFile));
      step("state");
    }
  }
  if (!CommitTranscript(*transcript, err)) code = std::max(code, ExitFailed);
  if (code != ExitDone) {
    err << "demo: stopped (exit code " << code << ")\n";
    return code;
  }
  out << "Saved form:  " << formFile << '\n';
  out << "Picture:     " << pictureFile << '\n';
  out << "Transcript:  " << transcriptFile << '\n';
  if (!options.FramesDirectory.empty()) out << "Frames:      " << options.FramesDirectory << '\n';
  return code;
}

bool SearchFromOptions(const std::vector<std::string>& folders, const std::vector<std::string>& entries,
                       AncestorSearch& search, const char* command, std::ostream& err) {
  search.Folders = folders;
  for (const std::string& entry : entries) {
    try {
      search.Files.push_back(ParseAncestorEntry(entry));
    } catch (const std::invalid_argument& e) {
      err << "trovix " << command << ": --ancestor: " << e.what() << '\n';
      return false;
    }
  }
  return true;
}

std::unique_ptr<InputBytes> ReadFormBytes(const std::string& path, std::ostream& err) {
  try {
    return std::make_unique<InputBytes>(path);
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return nullptr;
  }
}

bool FormRunnerOptions(const std::vector<std::string>& folders, const std::vector<std::string>& ancestors, int codePage,
                       const char* command, RunnerOptions& options, std::ostream& err) {
  if (!SearchFromOptions(folders, ancestors, options.Search, command, err)) return false;
  try {
    options.CodePage = CodePageOption(codePage);
  } catch (const std::exception& e) {
    err << "trovix " << command << ": " << e.what() << '\n';
    return false;
  }
  return true;
}

int RunCommand(const RunOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  AncestorSearch search;
  if (!SearchFromOptions(options.SearchPaths, options.Ancestors, search, "run", err)) return ExitUsage;
  if (!options.OutDirectory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.OutDirectory, ec);
    if (ec) {
      err << options.OutDirectory << ": cannot make the directory: " << ec.message() << '\n';
      return ExitFailed;
    }
  }
  std::unique_ptr<OutputFile> file;
  std::ostream* transcript = &out;
  if (!options.TranscriptFile.empty()) {
    file = OpenTranscript(options.TranscriptFile, err);
    if (!file) return ExitFailed;
    transcript = &file->Stream();
  }
  // An output is never one of the inputs, whatever path names it.
  std::vector<FileIdentity> scripts, transcripts;
  if (file && file->Target()) transcripts.push_back(*file->Target());
  for (const std::string& script : options.Scripts) {
    std::optional<FileIdentity> identity = script == "-" ? StandardInputIdentity() : IdentityOf(script);
    if (!identity) continue;
    if (!transcripts.empty() && *identity == transcripts.front()) {
      err << "trovix run: the transcript " << options.TranscriptFile << " is the script " << script
          << "; an output never replaces an input\n";
      return ExitUsage;
    }
    scripts.push_back(*identity);
  }
  int worst = ExitDone;
  bool refused = false;
  for (const std::string& script : options.Scripts) {
    // A script is run as it is read, so a file is opened here and read line by line.
    std::unique_ptr<InputStream> source;
    try {
      if (script != "-") source = std::make_unique<InputStream>(script);
    } catch (const EInputFile& e) {
      err << e.what() << '\n';
      worst = std::max(worst, ExitUsage);
      continue;
    }
    RunnerOptions runnerOptions;
    runnerOptions.FramesDirectory = options.FramesDirectory;
    runnerOptions.Inputs = scripts;
    runnerOptions.Outputs = transcripts;
    runnerOptions.WorkDirectory = options.OutDirectory;
    runnerOptions.Search = search;
    if (script != "-") runnerOptions.ScriptDirectory = std::filesystem::path(script).parent_path().string();
    SessionRunner runner(*transcript, err, runnerOptions);
    worst = std::max(worst, runner.Run(source ? source->Stream() : in, source ? script : "<stdin>"));
    refused = refused || runner.OutputRefused();
  }
  // A transcript that a script tried to open stays what it was: the file is left unwritten.
  if (file && refused) err << options.TranscriptFile << ": the transcript was not written\n";
  else if (file && !CommitTranscript(*file, err)) worst = std::max(worst, ExitFailed);
  return worst;
}

int OpenCommand(const OpenOptions& options, std::ostream& out, std::ostream& err) {
  // Saving over the form file opened is what saving is for; a picture over it is a mistake.
  if (!options.RenderFile.empty() && IdentityOf(options.RenderFile) &&
      IdentityOf(options.RenderFile) == IdentityOf(options.FormFile)) {
    err << "trovix open: the picture " << options.RenderFile
        << " is the form file; an output never replaces an input\n";
    return ExitUsage;
  }
  std::unique_ptr<InputBytes> bytes = ReadFormBytes(options.FormFile, err);
  if (!bytes) return ExitFailed;
  RunnerOptions runnerOptions;
  if (!FormRunnerOptions(options.SearchPaths, options.Ancestors, options.CodePage, "open", runnerOptions, err))
    return ExitUsage;
  // Events go with the messages: standard output is the summary's.
  SessionRunner runner(err, err, runnerOptions);
  std::vector<UnknownClass> stoodIn;
  int code = runner.OpenData(bytes->View(), options.FormFile, options.Runtime, options.StandIns, &stoodIn, bytes.get());
  if (code != ExitDone) return code;
  // The form holds what it read: the file's bytes are not kept beside it while it is saved.
  bytes.reset();
  // The first pass comes 1 ms after a collector's window exists, the first poll at 200 ms.
  runner.Wait(200);
  // What fails now is the output file, not the form: the message names the file written.
  try {
    if (!options.RenderFile.empty())
      for (const std::string& warning : runner.Render(options.RenderFile))
        err << options.RenderFile << ": warning: " << warning << '\n';
    if (!options.SaveFile.empty()) runner.Save(options.SaveFile, options.SaveText.value_or(true));
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return ExitFailed;
  }
  if (options.RenderFile.empty() && options.SaveFile.empty()) {
    WriteFormSummary(out, *runner.CurrentRoot(), stoodIn, options.Json);
  } else if (!stoodIn.empty()) {
    err << options.FormFile << ": warning: " << StandInsWarning(stoodIn) << '\n';
  }
  return runner.ExitCode();
}

int ConvertCommand(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  if (IdentityOf(options.Out) && IdentityOf(options.Out) == IdentityOf(options.In)) {
    err << "trovix convert: " << options.Out << " is the file converted; an output never replaces an input\n";
    return ExitUsage;
  }
  try {
    TFormConvertOptions convert;
    // A Lazarus form file on either side makes the 8-bit strings UTF-8 unless a code page is chosen.
    const std::optional<TCodePage> chosen = CodePageOption(options.CodePage);
    convert.CodePage = CodePageFor(options.In, chosen);
    if (!chosen && CodePageFor(options.Out, chosen) == TCodePage::UTF8) convert.CodePage = TCodePage::UTF8;
    std::string bytes = ReadInputFile(options.In);
    TFormFormat from = DetectFormFormat(bytes);
    bool toText = options.ToText.value_or(from == TFormFormat::Binary);
    std::string result;
    // Text to text still goes through the binary form, so that what is written is checked and in
    // the platform's own layout; binary to binary is copied value by value, each of its kind.
    if (toText)
      result = FormBinaryToText(from == TFormFormat::Text ? FormTextToBinary(bytes, convert) : bytes, convert);
    else if (from == TFormFormat::Binary) result = FormBinaryToBinary(bytes, convert);
    else result = FormTextToBinary(bytes, convert);
    if (options.Out == "-") {
      out << result;
      return ExitDone;
    }
    WriteOutputFile(options.Out, result);
    out << options.In << " -> " << options.Out << " (" << (toText ? "text" : "binary") << ")\n";
    return ExitDone;
  } catch (const EInputFile& e) {
    err << e.what() << '\n';
    return ExitFailed;
  } catch (const EOutputFile& e) {
    err << e.what() << '\n';
    return ExitFailed;
  } catch (const std::exception& e) {
    err << MessageAbout(options.In, e.what()) << '\n';
    return ExitFailed;
  }
}

namespace {

TFormObject ReadFormTree(const std::string& path, int codePage) {
  TFormConvertOptions convert;
  convert.CodePage = CodePageFor(path, CodePageOption(codePage));
  return ReadFormFile(ReadInputFile(path), convert);
}

}  // namespace

int TreeCommand(const TreeOptions& options, std::ostream& out, std::ostream& err) {
  try {
    TFormObject root = ReadFormTree(options.FormFile, options.CodePage);
    out << (options.Json ? JsonLine(FormTreeJson(root)) + "\n" : FormTreeText(root));
    return ExitDone;
  } catch (const std::exception& e) {
    err << MessageAbout(options.FormFile, e.what()) << '\n';
    return ExitFailed;
  }
}

int DiffCommand(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  TFormObject a, b;
  for (auto [path, tree] : {std::pair{&options.A, &a}, std::pair{&options.B, &b}}) {
    try {
      *tree = ReadFormTree(*path, options.CodePage);
    } catch (const std::exception& e) {
      err << MessageAbout(*path, e.what()) << '\n';
      return ExitUsage;
    }
  }
  FormDiffOptions diffOptions;
  diffOptions.Exact = options.Exact;
  std::vector<FormDifference> differences = DiffForms(a, b, diffOptions);
  if (options.Json) {
    Json list = Json::array();
    for (const FormDifference& d : differences) list.push_back(DifferenceJson(d));
    out << JsonLine(list) << '\n';
  } else {
    for (const FormDifference& d : differences) out << DifferenceLine(d) << '\n';
  }
  return differences.empty() ? ExitDone : ExitFailed;
}

int PackageCommand(std::ostream& out, std::ostream& err) {
  using namespace package_info;
  PlatformContext context;
  DesignerSession session;
  std::vector<std::pair<std::string, std::vector<std::string>>> before;
  for (const PalettePage& page : session.Palette().Pages()) {
    std::vector<std::string> names;
    for (const TClassInfo* cls : page.Classes) names.push_back(cls->Name);
    before.emplace_back(page.Name, names);
  }
  HINSTANCE module = trovix_package::LoadPackage();
  HINSTANCE resources = module;
  std::string moduleName = trovix_package::ModuleName;
  for (TLibModule* m = LibModuleList(); m; m = m->Next)
    if (m->Instance == module) {
      resources = m->ResInstance ? m->ResInstance : m->Instance;
      moduleName = m->Name;
    }
  int code = ExitDone;
  auto resource = [&](const char* name) -> std::span<const std::uint8_t> {
    auto data = FindResourceData(resources, ResourceType::RCData, name);
    if (!data) {
      err << moduleName << ": no " << name << " resource\n";
      code = ExitFailed;
      return {};
    }
    return *data;
  };
  std::string error;
  out << "Package:     " << moduleName << '\n';
  std::string description;
  if (auto bytes = resource("DESCRIPTION"); !bytes.empty()) {
    if (ReadDescription(bytes, description, error)) out << "Description: " << description << '\n';
    else err << "DESCRIPTION: " << error << '\n', code = ExitFailed;
  }
  TPackageOptions packageOptions;
  if (auto bytes = resource("PACKAGEOPTIONS"); !bytes.empty()) {
    if (ReadPackageOptions(bytes, packageOptions, error)) {
      std::vector<std::string> flags;
      if (packageOptions.Options & boDesignOnly) flags.push_back("design-only");
      if (packageOptions.Options & boRunOnly) flags.push_back("run-only");
      if (packageOptions.Options & boImplicitBuild) flags.push_back("implicit build");
      if (packageOptions.Options & boNeverBuild) flags.push_back("never build");
      out << "Options:     ";
      for (std::size_t i = 0; i < flags.size(); ++i) out << (i ? ", " : "") << flags[i];
      out << (flags.empty() ? "none" : "") << '\n';
    } else {
      err << "PACKAGEOPTIONS: " << error << '\n';
      code = ExitFailed;
    }
  }
  TPackageInfo info;
  if (auto bytes = resource("PACKAGEINFO"); !bytes.empty()) {
    if (ReadPackageInfo(bytes, info, error)) {
      out << "Requires:    ";
      for (std::size_t i = 0; i < info.Requires.size(); ++i) out << (i ? ", " : "") << info.Requires[i];
      out << (info.Requires.empty() ? "nothing" : "") << '\n';
      out << "Units:       ";
      for (std::size_t i = 0; i < info.Units.size(); ++i) {
        const TPackageUnit& unit = info.Units[i];
        out << (i ? ", " : "") << unit.Name;
        if (unit.Flags & ufMainUnit) out << " (main)";
        if (unit.Flags & ufWeak) out << " (weak)";
      }
      out << '\n';
    } else {
      err << "PACKAGEINFO: " << error << '\n';
      code = ExitFailed;
    }
  }
  out << "Components:\n";
  bool any = false;
  for (const PalettePage& page : session.Palette().Pages()) {
    std::vector<std::string> added;
    auto was = std::find_if(before.begin(), before.end(), [&](const auto& p) { return p.first == page.Name; });
    for (const TClassInfo* cls : page.Classes)
      if (was == before.end() || std::find(was->second.begin(), was->second.end(), cls->Name) == was->second.end())
        added.push_back(cls->Name);
    if (added.empty()) continue;
    any = true;
    out << "  " << page.Name << ":";
    for (const std::string& name : added) out << ' ' << name;
    out << '\n';
  }
  if (!any) out << "  none\n";
  trovix_package::UnloadPackage();
  return code;
}
