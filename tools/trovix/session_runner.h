#pragma once
// Runs design-session scripts in a fresh headless designer: a new window system, a design session
// with the package loaded, and a transcript of JSON lines of what happens.
//
// After every command the message loop runs until nothing waits, with the clock standing still,
// as an idle designer does between two actions of its user. A script error (a command that cannot
// be run as written) ends the run; a failed expectation is reported and the run goes on.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include <string_view>
#include <vector>
#include "platform/classes/code_pages.h"

#include "platform/system/win_types.h"
#include "tools/trovix/form_state.h"
#include "tools/trovix/script.h"

class DesignerSession;
class FormRenderer;
class FrameRecorder;
class TControl;
class TTrovebar;

// Exit codes of the tool.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;  // an expectation or a form file failed
constexpr int ExitUsage = 2;   // a usage or script error

struct RunnerOptions {
  // Relative paths of the script's commands are taken from here; empty: the current directory.
  std::string WorkDirectory;
  // When set, every repaint during a slide is written there as a numbered PNG.
  std::string FramesDirectory;
  // The code page of the 8-bit strings of the form files the session opens and saves.
  TCodePage CodePage = TCodePage::Windows1252;
};

class SessionRunner {
 public:
  SessionRunner(std::ostream& transcript, std::ostream& errors, RunnerOptions options = {});
  ~SessionRunner();
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  // Runs a script; file names it in messages. Returns the exit code of the run so far (the worst
  // of everything run on this runner).
  int Run(std::string_view script, const std::string& file);
  // Runs one command line as a script line would (for the tool's own sequences).
  int RunLine(std::string_view line, const std::string& file, int number);
  // Opens form-file bytes as the `open` command opens a file; file names it in messages.
  int OpenData(std::string_view bytes, const std::string& file, bool runtime, bool standIns = false);
  int ExitCode() const { return FExitCode; }

  DesignerSession& Session() { return *FSession; }
  TComponent* CurrentRoot() const { return FCurrent; }
  // The picture of a root's designer view, made on first use.
  FormRenderer* RendererFor(TComponent* root);
  // The frames written so far (with a frames directory).
  int FramesWritten() const;

 private:
  class Failed;  // ends the run with ExitFailed
  void Execute(const ScriptLine& line);
  void Command(const ScriptLine& line);
  void AfterCommand(const ScriptLine& line);
  void Expect(const ScriptLine& line);
  void Add(const ScriptLine& line);
  void Set(const ScriptLine& line);
  void Mouse(const ScriptLine& line);
  void Menu(const ScriptLine& line);
  void Render(const std::string& path);
  void Fail(const std::string& message);
  void ReportError(const std::string& file, int line, const std::string& message);
  void CloseRoot(TComponent* root);
  void MakeCurrent(TComponent* root);

  TComponent& Root(int line) const;
  TComponent* FindComponent(std::string_view name) const;
  TComponent& Component(int line, const ScriptWord& name) const;
  TControl& Target(int line, const ScriptWord& target) const;
  TTrovebar& Collector(int line, const ScriptWord& name) const;
  std::string PathOf(const std::string& path) const;
  void Transcribe(const Json& line);

  std::ostream& FTranscript;
  std::ostream& FErrors;
  RunnerOptions FOptions;
  std::unique_ptr<DesignerSession> FSession;
  std::map<TComponent*, std::unique_ptr<FormRenderer>> FRenderers;
  std::unique_ptr<FrameRecorder> FFrames;
  TComponent* FCurrent = nullptr;
  std::string FFile;
  int FExitCode = ExitDone;
};

// Sends a mouse message as the platform delivers it to a control: through its window when it has
// one, else straight to the control; what a handler throws goes to Application's handler.
void SendMouse(TControl& control, UINT msg, WPARAM keys, int x, int y);
