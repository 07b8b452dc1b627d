#include "tools/trovix/session_runner.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <ostream>

#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/catalogue.h"
#include "platform/designer/designer_session.h"
#include "platform/system/win_api.h"
#include "registration/package_glue.h"
#include "render/form_renderer.h"
#include "tools/trovix/form_files.h"
#include "trovix/trovebar.h"

class SessionRunner::Failed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace {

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

Json DialogEventJson(const DialogEvent& e) {
  Json j = Json::object();
  switch (e.What) {
    case DialogEvent::Kind::Message:
      j["event"] = "message";
      j["text"] = e.Text;
      break;
    case DialogEvent::Kind::MessageDlg:
      j["event"] = "error";
      j["text"] = e.Text;
      j["type"] = DialogTypeName(e.Type);
      j["buttons"] = ButtonNames(e.Buttons);
      break;
    case DialogEvent::Kind::Input:
      j["event"] = "input";
      j["caption"] = e.Caption;
      j["prompt"] = e.Prompt;
      j["value"] = e.Value;
      j["answer"] = e.Answer ? Json(*e.Answer) : Json(nullptr);
      break;
    case DialogEvent::Kind::Exception:
      j["event"] = "exception";
      j["class"] = e.ExceptionClass;
      j["text"] = e.Text;
      break;
  }
  return j;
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

HeadlessPopupService* Popups() { return dynamic_cast<HeadlessPopupService*>(&PopupService::Current()); }

std::string Quote(const std::string& text) { return JsonLine(Json(text)); }

int ParseInt(int line, const ScriptWord& word, const char* what) {
  const std::string& t = word.Text;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (word.Quoted || t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw ScriptError(line, std::string("expected ") + what + " (an integer), got " + Quote(t));
  return value;
}

void ExpectWords(const ScriptLine& line, std::size_t least, std::size_t most, const char* usage) {
  std::size_t n = line.Words.size() - 1;
  if (n < least || n > most) throw ScriptError(line.Number, std::string("expected: ") + usage);
}

}  // namespace

SessionRunner::SessionRunner(std::ostream& transcript, std::ostream& errors, RunnerOptions options)
    : FTranscript(transcript), FErrors(errors), FOptions(std::move(options)) {
  WindowSystem::Reset();
  DialogService::Set(nullptr);
  PopupService::Set(nullptr);
  FSession = std::make_unique<DesignerSession>();
  if (HeadlessDialogService* dialogs = HeadlessDialogs())
    dialogs->OnEvent = [this](const DialogEvent& e) { Transcribe(DialogEventJson(e)); };
  if (HeadlessPopupService* popups = Popups())
    popups->OnPopup = [this](TPopupMenu& menu, int x, int y) {
      Json j = Json::object();
      j["event"] = "popup";
      j["x"] = x;
      j["y"] = y;
      j["items"] = MenuItemsJson(*menu.Items());
      Transcribe(j);
    };
  FSession->OnVerb = [this](const std::string& component, const std::string& verb) {
    Json j = Json::object();
    j["event"] = "verb";
    j["component"] = component;
    j["verb"] = verb;
    Transcribe(j);
  };
  trovix_package::LoadPackage();
  if (!FOptions.FramesDirectory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(FOptions.FramesDirectory, ec);
    FFrames = std::make_unique<FrameRecorder>(nullptr, FOptions.FramesDirectory);
  }
}

SessionRunner::~SessionRunner() {
  FFrames.reset();
  FRenderers.clear();
  // The forms go while the package is still loaded: their collectors' editors and pictures came
  // from it.
  for (TComponent* root : FSession->Roots()) FSession->Close(root);
  trovix_package::UnloadPackage();
  if (HeadlessDialogService* dialogs = HeadlessDialogs()) dialogs->OnEvent = nullptr;
  if (HeadlessPopupService* popups = Popups()) popups->OnPopup = nullptr;
  FSession.reset();
}

void SessionRunner::Transcribe(const Json& line) { FTranscript << JsonLine(line) << '\n'; }

void SessionRunner::ReportError(const std::string& file, int line, const std::string& message) {
  FErrors << file;
  if (line > 0) FErrors << ':' << line;
  FErrors << ": " << message << '\n';
}

int SessionRunner::FramesWritten() const { return FFrames ? FFrames->FramesWritten() : 0; }

std::string SessionRunner::PathOf(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_absolute() || FOptions.WorkDirectory.empty()) return p.string();
  return (std::filesystem::path(FOptions.WorkDirectory) / p).string();
}

int SessionRunner::Run(std::string_view script, const std::string& file) {
  FFile = file;
  std::vector<ScriptLine> lines;
  try {
    lines = ParseScript(script);
  } catch (const ScriptError& e) {
    ReportError(file, e.Line(), e.what());
    FExitCode = std::max(FExitCode, ExitUsage);
    return FExitCode;
  }
  for (const ScriptLine& line : lines) {
    int before = FExitCode;
    Execute(line);
    // A script error or a failed form file ends the script; a failed expectation does not.
    if (FExitCode == ExitUsage || (FExitCode == ExitFailed && before != ExitFailed && !line.Words[0].Is("expect")))
      break;
  }
  if (HeadlessPopupService* popups = Popups()) popups->Close();
  return FExitCode;
}

int SessionRunner::RunLine(std::string_view text, const std::string& file, int number) {
  FFile = file;
  try {
    ScriptLine line = ParseScriptLine(text, number);
    if (!line.Words.empty()) Execute(line);
  } catch (const ScriptError& e) {
    ReportError(file, e.Line(), e.what());
    FExitCode = std::max(FExitCode, ExitUsage);
  }
  return FExitCode;
}

int SessionRunner::OpenData(std::string_view bytes, const std::string& file, bool runtime, bool standIns) {
  try {
    TComponent* root = OpenFormData(*FSession, bytes, file, runtime, standIns, FOptions.CodePage);
    MakeCurrent(root);
    FSession->Idle();
  } catch (const std::exception& e) {
    ReportError(file, 0, e.what());
    FExitCode = std::max(FExitCode, ExitFailed);
  }
  return FExitCode;
}

void SessionRunner::Execute(const ScriptLine& line) {
  try {
    const ScriptWord& verb = line.Words[0];
    // An open popup menu closes at the next command other than these.
    if (!verb.Is("answer") && !verb.Is("state") && !verb.Is("menu"))
      if (HeadlessPopupService* popups = Popups()) popups->Close();
    Command(line);
    FSession->Idle();
  } catch (const ScriptError& e) {
    ReportError(FFile, e.Line(), e.what());
    FExitCode = std::max(FExitCode, ExitUsage);
  } catch (const Failed& e) {
    ReportError(FFile, line.Number, e.what());
    FExitCode = std::max(FExitCode, ExitFailed);
  } catch (const std::exception& e) {
    // What the platform throws at a command of the script (a bad name, say) is the platform's
    // error box, as it would be for the user.
    Application().HandleException(std::current_exception());
    FSession->Idle();
  }
}

void SessionRunner::Fail(const std::string& message) { throw Failed(message); }

TComponent& SessionRunner::Root(int line) const {
  if (!FCurrent) throw ScriptError(line, "no form is open (use form, datamodule or open first)");
  return *FCurrent;
}

TComponent* SessionRunner::FindComponent(std::string_view name) const {
  if (!FCurrent) return nullptr;
  if (SameText(FCurrent->Name(), name)) return FCurrent;
  return FCurrent->FindComponent(name);
}

TComponent& SessionRunner::Component(int line, const ScriptWord& name) const {
  Root(line);
  TComponent* c = FindComponent(name.Text);
  if (!c) throw ScriptError(line, "the form has no component " + Quote(name.Text));
  return *c;
}

TTrovebar& SessionRunner::Collector(int line, const ScriptWord& name) const {
  auto* bar = dynamic_cast<TTrovebar*>(&Component(line, name));
  if (!bar) throw ScriptError(line, Quote(name.Text) + " is not a collector");
  return *bar;
}

TControl& SessionRunner::Target(int line, const ScriptWord& target) const {
  const std::string& t = target.Text;
  std::size_t slash = t.find('/');
  if (slash == std::string::npos) {
    auto* control = dynamic_cast<TControl*>(&Component(line, target));
    if (!control) throw ScriptError(line, Quote(t) + " is not a control");
    return *control;
  }
  TTrovebar& bar = Collector(line, ScriptWord{t.substr(0, slash), false});
  std::string name = t.substr(slash + 1);
  if (name == "tabs") return bar.TabSet();
  for (const std::unique_ptr<TNVC>& record : bar.NVCs())
    if (record && record->Name == name && record->Button) return *record->Button;
  throw ScriptError(line, bar.Name() + " has no button for " + Quote(name));
}

void SessionRunner::MakeCurrent(TComponent* root) {
  FCurrent = root;
  if (FFrames) FFrames->SetRenderer(RendererFor(root));
}

void SessionRunner::CloseRoot(TComponent* root) {
  if (FFrames) FFrames->SetRenderer(nullptr);
  FRenderers.erase(root);
  FSession->Close(root);
  std::vector<TComponent*> roots = FSession->Roots();
  MakeCurrent(roots.empty() ? nullptr : roots.back());
}

FormRenderer* SessionRunner::RendererFor(TComponent* root) {
  auto* form = dynamic_cast<TWinControl*>(root);
  if (!form) return nullptr;
  auto& slot = FRenderers[root];
  if (!slot) {
    DesignerSession* session = FSession.get();
    slot = std::make_unique<FormRenderer>(*form, [session](HWND w) { return session->IconOwner(w); });
  }
  return slot.get();
}

void SessionRunner::Render(const std::string& path) {
  FormRenderer* renderer = RendererFor(FCurrent);
  if (!renderer) Fail("only a form can be rendered (" + FCurrent->Name() + " has no window of its own)");
  renderer->PaintAll();
  std::string error;
  if (!renderer->WritePng(PathOf(path), error)) Fail("cannot write " + path + ": " + error);
}

void SessionRunner::Command(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const ScriptWord& verb = w[0];
  const int n = line.Number;
  if (verb.Quoted) throw ScriptError(n, "expected a command, got the text " + Quote(verb.Text));
  const std::string& cmd = verb.Text;

  if (cmd == "form") {
    ExpectWords(line, 2, 3, "form CLASS NAME [WxH]");
    int width = 640, height = 480;
    if (w.size() == 4) {
      const std::string& size = w[3].Text;
      std::size_t x = size.find('x');
      if (w[3].Quoted || x == std::string::npos) throw ScriptError(n, "expected a size WxH, got " + Quote(size));
      width = ParseInt(n, ScriptWord{size.substr(0, x), false}, "a width");
      height = ParseInt(n, ScriptWord{size.substr(x + 1), false}, "a height");
    }
    TFormDesignerImpl& designer = FSession->OpenForm(w[1].Text, w[2].Text);
    auto* form = dynamic_cast<TControl*>(designer.Root());
    if (form) form->SetClientSize(width, height);
    MakeCurrent(designer.Root());
  } else if (cmd == "datamodule") {
    ExpectWords(line, 2, 2, "datamodule CLASS NAME");
    MakeCurrent(FSession->OpenDataModule(w[1].Text, w[2].Text).Root());
  } else if (cmd == "open") {
    ExpectWords(line, 1, 3, "open FILE [runtime] [stand-ins]");
    bool runtime = false, standIns = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i].Is("runtime") && !runtime) runtime = true;
      else if (w[i].Is("stand-ins") && !standIns) standIns = true;
      else throw ScriptError(n, "expected runtime or stand-ins after the file name, got " + Quote(w[i].Text));
    }
    std::string bytes;
    try {
      bytes = ReadWholeFile(PathOf(w[1].Text));
      MakeCurrent(OpenFormData(*FSession, bytes, w[1].Text, runtime, standIns, FOptions.CodePage));
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  } else if (cmd == "save") {
    ExpectWords(line, 1, 2, "save FILE [text|binary]");
    bool text = true;
    if (w.size() == 3) {
      if (w[2].Is("binary")) text = false;
      else if (!w[2].Is("text")) throw ScriptError(n, "expected text or binary, got " + Quote(w[2].Text));
    }
    TComponent& root = Root(n);
    try {
      SaveFormToFile(root, PathOf(w[1].Text), text, FOptions.CodePage);
    } catch (const std::exception& e) {
      Fail(w[1].Text + ": " + e.what());
    }
  } else if (cmd == "add") {
    Add(line);
  } else if (cmd == "delete") {
    if (w.size() < 2) throw ScriptError(n, "expected: delete NAME...");
    TComponent& root = Root(n);
    TFormDesignerImpl* designer = FSession->DesignerOf(&root);
    if (!designer) throw ScriptError(n, "the form is not open for design");
    std::vector<TComponent*> doomed;
    for (std::size_t i = 1; i < w.size(); ++i) doomed.push_back(&Component(n, w[i]));
    designer->SelectComponent(doomed.front());
    for (std::size_t i = 1; i < doomed.size(); ++i) designer->AddToSelection(doomed[i]);
    SendMessageA(designer->Window(), WM_KEYDOWN, VK_DELETE, 0);
  } else if (cmd == "rename") {
    ExpectWords(line, 2, 2, "rename NAME NEWNAME");
    TComponent& c = Component(n, w[1]);
    TFormDesignerImpl* designer = FSession->DesignerOf(&Root(n));
    if (designer) designer->Rename(&c, w[2].Text);
    else c.SetName(w[2].Text);
  } else if (cmd == "resize") {
    ExpectWords(line, 2, 2, "resize W H");
    auto* form = dynamic_cast<TControl*>(&Root(n));
    if (!form) throw ScriptError(n, "a data module has no size");
    form->SetClientSize(ParseInt(n, w[1], "a width"), ParseInt(n, w[2], "a height"));
  } else if (cmd == "close") {
    ExpectWords(line, 0, 0, "close");
    CloseRoot(&Root(n));
  } else if (cmd == "set") {
    Set(line);
  } else if (cmd == "select") {
    TComponent& root = Root(n);
    TFormDesignerImpl* designer = FSession->DesignerOf(&root);
    if (!designer) throw ScriptError(n, "the form is not open for design");
    std::vector<TComponent*> chosen;
    for (std::size_t i = 1; i < w.size(); ++i) chosen.push_back(&Component(n, w[i]));
    designer->SelectComponent(chosen.empty() ? nullptr : chosen.front());
    for (std::size_t i = 1; i < chosen.size(); ++i) designer->AddToSelection(chosen[i]);
  } else if (cmd == "idle") {
    ExpectWords(line, 0, 0, "idle");
  } else if (cmd == "wait") {
    ExpectWords(line, 1, 1, "wait MS");
    int ms = ParseInt(n, w[1], "milliseconds");
    if (ms < 0) throw ScriptError(n, "expected milliseconds of 0 or more, got " + w[1].Text);
    FSession->Wait(static_cast<std::uint32_t>(ms));
  } else if (cmd == "frame") {
    ExpectWords(line, 1, 1, "frame MS");
    int ms = ParseInt(n, w[1], "milliseconds");
    if (ms < 1) throw ScriptError(n, "a repaint takes at least 1 ms, got " + w[1].Text);
    WindowSystem::Current().SetFrameTime(static_cast<std::uint32_t>(ms));
  } else if (cmd == "cursor") {
    ExpectWords(line, 2, 2, "cursor X Y");
    auto* form = dynamic_cast<TControl*>(&Root(n));
    if (!form) throw ScriptError(n, "a data module has no client area");
    TPoint p = form->ClientToScreen({ParseInt(n, w[1], "X"), ParseInt(n, w[2], "Y")});
    WindowSystem::Current().SetCursorPos(p);
  } else if (cmd == "move" || cmd == "press" || cmd == "dblclick") {
    Mouse(line);
  } else if (cmd == "pick") {
    ExpectWords(line, 2, 2, "pick BAR TAB");
    TTrovebar& bar = Collector(n, w[1]);
    TTabSet& tabs = bar.TabSet();
    int index = tabs.Tabs().IndexOf(w[2].Text);
    if (index < 0) throw ScriptError(n, bar.Name() + " has no tab " + Quote(w[2].Text));
    TRect r = tabs.TabRect(index);
    int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    WindowSystem::Current().SetCursorPos(tabs.ClientToScreen({x, y}));
    SendMouseMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    SendMouseMessage(tabs, WM_LBUTTONUP, 0, x, y);
  } else if (cmd == "menu") {
    Menu(line);
  } else if (cmd == "answer") {
    if (w.size() != 3 || !w[1].Is("input")) throw ScriptError(n, "expected: answer input TEXT, or answer input cancel");
    if (HeadlessDialogService* dialogs = HeadlessDialogs())
      dialogs->QueueInputAnswer(w[2].Is("cancel") ? std::nullopt : std::optional<std::string>(w[2].Text));
  } else if (cmd == "state") {
    ExpectWords(line, 0, 1, "state [NAME]");
    TComponent& root = Root(n);
    Json state;
    if (w.size() == 1 || &Component(n, w[1]) == &root) state = FormState(root, FSession->DesignerOf(&root));
    else state = ComponentState(Component(n, w[1]));
    Json j = Json::object();
    j["state"] = state;
    Transcribe(j);
  } else if (cmd == "render") {
    ExpectWords(line, 1, 1, "render FILE");
    Root(n);
    Render(w[1].Text);
  } else if (cmd == "expect") {
    Expect(line);
  } else {
    throw ScriptError(n, "unknown command " + Quote(cmd));
  }
}

void SessionRunner::Add(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  const char* usage = "add CLASS [NAME] [in PARENT] [at X Y]";
  if (w.size() < 2) throw ScriptError(n, std::string("expected: ") + usage);
  TComponent& root = Root(n);
  const TClassInfo* cls = FSession->FindPaletteClass(w[1].Text);
  if (!cls) throw ScriptError(n, "no class " + Quote(w[1].Text) + " on the palette");
  std::string name;
  TWinControl* parent = nullptr;
  std::optional<TPoint> at;
  std::size_t i = 2;
  if (i < w.size() && !w[i].Is("in") && !w[i].Is("at")) name = w[i++].Text;
  while (i < w.size()) {
    if (w[i].Is("in") && i + 1 < w.size() && !parent) {
      parent = dynamic_cast<TWinControl*>(&Component(n, w[i + 1]));
      if (!parent) throw ScriptError(n, Quote(w[i + 1].Text) + " cannot hold controls");
      i += 2;
    } else if (w[i].Is("at") && i + 2 < w.size() && !at) {
      at = TPoint{ParseInt(n, w[i + 1], "X"), ParseInt(n, w[i + 2], "Y")};
      i += 3;
    } else {
      throw ScriptError(n, std::string("expected: ") + usage + ", got " + Quote(w[i].Text));
    }
  }
  TComponent* added = FSession->Drop(&root, *cls, name, at);
  if (auto* control = dynamic_cast<TControl*>(added); control && parent && parent != control)
    control->SetParent(parent);
}

void SessionRunner::Set(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  ExpectWords(line, 2, 2, "set NAME.PROPERTY VALUE");
  const std::string& path = w[1].Text;
  std::size_t dot = path.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
    throw ScriptError(n, "expected NAME.PROPERTY, got " + Quote(path));
  TComponent& component = Component(n, ScriptWord{path.substr(0, dot), false});
  TObject* target = nullptr;
  const TPropertyInfo* property = nullptr;
  if (!ResolvePropertyPath(component, path.substr(dot + 1), target, property) || !target || !property)
    throw ScriptError(n, component.ClassName() + " has no published property " + Quote(path.substr(dot + 1)));
  const ScriptWord& value = w[2];
  const std::string& v = value.Text;
  switch (property->Kind) {
    case TPropKind::Integer: {
      std::int64_t number = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
      if (!value.Quoted && ec == std::errc() && end == v.data() + v.size() && !v.empty()) {
        property->SetOrd(*target, number);
      } else {
        ApplyPropertyValue(*property, *target, TFormValue::FromIdent(v), path);
      }
      break;
    }
    case TPropKind::Boolean:
      if (value.Quoted || (!SameText(v, "True") && !SameText(v, "False")))
        throw ScriptError(n, "expected True or False for " + path + ", got " + Quote(v));
      property->SetOrd(*target, SameText(v, "True") ? 1 : 0);
      break;
    case TPropKind::Enumeration: {
      auto it = std::find_if(property->Names.begin(), property->Names.end(),
                             [&](const std::string& name) { return SameText(name, v); });
      if (value.Quoted || it == property->Names.end())
        throw ScriptError(n, "expected an identifier of " + path + ", got " + Quote(v));
      property->SetOrd(*target, it - property->Names.begin());
      break;
    }
    case TPropKind::Set: {
      // [a,b] or a,b; [] is the empty set.
      std::string list = v;
      if (list.size() >= 2 && list.front() == '[' && list.back() == ']') list = list.substr(1, list.size() - 2);
      std::uint64_t bits = 0;
      std::size_t start = 0;
      while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        std::string element = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto it = std::find_if(property->Names.begin(), property->Names.end(),
                               [&](const std::string& name) { return SameText(name, element); });
        if (it == property->Names.end()) throw ScriptError(n, "no element " + Quote(element) + " in " + path);
        bits |= std::uint64_t{1} << (it - property->Names.begin());
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      property->SetOrd(*target, static_cast<std::int64_t>(bits));
      break;
    }
    case TPropKind::String: property->SetString(*target, v); break;
    case TPropKind::Float: {
      double number = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
      if (value.Quoted || ec != std::errc() || end != v.data() + v.size())
        throw ScriptError(n, "expected a number for " + path + ", got " + Quote(v));
      property->SetFloat(*target, number);
      break;
    }
    case TPropKind::Class:
      throw ScriptError(n, path + " is an object; set one of its properties (" + path + ".Name, say)");
  }
}

void SessionRunner::Mouse(const ScriptLine& line) {
  const std::vector<ScriptWord>& w = line.Words;
  const int n = line.Number;
  const std::string& cmd = w[0].Text;
  if (cmd == "move") {
    ExpectWords(line, 3, 3, "move TARGET X Y");
    TControl& target = Target(n, w[1]);
    int x = ParseInt(n, w[2], "X"), y = ParseInt(n, w[3], "Y");
    WindowSystem::Current().SetCursorPos(target.ClientToScreen({x, y}));
    SendMouseMessage(target, WM_MOUSEMOVE, 0, x, y);
    return;
  }
  if (cmd == "dblclick") {
    ExpectWords(line, 1, 1, "dblclick TARGET");
    TControl& target = Target(n, w[1]);
    WindowSystem::Current().SetCursorPos(target.ClientToScreen({1, 1}));
    SendMouseMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, 1, 1);
    SendMouseMessage(target, WM_LBUTTONUP, 0, 1, 1);
    SendMouseMessage(target, WM_LBUTTONDBLCLK, MK_LBUTTON, 1, 1);
    SendMouseMessage(target, WM_LBUTTONUP, 0, 1, 1);
    return;
  }
  ExpectWords(line, 1, 4, "press TARGET [left|right|middle] [X Y]");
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
    throw ScriptError(n, "expected: press TARGET [left|right|middle] [X Y]");
  }
  // The press happens where the mouse is, so the cursor goes there first.
  WindowSystem::Current().SetCursorPos(target.ClientToScreen({x, y}));
  SendMouseMessage(target, down, keys, x, y);
  SendMouseMessage(target, up, 0, x, y);
}

void SessionRunner::Menu(const ScriptLine& line) {
  const int n = line.Number;
  ExpectWords(line, 1, 1, "menu PATH");
  HeadlessPopupService* popups = Popups();
  TPopupMenu* menu = popups ? popups->OpenMenu() : nullptr;
  if (!menu) throw ScriptError(n, "no popup menu is open");
  const std::string& path = line.Words[1].Text;
  TMenuItem* root = menu->Items();
  TMenuItem* found = nullptr;
  for (int i = 0; i < root->Count() && !found; ++i)
    if (root->Items(i)->Caption() == path) found = root->Items(i);
  for (int i = 0; i < root->Count() && !found; ++i) {
    TMenuItem* parent = root->Items(i);
    for (int j = 0; j < parent->Count() && !found; ++j)
      if (parent->Caption() + "/" + parent->Items(j)->Caption() == path) found = parent->Items(j);
  }
  if (!found) throw ScriptError(n, "the open menu has no item " + Quote(path));
  if (!found->Enabled()) throw ScriptError(n, "the menu item " + Quote(path) + " is disabled");
  popups->ClickItem(*found);
}

void SessionRunner::Expect(const ScriptLine& line) {
  const int n = line.Number;
  if (line.Words.size() < 3 || !line.Words[2].Is("=")) throw ScriptError(n, "expected: expect PATH = JSON");
  Json expected;
  try {
    expected = Json::parse(line.Json);
  } catch (const std::exception&) {
    throw ScriptError(n, "expected a JSON value after =, got " + Quote(line.Json));
  }
  TComponent& root = Root(n);
  const std::string& path = line.Words[1].Text;
  Json state = FormState(root, FSession->DesignerOf(&root));
  std::optional<Json> actual = ValueAtPath(state, path);
  if (actual && *actual == expected) return;
  ReportError(FFile, n,
              "expect " + path + ": expected " + JsonLine(expected) + ", got " +
                  (actual ? JsonLine(*actual) : std::string("nothing (no such path)")));
  FExitCode = std::max(FExitCode, ExitFailed);
}
