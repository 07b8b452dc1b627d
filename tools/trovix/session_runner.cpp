#include "tools/trovix/session_runner.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <ostream>

#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/classes/identifiers.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "platform/designer/icon_windows.h"
#include "platform/system/input_file.h"
#include "platform/system/win_api.h"
#include "registration/package_glue.h"
#include "tools/trovix/form_files.h"
#include "tools/trovix/help.h"
#include "tools/trovix/other_forms.h"
#include "tools/trovix/tool_modules.h"
#include "trovix/trovebar.h"

class SessionRunner::Failed : public std::runtime_error {
 public:
  Failed(int column, const std::string& message) : std::runtime_error(message), Column(column) {}
  int Column;  // of the word to blame
};

namespace {

// The file a word of a script names. A NUL byte would end the name where the system reads it, so
// that another file than the one named would be read or replaced.
const std::string& FileName(int line, const ScriptWord& word) {
  if (word.Text.find('\0') != std::string::npos)
    throw ScriptError(line, word.Column, "a file name cannot hold a NUL byte");
  return word.Text;
}

const char* DialogTypeName(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "mtWarning";
    case mtError: return "mtError";
    case mtInformation: return "mtInformation";
    case mtConfirmation: return "mtConfirmation";
    case mtCustom: return "mtCustom";
  }
  return "mtCustom";
}

Json ButtonNames(TMsgDlgButtons buttons) {
  static constexpr std::pair<TMsgDlgBtn, const char*> names[] = {
      {mbYes, "mbYes"},           {mbNo, "mbNo"},       {mbOK, "mbOK"},
      {mbCancel, "mbCancel"},     {mbAbort, "mbAbort"}, {mbRetry, "mbRetry"},
      {mbIgnore, "mbIgnore"},     {mbAll, "mbAll"},     {mbNoToAll, "mbNoToAll"},
      {mbYesToAll, "mbYesToAll"}, {mbHelp, "mbHelp"}};
  Json list = Json::array();
  for (auto [b, name] : names)
    if (buttons.Contains(b)) list.push_back(name);
  return list;
}

// A dialog as a transcript event: its name and its fields.
std::pair<const char*, Json> DialogEventJson(const DialogEvent& e) {
  Json j = Json::object();
  switch (e.What) {
    case DialogEvent::Kind::Message: j["text"] = e.Text; return {"message", j};
    case DialogEvent::Kind::MessageDlg:
      j["text"] = e.Text;
      j["type"] = DialogTypeName(e.Type);
      j["buttons"] = ButtonNames(e.Buttons);
      return {"error", j};
    case DialogEvent::Kind::Input:
      j["caption"] = e.Caption;
      j["prompt"] = e.Prompt;
      j["value"] = e.Value;
      j["answer"] = e.Answer ? Json(*e.Answer) : Json(nullptr);
      return {"input", j};
    case DialogEvent::Kind::Exception:
      j["class"] = e.ExceptionClass;
      j["text"] = e.Text;
      return {"exception", j};
  }
  return {"message", j};
}

Json MenuItemsJson(const TMenuItem& parent) {
  Json items = Json::array();
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    Json j = Json::object();
    j["caption"] = item.Caption();
    j["tag"] = item.Tag();
    j["enabled"] = item.Enabled();
    j["items"] = MenuItemsJson(item);
    items.push_back(j);
  }
  return items;
}

Json PopupJson(TPopupMenu& menu, int x, int y) {
  Json j = Json::object();
  j["x"] = x;
  j["y"] = y;
  j["items"] = MenuItemsJson(*menu.Items());
  return j;
}

HeadlessPopupService* Popups() { return dynamic_cast<HeadlessPopupService*>(&PopupService::Current()); }

std::string Quote(const std::string& text) { return JsonLine(Json(text)); }

int ParseInt(int line, const ScriptWord& word, const char* what) {
  const std::string& t = word.Text;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (word.Quoted || t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw ScriptError(line, word.Column, std::string("expected ") + what + " (an integer), got " + Quote(t));
  return value;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A script word as the form-file value a property of this kind reads; the property system then
// checks it as it checks the values of a form file.
TFormValue ScriptValue(const TPropertyInfo& property, const ScriptWord& word) {
  const std::string& v = word.Text;
  if (word.Quoted) return TFormValue::FromString(v, vaUTF8String);
  switch (property.Kind) {
    case TPropKind::Integer: {
      std::int64_t number = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
      if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) return TFormValue::FromInteger(number);
      return TFormValue::FromIdent(v);
    }
    case TPropKind::Boolean:
      if (SameText(v, "True") || SameText(v, "False")) return TFormValue::FromBoolean(SameText(v, "True"));
      return TFormValue::FromIdent(v);
    case TPropKind::Set: {
      // [a,b] or a,b; [] is the empty set.
      std::string_view list = v;
      if (list.size() >= 2 && list.front() == '[' && list.back() == ']') list = list.substr(1, list.size() - 2);
      std::vector<std::string> elements;
      while (!list.empty()) {
        std::size_t comma = list.find(',');
        elements.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
      return TFormValue::FromSet(std::move(elements));
    }
    case TPropKind::String: return TFormValue::FromString(v, vaUTF8String);
    case TPropKind::Float: {
      double number = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
      if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) return TFormValue::FromDouble(number);
      return TFormValue::FromIdent(v);
    }
    case TPropKind::Enumeration:
    case TPropKind::Class: break;
  }
  return TFormValue::FromIdent(v);
}

// What a property of this kind takes, for the message about a value it refused.
std::string ExpectedValue(const TPropertyInfo& property, const std::string& path) {
  switch (property.Kind) {
    case TPropKind::Integer:
      return "expected an integer from -2147483648 to 2147483647" +
             (property.Idents ? std::string(" or a ") + property.Idents->Type + " identifier" : std::string()) +
             " for " + path;
    case TPropKind::Boolean: return "expected True or False for " + path;
    case TPropKind::Enumeration: return "expected an identifier of " + path + " (" + NameList(property.Names) + ")";
    case TPropKind::Set: return "expected a set of " + path + " ([" + NameList(property.Names) + "])";
    case TPropKind::Float: return "expected a number for " + path;
    case TPropKind::String:
    case TPropKind::Class: break;
  }
  return "expected a value for " + path;
}

bool IsOneOf(const FileIdentity& file, const std::vector<FileIdentity>& files) {
  return std::find(files.begin(), files.end(), file) != files.end();
}

// The classes stood in for, each with its objects.
Json StandInsJson(const std::vector<UnknownClass>& classes) {
  Json list = Json::array();
  for (const UnknownClass& u : classes) {
    Json j = Json::object();
    j["class"] = u.ClassName;
    j["objects"] = u.Objects;
    list.push_back(j);
  }
  Json j = Json::object();
  j["classes"] = list;
  return j;
}

Json VerbJson(const std::string& component, const std::string& verb) {
  Json j = Json::object();
  j["component"] = component;
  j["verb"] = verb;
  return j;
}

}  // namespace

SessionRunner::SessionRunner(std::ostream& transcript, std::ostream& errors, RunnerOptions options)
    : FTranscript(transcript), FErrors(errors), FOptions(std::move(options)) {
  FSession = std::make_unique<DesignerSession>();
  if (HeadlessDialogService* dialogs = HeadlessDialogs())
    dialogs->OnEvent = [this](const DialogEvent& e) {
      auto [event, fields] = DialogEventJson(e);
      Transcribe(event, fields);
    };
  if (HeadlessPopupService* popups = Popups())
    popups->OnPopup = [this](TPopupMenu& menu, int x, int y) { Transcribe("popup", PopupJson(menu, x, y)); };
  FSession->OnVerb = [this](const std::string& component, const std::string& verb) {
    Transcribe("verb", VerbJson(component, verb));
  };
  trovix_package::LoadPackage();
  if (!FOptions.FramesDirectory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(FOptions.FramesDirectory, ec);
    if (ec) FStartError = "cannot make the folder " + FOptions.FramesDirectory + " for the frames: " + ec.message();
    try {
      FFrames = Drawing().FramesIn(FOptions.FramesDirectory);
    } catch (const EToolModule& e) {
      if (FStartError.empty()) FStartError = std::string("cannot write frames: ") + e.what();
    }
  }
}

SessionRunner::~SessionRunner() {
  FFrames.reset();
  FPictures.clear();
  FOtherForms.reset();
  // The forms go while the package is still loaded: their collectors' editors and pictures came
  // from it.
  for (TComponent* root : FSession->Roots()) FSession->Close(root);
  trovix_package::UnloadPackage();
  if (HeadlessDialogService* dialogs = HeadlessDialogs()) dialogs->OnEvent = nullptr;
  if (HeadlessPopupService* popups = Popups()) popups->OnPopup = nullptr;
  FSession.reset();
}

void SessionRunner::Transcribe(std::string_view event, const Json& fields) {
  Json j = Json::object();
  j["event"] = event;
  j["script"] = FFile;
  j["line"] = FLine;
  j["time"] = GetTickCount();
  for (const auto& [key, value] : fields.items()) j[key] = value;
  FTranscript << JsonLine(j) << '\n';
}

void SessionRunner::ReportError(const std::string& file, int line, int column, const std::string& message) {
  FErrors << file;
  if (line > 0) FErrors << ':' << line;
  if (line > 0 && column > 0) FErrors << ':' << column;
  FErrors << ": " << message << '\n';
}

int SessionRunner::FramesWritten() const { return FFrames ? FFrames->FramesWritten() : 0; }

std::string SessionRunner::OutputPath(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_absolute() || FOptions.WorkDirectory.empty()) return p.string();
  return (std::filesystem::path(FOptions.WorkDirectory) / p).string();
}

std::string SessionRunner::InputPath(const std::string& path) const {
  std::string written = OutputPath(path);
  std::error_code ec;
  if (std::filesystem::path(path).is_absolute() || FOptions.ScriptDirectory.empty() ||
      std::filesystem::exists(written, ec))
    return written;
  std::filesystem::path beside = std::filesystem::path(FOptions.ScriptDirectory) / path;
  return std::filesystem::exists(beside, ec) ? beside.string() : written;
}

std::span<const ScriptCommand> ScriptCommands() {
  using R = SessionRunner;
  constexpr std::size_t Any = ScriptCommand::AnyNumber;
  static const ScriptCommand table[] = {
      {"form", 2, 3, "form CLASS NAME [WxH]", "opens a new form for design, its client area W by H (default 640x480)",
       &R::NewForm},
      {"datamodule", 2, 2, "datamodule CLASS NAME", "opens a new data module for design", &R::NewDataModule},
      {"open", 1, 3, "open FILE [runtime] [stand-ins]",
       "reads a form file for design, or as a running application; stand-ins load unknown classes", &R::Open},
      {"search-path", 1, 1, "search-path DIR",
       "adds a folder where the ancestors of inherited forms and the files of inline frames are looked for",
       &R::SearchPath},
      {"ancestor", 1, 1, "ancestor CLASS=FILE",
       "names the form file of ancestor class CLASS (or, when FILE's root is another class, CLASS's ancestor form)",
       &R::Ancestor},
      {"save", 1, 2, "save FILE [text|binary]", "writes the current form (as text unless binary is asked)",
       &R::SaveCommand},
      {"close", 0, 0, "close", "closes the current form; the one opened before it becomes current", &R::Close},
      {"add", 1, 6, "add CLASS [NAME] [in PARENT] [at X Y]", "drops a component as the palette does", &R::Add},
      {"delete", 1, Any, "delete NAME...", "deletes components through the designer's Delete key", &R::Delete},
      {"rename", 2, 2, "rename NAME NEWNAME", "renames a component as the designer does", &R::Rename},
      {"resize", 2, 2, "resize W H", "sets the form's client size", &R::Resize},
      {"place", 3, 3, "place NAME X Y", "moves a non-visual component's icon to X Y of the form, as dragging it does",
       &R::Place},
      {"set", 2, 2, "set NAME.PROPERTY VALUE", "writes a published property through its write accessor", &R::Set},
      {"select", 0, Any, "select [NAME...]", "sets the designer's selection (none: nothing selected)", &R::Select},
      {"idle", 0, 0, "idle", "runs the message loop until nothing waits", &R::IdleCommand},
      {"wait", 1, 1, "wait MS", "lets MS milliseconds of virtual time pass, timer by timer", &R::WaitCommand},
      {"frame", 1, 1, "frame MS", "sets the time one repaint takes", &R::Frame},
      {"cursor", 2, 2, "cursor X Y", "places the cursor at a point of the form's client area", &R::Cursor},
      {"move", 3, 3, "move TARGET X Y", "moves the mouse over TARGET", &R::Move},
      {"press", 1, 4, "press TARGET [left|right|middle] [X Y]", "presses and releases a mouse button over TARGET",
       &R::Press},
      {"dblclick", 1, 1, "dblclick TARGET", "double-clicks TARGET", &R::DoubleClick},
      {"pick", 2, 2, "pick BAR TAB", "picks a tab of collector BAR", &R::Pick},
      {"menu", 1, 1, "menu PATH", "clicks an item of the open popup menu (Move To/Trovebar2 for a sub-item)", &R::Menu,
       true},
      {"answer", 2, 2, "answer input TEXT|cancel", "the answer of the next input dialog", &R::Answer, true},
      {"state", 0, 1, "state [NAME]", "prints the state of the form, or of one component, as JSON", &R::State, true},
      {"render", 1, 1, "render FILE", "writes a PNG of the designer's view", &R::RenderCommand},
      {"expect", 2, 2, "expect PATH = JSON",
       "compares a value of the state; a difference fails the run, and the script goes on", &R::Expect},
  };
  return table;
}

const ScriptCommand* FindScriptCommand(std::string_view name) {
  for (const ScriptCommand& command : ScriptCommands())
    if (command.Name == name) return &command;
  return nullptr;
}

void SessionRunner::BeginScript(const std::string& file) {
  FFile = file;
  FLine = 0;
  FStopped = false;
  Transcribe("script");
}

bool SessionRunner::Started(const std::string& file) {
  if (FStartError.empty()) return true;
  ReportError(file, 0, 0, FStartError);
  FStartError.clear();
  FExitCode = std::max(FExitCode, ExitFailed);
  FStopped = true;
  return false;
}

int SessionRunner::Run(std::istream& script, const std::string& file) {
  BeginScript(file);
  if (!Started(file)) return FExitCode;
  ScriptReader reader(script);
  try {
    while (!FStopped)
      if (std::optional<ScriptLine> line = reader.Next()) Execute(*line);
      else break;
  } catch (const ScriptError& e) {
    ReportError(file, e.Line(), e.Column(), e.what());
    FExitCode = std::max(FExitCode, ExitUsage);
    FStopped = true;
  } catch (const EInputFile& e) {
    FErrors << e.what() << '\n';
    FExitCode = std::max(FExitCode, ExitUsage);
    FStopped = true;
  }
  if (HeadlessPopupService* popups = Popups()) popups->Close();
  return FExitCode;
}

int SessionRunner::RunLine(std::string_view text, const std::string& file, int number) {
  FFile = file;
  if (!Started(file) || FStopped) return FExitCode;
  try {
    ScriptLine line = ParseScriptLine(text, number);
    if (!line.Words.empty()) Execute(line);
  } catch (const ScriptError& e) {
    ReportError(file, e.Line(), e.Column(), e.what());
    FExitCode = std::max(FExitCode, ExitUsage);
    FStopped = true;
  }
  return FExitCode;
}

int SessionRunner::OpenData(std::string_view bytes, const std::string& file, bool runtime, bool standIns,
                            std::vector<UnknownClass>* stoodIn, InputBytes* input) {
  if (!Started(file)) return FExitCode;
  try {
    const TCodePage codePage = CodePageFor(file, FOptions.CodePage);
    TComponent* root = OpenFormData(*FSession, bytes, file, runtime, standIns, codePage, stoodIn, &FErrors,
                                    FOptions.Search, {}, "--stand-ins", input);
    FReadCodePages[root] = codePage;
    FReadPaths[root] = file;
    MakeCurrent(root);
    FSession->Idle();
  } catch (const std::exception& e) {
    FErrors << e.what() << '\n';
    FExitCode = std::max(FExitCode, ExitFailed);
    FStopped = true;
  }
  return FExitCode;
}

void SessionRunner::Execute(const ScriptLine& line) {
  FLine = line.Number;
  try {
    const ScriptWord& verb = line.Words[0];
    if (verb.Quoted)
      throw ScriptError(line.Number, verb.Column, "expected a command, got the text " + Quote(verb.Text));
    const ScriptCommand* command = FindScriptCommand(verb.Text);
    if (!command) {
      std::vector<std::string> names;
      for (const ScriptCommand& c : ScriptCommands()) names.emplace_back(c.Name);
      throw ScriptError(line.Number, verb.Column, "unknown command " + Quote(verb.Text) + DidYouMean(verb.Text, names));
    }
    if (!command->KeepsPopup)
      if (HeadlessPopupService* popups = Popups()) popups->Close();
    std::size_t words = line.Words.size() - 1;
    if (words < command->Least || words > command->Most)
      throw ScriptError(line.Number, verb.Column, "expected: " + std::string(command->Usage));
    (this->*command->Handler)(line);
    FSession->Idle();
    // A frame that could not be written fails the command that painted it, once.
    if (FFrames && !FFrames->Error().empty() && !FFramesFailed) {
      FFramesFailed = true;
      Fail(0, FFrames->Error());
    }
  } catch (const ScriptError& e) {
    if (FPerformed) {
      *FPerformed = e.what();
    } else {
      ReportError(FFile, e.Line(), e.Column(), e.what());
      FExitCode = std::max(FExitCode, ExitUsage);
      FStopped = true;
    }
  } catch (const EToolModule& e) {
    // A command that needs a module that cannot be loaded fails as a form file that cannot be read.
    if (FPerformed) {
      *FPerformed = e.what();
    } else {
      ReportError(FFile, line.Number, 0, e.what());
      FExitCode = std::max(FExitCode, ExitFailed);
      FStopped = true;
    }
  } catch (const Failed& e) {
    if (FPerformed) {
      *FPerformed = e.what();
    } else {
      ReportError(FFile, line.Number, e.Column, e.what());
      FExitCode = std::max(FExitCode, ExitFailed);
      FStopped = true;
    }
  } catch (const std::exception& e) {
    // What the platform throws at a command of the script (a bad name, say) is the platform's
    // error box, as it would be for the user.
    if (FPerformed) {
      *FPerformed = e.what();
    } else {
      Application().HandleException(std::current_exception());
    }
    FSession->Idle();
  }
  FLine = 0;
}

std::string SessionRunner::Perform(std::string_view text, const std::string& file, int number) {
  FFile = file;
  std::string error;
  try {
    ScriptLine line = ParseScriptLine(text, number);
    if (line.Words.empty()) return "";
    FPerformed = &error;
    Execute(line);
  } catch (const ScriptError& e) {
    error = e.what();
  }
  FPerformed = nullptr;
  return error;
}

void SessionRunner::RecordDialog(const DialogEvent& dialog, int line) {
  auto [event, fields] = DialogEventJson(dialog);
  Record(event, fields, line);
}

void SessionRunner::RecordPopup(TPopupMenu& menu, int x, int y, int line) {
  Record("popup", PopupJson(menu, x, y), line);
}

void SessionRunner::RecordVerb(const std::string& component, const std::string& verb, int line) {
  Record("verb", VerbJson(component, verb), line);
}

void SessionRunner::Record(std::string_view event, const Json& fields, int line) {
  const int running = FLine;
  FLine = line;
  Transcribe(event, fields);
  FLine = running;
}

void SessionRunner::Fail(int column, const std::string& message) { throw Failed(column, message); }

TComponent& SessionRunner::Root(const ScriptLine& line) const {
  if (!FCurrent)
    throw ScriptError(line.Number, line.Words[0].Column, "no form is open (use form, datamodule or open first)");
  return *FCurrent;
}

TComponent* SessionRunner::FindComponent(std::string_view name) const {
  if (!FCurrent) return nullptr;
  if (SameText(FCurrent->Name(), name)) return FCurrent;
  return FCurrent->FindComponent(name);
}

TComponent& SessionRunner::Component(int line, const ScriptWord& name) const {
  if (!FCurrent) throw ScriptError(line, name.Column, "no form is open (use form, datamodule or open first)");
  TComponent* c = FindComponent(name.Text);
  if (!c) throw ScriptError(line, name.Column, "the form has no component " + Quote(name.Text));
  return *c;
}

TTrovebar& SessionRunner::Collector(int line, const ScriptWord& name) const {
  auto* bar = dynamic_cast<TTrovebar*>(&Component(line, name));
  if (!bar) throw ScriptError(line, name.Column, Quote(name.Text) + " is not a collector");
  return *bar;
}

TControl& SessionRunner::Target(int line, const ScriptWord& target) const {
  const std::string& t = target.Text;
  std::size_t slash = t.find('/');
  if (slash == std::string::npos) {
    auto* control = dynamic_cast<TControl*>(&Component(line, target));
    if (!control) throw ScriptError(line, target.Column, Quote(t) + " is not a control");
    return *control;
  }
  TTrovebar& bar = Collector(line, ScriptWord{t.substr(0, slash), false, target.Column});
  std::string name = t.substr(slash + 1);
  if (name == "tabs") return bar.TabSet();
  for (const std::unique_ptr<TNVC>& record : bar.NVCs())
    if (record && record->Name == name && record->Button) return *record->Button;
  throw ScriptError(line, target.Column, bar.Name() + " has no button for " + Quote(name));
}

void SessionRunner::MakeCurrent(TComponent* root) {
  FCurrent = root;
  if (FFrames) FFrames->Follow(PictureFor(root));
}

void SessionRunner::CloseRoot(TComponent* root) {
  if (FFrames) FFrames->Follow(nullptr);
  FPictures.erase(root);
  FReadCodePages.erase(root);
  FReadPaths.erase(root);
  FSession->Close(root);
  std::vector<TComponent*> roots = FSession->Roots();
  MakeCurrent(roots.empty() ? nullptr : roots.back());
}

FormPicture* SessionRunner::PictureFor(TComponent* root) {
  auto* form = dynamic_cast<TWinControl*>(root);
  if (!form) return nullptr;
  auto& slot = FPictures[root];
  if (!slot) {
    const TFormDesignerImpl* designer = FSession->DesignerOf(root);
    slot = Drawing().PictureOf(*form, designer ? &designer->Icons() : nullptr);
    // A form read from a file finds the forms its references name beside it and in the search.
    if (auto path = FReadPaths.find(root); path != FReadPaths.end())
      slot->SetOtherForms([this, from = path->second](std::string_view name) {
        if (!FOtherForms) FOtherForms = std::make_unique<OtherForms>(FOptions.Search, FOptions.CodePage);
        return FOtherForms->Find(name, from);
      });
  }
  return slot.get();
}

std::vector<std::string> SessionRunner::Render(const std::string& path) {
  if (!FCurrent) throw std::runtime_error("no form is open");
  RefuseInput(path, true);
  std::string error;
  FormPicture* picture = PictureFor(FCurrent);
  if (!picture) {
    // A data module is drawn as its designer shows it: its icons on a plain surface.
    TFormDesignerImpl* designer = FSession->DesignerOf(FCurrent);
    if (!designer || designer->Window() == 0)
      throw std::runtime_error("only a designed form or data module can be rendered (" + FCurrent->Name() +
                               " has no designer window)");
    Drawing().WriteModulePicture(*FCurrent, designer->Window(), &designer->Icons(), OutputPath(path));
    return {};
  }
  picture->PaintAll();
  if (!picture->WritePng(OutputPath(path), error)) throw std::runtime_error(error);
  return picture->Warnings();
}

void SessionRunner::RefuseInput(const std::string& path, bool opened) const {
  std::optional<FileIdentity> file = IdentityOf(OutputPath(path));
  if (!file) return;
  if (IsOneOf(*file, FOptions.Inputs) || IsOneOf(*file, FOptions.Outputs) || (opened && IsOneOf(*file, FOpened)))
    throw std::runtime_error("cannot write " + path + ": it is one of this run's own files (" +
                             (IsOneOf(*file, FOptions.Outputs) ? "its transcript" : "a script or a form it read") +
                             "), and an output never replaces an input");
}

void SessionRunner::Save(const std::string& path, bool text) {
  if (!FCurrent) throw std::runtime_error("no form is open");
  // Saving over the form file opened is what saving is for; any other input stays as it is.
  RefuseInput(path, false);
  TCodePage codePage = CodePageFor(path, FOptions.CodePage);
  if (auto read = FReadCodePages.find(FCurrent); read != FReadCodePages.end() && !FOptions.CodePage)
    codePage = codePage == TCodePage::UTF8 ? codePage : read->second;
  SaveFormToFile(*FCurrent, OutputPath(path), text, codePage);
}

void SessionRunner::Wait(std::uint32_t ms) {
  FSession->Wait(ms);
  FSession->Idle();
}

void SessionRunner::NewForm(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  int width = 640, height = 480;
  if (w.size() == 4) {
    const std::string& size = w[3].Text;
    std::size_t x = size.find('x');
    if (w[3].Quoted || x == std::string::npos)
      throw ScriptError(n, w[3].Column, "expected a size WxH, got " + Quote(size));
    width = ParseInt(n, ScriptWord{size.substr(0, x), false, w[3].Column}, "a width");
    height = ParseInt(n, ScriptWord{size.substr(x + 1), false, w[3].Column + static_cast<int>(x) + 1}, "a height");
  }
  TFormDesignerImpl& designer = FSession->OpenForm(w[1].Text, w[2].Text);
  auto* form = dynamic_cast<TControl*>(designer.Root());
  if (form) form->SetClientSize(width, height);
  MakeCurrent(designer.Root());
}

void SessionRunner::NewDataModule(const ScriptLine& line) {
  MakeCurrent(FSession->OpenDataModule(line.Words[1].Text, line.Words[2].Text).Root());
}

void SessionRunner::Open(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  bool runtime = false, standIns = false;
  for (std::size_t i = 2; i < w.size(); ++i) {
    if (w[i].Is("runtime") && !runtime) runtime = true;
    else if (w[i].Is("stand-ins") && !standIns) standIns = true;
    else
      throw ScriptError(line.Number, w[i].Column,
                        "expected runtime or stand-ins after the file name, got " + Quote(w[i].Text));
  }
  const std::string path = InputPath(FileName(line.Number, w[1]));
  std::optional<FileIdentity> file = IdentityOf(path);
  if (file && IsOneOf(*file, FOptions.Outputs)) {
    FOutputRefused = true;
    throw ScriptError(line.Number, w[1].Column,
                      w[1].Text + " is an output of this run (its transcript), so it cannot be opened");
  }
  if (file) FOpened.push_back(*file);
  try {
    InputBytes bytes(path);
    std::vector<UnknownClass> stoodIn;
    const TCodePage codePage = CodePageFor(w[1].Text, FOptions.CodePage);
    TComponent* root = OpenFormData(*FSession, bytes.View(), w[1].Text, runtime, standIns, codePage, &stoodIn, &FErrors,
                                    FOptions.Search, path, "the word stand-ins after the file name", &bytes);
    FReadCodePages[root] = codePage;
    FReadPaths[root] = path;
    MakeCurrent(root);
    if (!stoodIn.empty()) Transcribe("stand-ins", StandInsJson(stoodIn));
  } catch (const std::exception& e) {
    Fail(w[1].Column, e.what());
  }
}

void SessionRunner::SearchPath(const ScriptLine& line) {
  const ScriptWord& dir = line.Words[1];
  const std::string path = InputPath(FileName(line.Number, dir));
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec))
    throw ScriptError(line.Number, dir.Column, Quote(dir.Text) + " is not a folder");
  FOptions.Search.Folders.push_back(path);
}

void SessionRunner::Ancestor(const ScriptLine& line) {
  const ScriptWord& word = line.Words[1];
  try {
    auto [cls, file] = ParseAncestorEntry(FileName(line.Number, word));
    FOptions.Search.Files.emplace_back(cls, InputPath(file));
  } catch (const std::invalid_argument& e) {
    throw ScriptError(line.Number, word.Column, e.what());
  }
}

void SessionRunner::SaveCommand(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  bool text = true;
  if (w.size() == 3) {
    if (w[2].Is("binary")) text = false;
    else if (!w[2].Is("text"))
      throw ScriptError(line.Number, w[2].Column, "expected text or binary, got " + Quote(w[2].Text));
  }
  Root(line);
  const std::string& file = FileName(line.Number, w[1]);
  try {
    Save(file, text);
  } catch (const std::exception& e) {
    Fail(w[1].Column, e.what());
  }
}

void SessionRunner::Close(const ScriptLine& line) { CloseRoot(&Root(line)); }

void SessionRunner::Add(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  const std::string usage = "expected: " + std::string(FindScriptCommand("add")->Usage);
  TComponent& root = Root(line);
  const TClassInfo* cls = FSession->FindPaletteClass(w[1].Text);
  if (!cls) throw ScriptError(n, w[1].Column, "no class " + Quote(w[1].Text) + " on the palette");
  std::string name;
  TWinControl* parent = nullptr;
  std::optional<TPoint> at;
  std::size_t i = 2;
  if (i < w.size() && !w[i].Is("in") && !w[i].Is("at")) name = w[i++].Text;
  while (i < w.size()) {
    if (w[i].Is("in") && i + 1 < w.size() && !parent) {
      parent = dynamic_cast<TWinControl*>(&Component(n, w[i + 1]));
      if (!parent) throw ScriptError(n, w[i + 1].Column, Quote(w[i + 1].Text) + " cannot hold controls");
      i += 2;
    } else if (w[i].Is("at") && i + 2 < w.size() && !at) {
      at = TPoint{ParseInt(n, w[i + 1], "X"), ParseInt(n, w[i + 2], "Y")};
      i += 3;
    } else {
      throw ScriptError(n, w[i].Column, usage + ", got " + Quote(w[i].Text));
    }
  }
  TComponent* added = FSession->Drop(&root, *cls, name, at);
  if (auto* control = dynamic_cast<TControl*>(added); control && parent && parent != control)
    control->SetParent(parent);
}

void SessionRunner::Delete(const ScriptLine& line) {
  // What is deleted is what is selected, as for the user.
  Select(line);
  SendMessageA(FSession->DesignerOf(FCurrent)->Window(), WM_KEYDOWN, VK_DELETE, 0);
}

void SessionRunner::Rename(const ScriptLine& line) {
  TComponent& c = Component(line.Number, line.Words[1]);
  TFormDesignerImpl* designer = FSession->DesignerOf(&Root(line));
  if (designer) designer->Rename(&c, line.Words[2].Text);
  else c.SetName(line.Words[2].Text);
}

void SessionRunner::Resize(const ScriptLine& line) {
  auto* form = dynamic_cast<TControl*>(&Root(line));
  if (!form) throw ScriptError(line.Number, line.Words[0].Column, "a data module has no size");
  form->SetClientSize(ParseInt(line.Number, line.Words[1], "a width"),
                      ParseInt(line.Number, line.Words[2], "a height"));
}

void SessionRunner::Place(const ScriptLine& line) {
  TComponent& c = Component(line.Number, line.Words[1]);
  TFormDesignerImpl* designer = FSession->DesignerOf(&Root(line));
  if (!designer) throw ScriptError(line.Number, line.Words[0].Column, "the form is not open for design");
  if (dynamic_cast<TControl*>(&c) || !HasDesignerIcon(c))
    throw ScriptError(line.Number, line.Words[1].Column,
                      Quote(c.Name()) + " has no icon on the form (a control is moved by its Left and Top)");
  designer->SetDesignPosition(&c, ParseInt(line.Number, line.Words[2], "X"), ParseInt(line.Number, line.Words[3], "Y"));
}

void SessionRunner::Set(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  const std::string& path = w[1].Text;
  std::size_t dot = path.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
    throw ScriptError(n, w[1].Column, "expected NAME.PROPERTY, got " + Quote(path));
  TComponent& component = Component(n, ScriptWord{path.substr(0, dot), false, w[1].Column});
  TObject* target = nullptr;
  const TPropertyInfo* property = nullptr;
  if (!ResolvePropertyPath(component, path.substr(dot + 1), target, property) || !target || !property)
    throw ScriptError(n, w[1].Column + static_cast<int>(dot) + 1,
                      component.ClassName() + " has no published property " + Quote(path.substr(dot + 1)));
  if (property->Kind == TPropKind::Class)
    throw ScriptError(n, w[1].Column, path + " is an object; set one of its properties (" + path + ".Name, say)");
  try {
    ApplyPropertyValue(*property, *target, ScriptValue(*property, w[2]), path);
  } catch (const EReadError&) {
    throw ScriptError(n, w[2].Column, ExpectedValue(*property, path) + ", got " + Quote(w[2].Text));
  }
}

void SessionRunner::Select(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  TComponent& root = Root(line);
  TFormDesignerImpl* designer = FSession->DesignerOf(&root);
  if (!designer) throw ScriptError(line.Number, w[0].Column, "the form is not open for design");
  std::vector<TComponent*> chosen;
  for (std::size_t i = 1; i < w.size(); ++i) chosen.push_back(&Component(line.Number, w[i]));
  designer->SelectComponent(chosen.empty() ? nullptr : chosen.front());
  for (std::size_t i = 1; i < chosen.size(); ++i) designer->AddToSelection(chosen[i]);
}

void SessionRunner::IdleCommand(const ScriptLine&) {}

void SessionRunner::WaitCommand(const ScriptLine& line) {
  const ScriptWord& word = line.Words[1];
  int ms = ParseInt(line.Number, word, "milliseconds");
  if (ms < 0) throw ScriptError(line.Number, word.Column, "expected milliseconds of 0 or more, got " + word.Text);
  Wait(static_cast<std::uint32_t>(ms));
}

void SessionRunner::Frame(const ScriptLine& line) {
  const ScriptWord& word = line.Words[1];
  int ms = ParseInt(line.Number, word, "milliseconds");
  if (ms < 1) throw ScriptError(line.Number, word.Column, "a repaint takes at least 1 ms, got " + word.Text);
  WindowSystem::Current().SetFrameTime(static_cast<std::uint32_t>(ms));
}

void SessionRunner::Cursor(const ScriptLine& line) {
  auto* form = dynamic_cast<TControl*>(&Root(line));
  if (!form) throw ScriptError(line.Number, line.Words[0].Column, "a data module has no client area");
  TPoint p =
      form->ClientToScreen({ParseInt(line.Number, line.Words[1], "X"), ParseInt(line.Number, line.Words[2], "Y")});
  WindowSystem::Current().SetCursorPos(p);
}

void SessionRunner::Move(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  TControl& target = Target(line.Number, w[1]);
  int x = ParseInt(line.Number, w[2], "X"), y = ParseInt(line.Number, w[3], "Y");
  WindowSystem::Current().SetCursorPos(target.ClientToScreen({x, y}));
  SendMouseMessage(target, WM_MOUSEMOVE, 0, x, y);
}

void SessionRunner::Press(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  TControl& target = Target(n, w[1]);
  UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP;
  WPARAM keys = MK_LBUTTON;
  std::size_t i = 2;
  if (i < w.size() && !w[i].Quoted && (w[i].Text == "left" || w[i].Text == "right" || w[i].Text == "middle")) {
    if (w[i].Text == "right") down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, keys = MK_RBUTTON;
    if (w[i].Text == "middle") down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, keys = MK_MBUTTON;
    ++i;
  }
  int x = 1, y = 1;
  if (w.size() - i == 2) {
    x = ParseInt(n, w[i], "X");
    y = ParseInt(n, w[i + 1], "Y");
  } else if (w.size() != i) {
    throw ScriptError(n, w[i].Column, "expected: " + std::string(FindScriptCommand("press")->Usage));
  }
  // The press happens where the mouse is, so the cursor goes there first.
  WindowSystem::Current().SetCursorPos(target.ClientToScreen({x, y}));
  SendMouseMessage(target, down, keys, x, y);
  SendMouseMessage(target, up, 0, x, y);
}

void SessionRunner::DoubleClick(const ScriptLine& line) {
  TControl& target = Target(line.Number, line.Words[1]);
  WindowSystem::Current().SetCursorPos(target.ClientToScreen({1, 1}));
  SendMouseMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, 1, 1);
  SendMouseMessage(target, WM_LBUTTONUP, 0, 1, 1);
  SendMouseMessage(target, WM_LBUTTONDBLCLK, MK_LBUTTON, 1, 1);
  SendMouseMessage(target, WM_LBUTTONUP, 0, 1, 1);
}

void SessionRunner::Pick(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  TTrovebar& bar = Collector(line.Number, w[1]);
  TTabSet& tabs = bar.TabSet();
  int index = tabs.Tabs().IndexOf(w[2].Text);
  if (index < 0) throw ScriptError(line.Number, w[2].Column, bar.Name() + " has no tab " + Quote(w[2].Text));
  TRect r = tabs.TabRect(index);
  int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  WindowSystem::Current().SetCursorPos(tabs.ClientToScreen({x, y}));
  SendMouseMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  SendMouseMessage(tabs, WM_LBUTTONUP, 0, x, y);
}

void SessionRunner::Menu(const ScriptLine& line) {
  const int n = line.Number;
  const ScriptWord& word = line.Words[1];
  HeadlessPopupService* popups = Popups();
  TPopupMenu* menu = popups ? popups->OpenMenu() : nullptr;
  if (!menu) throw ScriptError(n, line.Words[0].Column, "no popup menu is open");
  const std::string& path = word.Text;
  TMenuItem* root = menu->Items();
  TMenuItem* found = nullptr;
  for (int i = 0; i < root->Count() && !found; ++i)
    if (root->Items(i)->Caption() == path) found = root->Items(i);
  for (int i = 0; i < root->Count() && !found; ++i) {
    TMenuItem* parent = root->Items(i);
    for (int j = 0; j < parent->Count() && !found; ++j)
      if (parent->Caption() + "/" + parent->Items(j)->Caption() == path) found = parent->Items(j);
  }
  if (!found) throw ScriptError(n, word.Column, "the open menu has no item " + Quote(path));
  if (!found->Enabled()) throw ScriptError(n, word.Column, "the menu item " + Quote(path) + " is disabled");
  popups->ClickItem(*found);
}

void SessionRunner::Answer(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  if (!w[1].Is("input"))
    throw ScriptError(line.Number, w[1].Column, "expected: " + std::string(FindScriptCommand("answer")->Usage));
  if (HeadlessDialogService* dialogs = HeadlessDialogs())
    dialogs->QueueInputAnswer(w[2].Is("cancel") ? std::nullopt : std::optional<std::string>(w[2].Text));
}

void SessionRunner::State(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  TComponent& root = Root(line);
  Json state;
  if (w.size() == 1 || &Component(line.Number, w[1]) == &root) state = FormState(root, FSession->DesignerOf(&root));
  else state = ComponentState(Component(line.Number, w[1]));
  Json j = Json::object();
  j["state"] = state;
  Transcribe("state", j);
}

void SessionRunner::RenderCommand(const ScriptLine& line) {
  Root(line);
  const std::string& file = FileName(line.Number, line.Words[1]);
  std::vector<std::string> warnings;
  try {
    warnings = Render(file);
  } catch (const std::exception& e) {
    Fail(line.Words[1].Column, e.what());
  }
  // The picture is written all the same: what could not be drawn shows as a crossed box.
  for (const std::string& warning : warnings)
    ReportError(FFile, line.Number, line.Words[1].Column, "warning: " + warning);
}

void SessionRunner::Expect(const ScriptLine& line) {
  const int n = line.Number;
  if (!line.Words[2].Is("="))
    throw ScriptError(n, line.Words[2].Column, "expected: " + std::string(FindScriptCommand("expect")->Usage));
  // Comparing and printing a value recurse into it, so its depth is bounded before it is built.
  constexpr int MaxDepth = 100;
  struct TooDeep {};
  Json expected;
  try {
    expected = Json::parse(line.Json, [&](int depth, Json::parse_event_t, Json&) {
      if (depth > MaxDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    throw ScriptError(n, line.Words[2].Column + 2,
                      "the JSON value nests deeper than " + std::to_string(MaxDepth) + " levels");
  } catch (const std::exception&) {
    throw ScriptError(n, line.Words[2].Column + 2, "expected a JSON value after =, got " + Quote(line.Json));
  }
  TComponent& root = Root(line);
  const std::string& path = line.Words[1].Text;
  Json state = FormState(root, FSession->DesignerOf(&root));
  std::optional<Json> actual = ValueAtPath(state, path);
  if (actual && *actual == expected) return;
  Json j = Json::object();
  j["path"] = path;
  j["expected"] = expected;
  if (actual) j["actual"] = *actual;
  Transcribe("expect", j);
  ReportError(FFile, n, line.Words[1].Column,
              "expect " + path + ": expected " + JsonLine(expected) + ", got " +
                  (actual ? JsonLine(*actual) : std::string("nothing (no such path)")));
  FExitCode = std::max(FExitCode, ExitFailed);
}
