#pragma once
// The dialogs, through a replaceable dialog service. The headless service records every dialog
// with its exact text and answers at once from a queue of scripted answers (Cancel when the queue
// is empty); it runs no message loop while it answers.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/component_state.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
using enum TMsgDlgBtn;

constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

void ShowMessage(const std::string& text);
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// Shows an input dialog; on OK the edited text goes into value. Returns whether OK was pressed.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

struct DialogEvent {
  enum class Kind { Message, MessageDlg, Input, Exception } What = Kind::Message;
  std::string Text;  // message text; for an exception its message
  TMsgDlgType Type = mtInformation;
  TMsgDlgButtons Buttons;
  int HelpContext = 0;                 // MessageDlg
  std::string Caption, Prompt, Value;  // input dialogs
  std::optional<std::string> Answer;   // input dialogs: nullopt for Cancel
  std::string ExceptionClass;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) = 0;
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // The platform's error box for an exception that reached Application's handler.
  virtual void ShowException(const std::string& className, const std::string& message) = 0;

  static DialogService& Current();
  static void Set(std::unique_ptr<DialogService> service);
};

class HeadlessDialogService : public DialogService {
 public:
  void ShowMessage(const std::string& text) override;
  int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void ShowException(const std::string& className, const std::string& message) override;

  // The next input dialog's answer: text for OK with that text, nullopt for Cancel.
  void QueueInputAnswer(std::optional<std::string> answer) { FAnswers.push_back(std::move(answer)); }
  const std::vector<DialogEvent>& Events() const { return FEvents; }
  void ClearEvents() { FEvents.clear(); }
  std::function<void(const DialogEvent&)> OnEvent;

 private:
  void Record(DialogEvent event);
  std::deque<std::optional<std::string>> FAnswers;
  std::vector<DialogEvent> FEvents;
};

// The headless dialog service in use, or nullptr when another one is installed.
HeadlessDialogService* HeadlessDialogs();
