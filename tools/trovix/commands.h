#pragma once
// The tool's subcommands, as functions that tests can call: each writes what it prints to out,
// its errors to err, and returns the exit code (0 done, 1 an expectation, a form file or an output
// failed, 2 a usage or script error).

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DemoOptions {
  std::string OutDirectory = "out";
  std::string FramesDirectory;  // empty: no frames
};
int DemoCommand(const DemoOptions& options, std::ostream& out, std::ostream& err);

struct AncestorSearch;
// The search for ancestors and frames that the options ask for; false, with the reason on err, for
// an entry that is not CLASS=FILE. command names the tool's command in the message.
bool SearchFromOptions(const std::vector<std::string>& folders, const std::vector<std::string>& entries,
                       AncestorSearch& search, const char* command, std::ostream& err);

class InputBytes;
// The bytes of the form file at path; nothing, with the reason on err, when it cannot be read.
std::unique_ptr<InputBytes> ReadFormBytes(const std::string& path, std::ostream& err);

struct RunnerOptions;
// What a command that opens one form asks of its runner: the ancestor search and the code page of
// the form's 8-bit strings (0: by the file's name); false, with the reason on err, when either is
// refused.
bool FormRunnerOptions(const std::vector<std::string>& folders, const std::vector<std::string>& ancestors, int codePage,
                       const char* command, RunnerOptions& options, std::ostream& err);

struct RunOptions {
  // "-" is standard input: the stream given to RunCommand, which is the process's own as the file
  // an output is compared with.
  std::vector<std::string> Scripts;
  std::string TranscriptFile;  // empty: out
  std::string FramesDirectory;
  // Where the files the scripts write go (empty: the current directory); a file a script reads is
  // looked for there, then beside the script.
  std::string OutDirectory;
  // Where the ancestors of inherited forms and the files of inline frames are looked for.
  std::vector<std::string> SearchPaths = {};
  std::vector<std::string> Ancestors = {};  // CLASS=FILE
};
int RunCommand(const RunOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

struct OpenOptions {
  std::string FormFile;
  std::string RenderFile;
  std::string SaveFile;
  std::optional<bool> SaveText;  // --text / --binary; default text
  bool Runtime = false;
  bool StandIns = false;
  int CodePage = 0;   // 0: by the file's name (CodePageFor)
  bool Json = false;  // the summary as JSON
  std::vector<std::string> SearchPaths = {};
  std::vector<std::string> Ancestors = {};  // CLASS=FILE
};
// With neither a picture nor a save asked for, prints a summary of the form.
int OpenCommand(const OpenOptions& options, std::ostream& out, std::ostream& err);

struct ConvertOptions {
  std::string In;
  std::string Out = "-";       // "-": standard output
  std::optional<bool> ToText;  // default: the other format
  int CodePage = 0;            // 0: by the files' names, UTF-8 when either is a .lfm
};
int ConvertCommand(const ConvertOptions& options, std::ostream& out, std::ostream& err);

int PackageCommand(std::ostream& out, std::ostream& err);

struct TreeOptions {
  std::string FormFile;
  bool Json = false;
  int CodePage = 0;  // 0: by the file's name (CodePageFor)
};
// The component tree of a form file, read as it stands (no class needs to be known).
int TreeCommand(const TreeOptions& options, std::ostream& out, std::ostream& err);

struct DiffOptions {
  std::string A, B;
  bool Json = false;
  bool Exact = false;  // value types count too
  int CodePage = 0;    // 0: by each file's name (CodePageFor)
};
// The structural differences of two form files: 0 equal, 1 different, 2 a file cannot be read.
int DiffCommand(const DiffOptions& options, std::ostream& out, std::ostream& err);

// The shipped example form, built into the tool.
std::string ExampleFormText();
