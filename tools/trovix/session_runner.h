#pragma once
// Runs design-session scripts in a fresh headless designer: a new window system, a design session
// with the package loaded, and a transcript of JSON lines of what happens.
//
// After every command the message loop runs until nothing waits, with the clock standing still,
// as an idle designer does between two actions of its user. A script error (a command that cannot
// be run as written) and a form file that fails end the script; a failed expectation is reported
// and the script goes on.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/code_pages.h"
#include "platform/system/output_file.h"
#include "platform/system/platform_context.h"
#include "platform/system/win_types.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/script.h"

class DesignerSession;
class DrawingModule;
class FormPicture;
class FramePictures;
class OtherForms;
class TControl;
class TPopupMenu;
class TTrovebar;
struct DialogEvent;

// Exit codes of the tool.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;  // an expectation, a form file or an output failed
constexpr int ExitUsage = 2;   // a usage or script error

class SessionRunner;

// A command of session scripts. The table of them is what the runner parses by, and what the help,
// the README's table, the man page and the shell completion are made from.
struct ScriptCommand {
  static constexpr std::size_t AnyNumber = std::numeric_limits<std::size_t>::max();
  std::string_view Name;
  std::size_t Least = 0, Most = 0;  // how many words may follow the name
  std::string_view Usage;           // "form CLASS NAME [WxH]"
  std::string_view Effect;          // what it does, in a few words
  void (SessionRunner::*Handler)(const ScriptLine& line) = nullptr;
  // An open popup menu stays open across this command (it closes at any other).
  bool KeepsPopup = false;
};

// Every command, in the order the help lists them.
std::span<const ScriptCommand> ScriptCommands();
const ScriptCommand* FindScriptCommand(std::string_view name);

struct RunnerOptions {
  // Relative paths of the files the script writes are taken from here, and so are those it reads
  // when the file is there; empty: the current directory.
  std::string WorkDirectory;
  // Where a file the script reads is looked for next: the script's own folder.
  std::string ScriptDirectory;
  // When set, every repaint during a slide is written there as a numbered PNG.
  std::string FramesDirectory;
  // The code page of the 8-bit strings of the form files the session opens and saves; when none
  // is chosen, each file's own by its name (CodePageFor).
  std::optional<TCodePage> CodePage;
  // An output is never one of the inputs, whatever path names it. The files the run reads besides
  // what its commands open (its scripts) are never saved or rendered over; the files it writes
  // besides what its commands write (its transcript) are never opened, saved or rendered over.
  std::vector<FileIdentity> Inputs;
  std::vector<FileIdentity> Outputs;
  // Where the ancestors of inherited forms and the files of inline frames are looked for; the
  // search-path and ancestor commands add to it.
  AncestorSearch Search;
};

class SessionRunner {
 public:
  SessionRunner(std::ostream& transcript, std::ostream& errors, RunnerOptions options = {});
  ~SessionRunner();
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  // Runs a script as it is read, line by line: each command runs before the next line is read, and
  // a line that cannot be run stops the script there. file names it in messages. Returns the exit
  // code of the run so far (the worst of everything run on this runner).
  int Run(std::istream& script, const std::string& file);
  // Runs one command line as a script line would (for the tool's own sequences). A line after one
  // that stopped its script is not run.
  int RunLine(std::string_view line, const std::string& file, int number);
  // Runs one command line as a person's action: number counts the actions of the session that
  // file names. What the command reports is returned (empty when it ran) and stops nothing; what
  // the platform throws at it is returned as well, not shown in the error box.
  std::string Perform(std::string_view line, const std::string& file, int number);
  // Starts a new script: its event opens it in the transcript, and what follows belongs to it.
  void BeginScript(const std::string& file);
  // Writes an event to the transcript as the command of that line would (for what happens between
  // the commands of a person's session: the menus and dialogs of their mouse).
  void Record(std::string_view event, const Json& fields, int line);
  void RecordDialog(const DialogEvent& dialog, int line);
  void RecordPopup(TPopupMenu& menu, int x, int y, int line);
  void RecordVerb(const std::string& component, const std::string& verb, int line);
  // Opens form-file bytes as the `open` command opens a file; file names it in messages.
  // stoodIn, when given, receives the classes stood in for; input, when given, is what bytes views
  // (OpenFormData).
  int OpenData(std::string_view bytes, const std::string& file, bool runtime, bool standIns = false,
               std::vector<UnknownClass>* stoodIn = nullptr, InputBytes* input = nullptr);
  int ExitCode() const { return FExitCode; }
  // True when a command was refused for opening one of the run's own outputs: the caller then
  // leaves that output unwritten, so that the file stays as it was.
  bool OutputRefused() const { return FOutputRefused; }
  // Whether the script was stopped: by a script error or a form file that failed (a failed
  // expectation leaves it running). BeginScript and Run start the next one running.
  bool Stopped() const { return FStopped; }

  DesignerSession& Session() { return *FSession; }
  TComponent* CurrentRoot() const { return FCurrent; }
  // The picture of a root's designer view, made on first use (the drawing module loads then);
  // nullptr for a root without a window of its own.
  FormPicture* PictureFor(TComponent* root);
  // The frames written so far (with a frames directory).
  int FramesWritten() const;

  // The operations behind the commands, for the tool's own sequences: each throws what the
  // command reports (std::exception with the reason).
  // Writes the picture of the current root; what it could not draw is returned as warnings.
  std::vector<std::string> Render(const std::string& path);
  void Save(const std::string& path, bool text);
  void Wait(std::uint32_t ms);

 private:
  friend std::span<const ScriptCommand> ScriptCommands();  // the table names the handlers
  class Failed;                                            // stops the script with ExitFailed
  void Execute(const ScriptLine& line);

  // The command handlers, one a command.
  void NewForm(const ScriptLine& line);
  void NewDataModule(const ScriptLine& line);
  void Open(const ScriptLine& line);
  void SearchPath(const ScriptLine& line);
  void Ancestor(const ScriptLine& line);
  void SaveCommand(const ScriptLine& line);
  void Close(const ScriptLine& line);
  void Add(const ScriptLine& line);
  void Delete(const ScriptLine& line);
  void Rename(const ScriptLine& line);
  void Resize(const ScriptLine& line);
  void Place(const ScriptLine& line);
  void Set(const ScriptLine& line);
  void Select(const ScriptLine& line);
  void IdleCommand(const ScriptLine& line);
  void WaitCommand(const ScriptLine& line);
  void Frame(const ScriptLine& line);
  void Cursor(const ScriptLine& line);
  void Move(const ScriptLine& line);
  void Press(const ScriptLine& line);
  void DoubleClick(const ScriptLine& line);
  void Pick(const ScriptLine& line);
  void Menu(const ScriptLine& line);
  void Answer(const ScriptLine& line);
  void State(const ScriptLine& line);
  void RenderCommand(const ScriptLine& line);
  void Expect(const ScriptLine& line);

  [[noreturn]] void Fail(int column, const std::string& message);
  // False, once reported, when the run cannot start (its frames have no folder).
  bool Started(const std::string& file);
  // Throws when path is one of the run's own files (opened: also a form file it opened).
  void RefuseInput(const std::string& path, bool opened) const;
  void ReportError(const std::string& file, int line, int column, const std::string& message);
  void CloseRoot(TComponent* root);
  void MakeCurrent(TComponent* root);

  TComponent& Root(const ScriptLine& line) const;
  TComponent* FindComponent(std::string_view name) const;
  TComponent& Component(int line, const ScriptWord& name) const;
  TControl& Target(int line, const ScriptWord& target) const;
  TTrovebar& Collector(int line, const ScriptWord& name) const;
  std::string OutputPath(const std::string& path) const;
  std::string InputPath(const std::string& path) const;
  // Writes an event to the transcript, with the script, the line and the virtual time it came at;
  // the fields follow those.
  void Transcribe(std::string_view event, const Json& fields = Json::object());

  std::ostream& FTranscript;
  std::ostream& FErrors;
  RunnerOptions FOptions;
  PlatformContext FContext;  // the session's whole platform, made before and gone after all else
  std::unique_ptr<DesignerSession> FSession;
  std::map<TComponent*, std::unique_ptr<FormPicture>> FPictures;
  // The forms that the pictures' references name, read once; and the file each open root was read
  // from, where they are looked for first.
  std::unique_ptr<OtherForms> FOtherForms;
  std::map<TComponent*, std::string> FReadPaths;
  // The code page each form read from a file was read in; saving keeps it, but for a .lfm.
  std::map<TComponent*, TCodePage> FReadCodePages;
  std::unique_ptr<FramePictures> FFrames;
  std::string FStartError;
  bool FFramesFailed = false;
  bool FOutputRefused = false;
  std::vector<FileIdentity> FOpened;  // the form files opened, never rendered over
  TComponent* FCurrent = nullptr;
  std::string FFile;
  int FLine = 0;  // the line of the command running, 0 between commands
  int FExitCode = ExitDone;
  bool FStopped = false;
  // While Perform runs a command: where what it reports goes, instead of the error stream.
  std::string* FPerformed = nullptr;
};
