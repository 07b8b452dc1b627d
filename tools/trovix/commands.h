#pragma once
// The tool's subcommands, as functions that tests can call: each writes what it prints to out,
// its errors to err, and returns the exit code (0 done, 1 an expectation or a form file failed,
// 2 a usage or script error).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct DemoOptions {
  std::string OutDirectory = "out";
  std::string FramesDirectory;  // empty: no frames
};
int DemoCommand(const DemoOptions& options, std::ostream& out, std::ostream& err);

struct RunOptions {
  std::vector<std::string> Scripts;  // "-" is standard input
  std::string TranscriptFile;        // empty: out
  std::string FramesDirectory;
};
int RunCommand(const RunOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

struct OpenOptions {
  std::string FormFile;
  std::string RenderFile;
  std::string SaveFile;
  std::optional<bool> SaveText;  // --text / --binary; default text
  bool Runtime = false;
  bool StandIns = false;
  int CodePage = 0;  // 0: by the file's name (CodePageFor)
};
int OpenCommand(const OpenOptions& options, std::ostream& out, std::ostream& err);

struct ConvertOptions {
  std::string In;
  std::string Out;
  std::optional<bool> ToText;  // default: the other format
  int CodePage = 0;            // 0: by the files' names, UTF-8 when either is a .lfm
};
int ConvertCommand(const ConvertOptions& options, std::ostream& out, std::ostream& err);

int PackageCommand(std::ostream& out, std::ostream& err);

// The shipped example form, built into the tool.
std::string ExampleFormText();
