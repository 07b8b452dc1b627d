// The platform's dialogs and popup menus as elements of the page: each is shown there, and the
// designer thread waits in its loop until the page answers.

#include <array>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "server/live_designer.h"

namespace {

using Json = nlohmann::json;

struct ButtonKind {
  TMsgDlgBtn Button;
  const char* Caption;
  int Result;
};
constexpr std::array<ButtonKind, 11> ButtonKinds{{{mbYes, "Yes", 6},
                                                  {mbNo, "No", 7},
                                                  {mbOK, "OK", mrOk},
                                                  {mbCancel, "Cancel", mrCancel},
                                                  {mbAbort, "Abort", 3},
                                                  {mbRetry, "Retry", 4},
                                                  {mbIgnore, "Ignore", 5},
                                                  {mbAll, "All", 8},
                                                  {mbNoToAll, "No to All", 9},
                                                  {mbYesToAll, "Yes to All", 10},
                                                  {mbHelp, "Help", 0}}};

const char* TypeName(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "warning";
    case mtError: return "error";
    case mtInformation: return "information";
    case mtConfirmation: return "confirmation";
    case mtCustom: return "custom";
  }
  return "custom";
}

// Accepts {"button": one of the captions}, and keeps the caption.
std::function<std::string(const Json&)> PickButton(const Json& captions, std::string& picked) {
  return [&captions, &picked](const Json& answer) -> std::string {
    auto button = answer.find("button");
    if (button == answer.end() || !button->is_string()) return "the answer must name a \"button\"";
    for (const Json& caption : captions)
      if (caption == *button) {
        picked = caption.get<std::string>();
        return "";
      }
    return "the dialog has no button " + button->dump();
  };
}

Json MenuItems(const TMenuItem& parent) {
  Json items = Json::array();
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    items.push_back({{"caption", item.Caption()},
                     {"enabled", item.Enabled()},
                     {"separator", item.IsLine()},
                     {"items", MenuItems(item)}});
  }
  return items;
}

}  // namespace

class LiveDesigner::Dialogs final : public DialogService {
 public:
  explicit Dialogs(LiveDesigner& designer) : FDesigner(designer) {}

  // A plain message and the error box of an exception carry the application's title; the other
  // boxes are named by their type.
  void ShowMessage(const std::string& text) override {
    DialogEvent told;
    told.Text = text;
    Tell(told);
    Alert(text, mtInformation, {mbOK}, ApplicationTitle);
  }
  int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override {
    DialogEvent told;
    told.What = DialogEvent::Kind::MessageDlg;
    told.Text = text;
    told.Type = type;
    told.Buttons = buttons;
    told.HelpContext = helpContext;
    Tell(told);
    return Alert(text, type, buttons, "");
  }
  void ShowException(const std::string& className, const std::string& message) override {
    DialogEvent told;
    told.What = DialogEvent::Kind::Exception;
    told.Text = message;
    told.ExceptionClass = className;
    Tell(told);
    Alert(message, mtError, {mbOK}, ApplicationTitle);
  }

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    Json element = {{"kind", "input"}, {"caption", caption}, {"prompt", prompt}, {"value", value}};
    bool ok = false;
    std::string edited;
    bool answered = FDesigner.RunModal(element, [&](const Json& answer) -> std::string {
      auto button = answer.find("button");
      if (button == answer.end() || (*button != "OK" && *button != "Cancel"))
        return "the answer must be the \"button\" OK or Cancel";
      if (*button == "Cancel") {
        ok = false;
        return "";
      }
      auto text = answer.find("value");
      if (text == answer.end() || !text->is_string()) return "OK needs the text as \"value\"";
      ok = true;
      edited = text->get<std::string>();
      return "";
    });
    DialogEvent told;
    told.What = DialogEvent::Kind::Input;
    told.Caption = caption;
    told.Prompt = prompt;
    told.Value = value;
    if (answered && ok) told.Answer = edited;
    Tell(told);
    if (!answered || !ok) return false;
    value = edited;
    return true;
  }

 private:
  void Tell(const DialogEvent& event) {
    if (FDesigner.OnDialog) FDesigner.OnDialog(event);
  }

  static constexpr const char* ApplicationTitle = "Trovix";

  int Alert(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, const std::string& caption) {
    Json captions = Json::array();
    for (const ButtonKind& b : ButtonKinds)
      if (buttons.Contains(b.Button)) captions.push_back(b.Caption);
    if (captions.empty()) captions.push_back("OK");
    Json element = {{"kind", "alert"}, {"type", TypeName(type)}, {"text", text}, {"buttons", captions}};
    if (!caption.empty()) element["caption"] = caption;
    std::string picked;
    if (!FDesigner.RunModal(element, PickButton(element["buttons"], picked))) return mrCancel;
    for (const ButtonKind& b : ButtonKinds)
      if (picked == b.Caption) return b.Result;
    return mrOk;
  }

  LiveDesigner& FDesigner;
};

class LiveDesigner::Popups final : public PopupService {
 public:
  explicit Popups(LiveDesigner& designer) : FDesigner(designer) {}

  // The menu is modal while it is open; the item picked is clicked once the job that opened the
  // menu has ended, as the platform hands a menu's command to the message loop.
  void Popup(TPopupMenu& menu, int x, int y) override {
    FOpen = &menu;
    if (FDesigner.OnPopup) FDesigner.OnPopup(menu, x, y);
    std::optional<std::vector<int>> path =
        FDesigner.RunMenu(MenuItems(*menu.Items()), FDesigner.ScreenToPicture({x, y}));
    // The menu may have gone while it was open: then nothing is picked.
    if (!path || !FOpen) {
      FOpen = nullptr;
      return;
    }
    FDesigner.Defer([this, path = *path] {
      TPopupMenu* menu = FOpen;
      FOpen = nullptr;
      if (!menu) return;
      TMenuItem* item = menu->Items();
      for (int i : path) {
        if (i >= item->Count()) return;
        item = item->Items(i);
      }
      item->Click();
    });
  }

  void MenuDestroyed(TPopupMenu& menu) override {
    if (FOpen == &menu) FOpen = nullptr;
  }

 private:
  LiveDesigner& FDesigner;
  TPopupMenu* FOpen = nullptr;  // open, or with its pick still to be clicked
};

std::optional<std::vector<int>> LiveDesigner::RunMenu(Json items, TPoint at) {
  Json element = {{"kind", "menu"}, {"x", at.X}, {"y", at.Y}, {"items", items}};
  std::optional<std::vector<int>> picked;
  bool answered = RunModal(std::move(element), [&items, &picked](const Json& answer) -> std::string {
    auto item = answer.find("item");
    if (item == answer.end()) return "the answer must give the \"item\" (null to close the menu)";
    if (item->is_null()) {
      picked.reset();
      return "";
    }
    if (!item->is_array() || item->empty()) return "\"item\" must be a list of positions";
    std::vector<int> positions;
    const Json* level = &items;
    const Json* entry = nullptr;
    for (const Json& position : *item) {
      if (!position.is_number_integer()) return "\"item\" must be a list of positions";
      auto i = position.get<std::int64_t>();
      if (!level || i < 0 || i >= static_cast<std::int64_t>(level->size())) return "the menu has no item there";
      entry = &(*level)[static_cast<std::size_t>(i)];
      if (!entry->value("enabled", false)) return "the menu item \"" + entry->value("caption", "") + "\" is disabled";
      positions.push_back(static_cast<int>(i));
      auto inner = entry->find("items");
      level = inner != entry->end() && inner->is_array() ? &*inner : nullptr;
    }
    if (entry->value("separator", false) || (level && !level->empty()))
      return "the menu item \"" + entry->value("caption", "") + "\" runs no command";
    picked = std::move(positions);
    return "";
  });
  if (!answered) return std::nullopt;
  return picked;
}

void LiveDesigner::InstallModalServices() {
  DialogService::Set(std::make_unique<Dialogs>(*this));
  PopupService::Set(std::make_unique<Popups>(*this));
}

void LiveDesigner::RemoveModalServices() {
  DialogService::Set(nullptr);
  PopupService::Set(nullptr);
}
