#include "platform/controls/dialogs.h"

#include "platform/system/platform_context.h"

namespace {
struct DialogPart {
  std::unique_ptr<DialogService> Service = std::make_unique<HeadlessDialogService>();
};
std::unique_ptr<DialogService>& DialogSlot() { return PlatformContext::Current().Get<DialogPart>().Service; }
}  // namespace

DialogService& DialogService::Current() { return *DialogSlot(); }

void DialogService::Set(std::unique_ptr<DialogService> service) {
  DialogSlot() = service ? std::move(service) : std::make_unique<HeadlessDialogService>();
}

HeadlessDialogService* HeadlessDialogs() { return dynamic_cast<HeadlessDialogService*>(DialogSlot().get()); }

void ShowMessage(const std::string& text) { DialogService::Current().ShowMessage(text); }

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return DialogService::Current().MessageDlg(text, type, buttons, helpContext);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return DialogService::Current().InputQuery(caption, prompt, value);
}

void HeadlessDialogService::Record(DialogEvent event) {
  FEvents.push_back(std::move(event));
  if (OnEvent) OnEvent(FEvents.back());
}

void HeadlessDialogService::ShowMessage(const std::string& text) {
  DialogEvent e;
  e.What = DialogEvent::Kind::Message;
  e.Text = text;
  e.Buttons = {mbOK};
  Record(std::move(e));
}

int HeadlessDialogService::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                      int helpContext) {
  DialogEvent e;
  e.What = DialogEvent::Kind::MessageDlg;
  e.Text = text;
  e.Type = type;
  e.Buttons = buttons;
  e.HelpContext = helpContext;
  Record(std::move(e));
  return buttons.Contains(mbOK) ? mrOk : mrCancel;
}

bool HeadlessDialogService::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  std::optional<std::string> answer;
  if (!FAnswers.empty()) {
    answer = std::move(FAnswers.front());
    FAnswers.pop_front();
  }
  DialogEvent e;
  e.What = DialogEvent::Kind::Input;
  e.Caption = caption;
  e.Prompt = prompt;
  e.Value = value;
  e.Answer = answer;
  Record(std::move(e));
  if (!answer) return false;
  value = *answer;
  return true;
}

void HeadlessDialogService::ShowException(const std::string& className, const std::string& message) {
  DialogEvent e;
  e.What = DialogEvent::Kind::Exception;
  e.Text = message;
  e.ExceptionClass = className;
  e.Type = mtError;
  e.Buttons = {mbOK};
  Record(std::move(e));
}
