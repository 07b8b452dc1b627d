#include "tests/soak/soak_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/classes/exceptions.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/form_files.h"
#include "platform/system/gdi.h"
#include "platform/system/win_api.h"
#include "platform/system/window_system.h"
#include "registration/package_glue.h"

namespace {

// Classes a developer drops on the form: mostly non-visual ones (which the collectors take), a
// few controls (which they must leave alone).
const char* const NonVisualClasses[] = {"TTable",     "TQuery",     "TDataSource", "TTimer",    "TOpenDialog",
                                        "TImageList", "TPopupMenu", "TMainMenu",   "TDatabase", "TSaveDialog"};
const char* const ControlClasses[] = {"TButton", "TPanel"};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

HeadlessPopupService& Popups() { return dynamic_cast<HeadlessPopupService&>(PopupService::Current()); }

// Every item of the menu that a click would run, submenus included.
void ClickableItems(TMenuItem& parent, std::vector<TMenuItem*>& items) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->Enabled() && item->OnClick) items.push_back(item);
    ClickableItems(*item, items);
  }
}

}  // namespace

SoakSession::SoakSession(std::uint32_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 1) {
  FSession = std::make_unique<DesignerSession>();
  trovix_package::LoadPackage();
  FForm = static_cast<TCustomForm*>(FSession->OpenForm().Root());
  FForm->SetClientSize(640, 480);
  FSession->Idle();
  // Whatever the session and the package keep for themselves; from here on every live bitmap
  // must be a glyph of a collector's button.
  FBaseGdiObjects = LiveGdiObjectCount();
  for (int i = 0; i < 3; ++i) DropCollector();
  for (int i = 0; i < 6; ++i) DropComponent();
  FSession->Idle();
  FSession->Wait(50);
  Check(false);
}

SoakSession::~SoakSession() {
  Popups().Close();
  // The forms go while the package is still loaded: their collectors' editors came from it.
  for (TComponent* root : FSession->Roots()) FSession->Close(root);
  trovix_package::UnloadPackage();
  FSession.reset();
}

std::uint32_t SoakSession::Next() {
  // A 64-bit linear congruential generator: the same numbers with every compiler and library.
  FState = FState * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<std::uint32_t>(FState >> 33);
}

TFormDesignerImpl& SoakSession::Designer() const {
  TFormDesignerImpl* designer = FSession->DesignerOf(FForm);
  if (!designer) throw std::logic_error("the soak form is not open for design");
  return *designer;
}

std::vector<TTrovebar*> SoakSession::Collectors() const {
  std::vector<TTrovebar*> bars;
  for (int i = 0; i < FForm->ComponentCount(); ++i)
    if (auto* bar = dynamic_cast<TTrovebar*>(FForm->Components(i))) bars.push_back(bar);
  return bars;
}

std::vector<TComponent*> SoakSession::Components() const {
  std::vector<TComponent*> components;
  for (int i = 0; i < FForm->ComponentCount(); ++i) components.push_back(FForm->Components(i));
  return components;
}

std::string SoakSession::FreshName(const std::string& stem) { return stem + std::to_string(++FNameCounter); }

std::string SoakSession::Step() {
  // Weights of the kinds of step; the session mostly works with components and the mouse.
  struct Kind {
    int Weight;
    std::string (SoakSession::*Run)();
  };
  static const Kind kinds[] = {
      {12, &SoakSession::DropComponent},
      {3, &SoakSession::DropCollector},
      {6, &SoakSession::RenameComponent},
      {6, &SoakSession::SelectSomething},
      {3, &SoakSession::ResizeForm},
      {4, &SoakSession::ChangeSide},
      {4, &SoakSession::ChangeAutoHide},
      {3, &SoakSession::ChangeLook},
      {10, &SoakSession::MoveMouse},
      {3, &SoakSession::LeftPress},
      {12, &SoakSession::RightPressWithCommand},
      {4, &SoakSession::PickTab},
      {10, &SoakSession::PassTime},
      {2, &SoakSession::SaveAndReopen},
  };
  int total = 6;  // the deletes below
  for (const Kind& k : kinds) total += k.Weight;
  int pick = Below(total);
  std::string what;
  bool refreshed = false;
  FViolations.clear();
  Popups().Close();
  if (pick < 5) {
    what = DeleteComponent(false);
  } else if (pick < 6) {
    what = DeleteComponent(true);
  } else {
    pick -= 6;
    for (const Kind& k : kinds) {
      if (pick < k.Weight) {
        what = (this->*k.Run)();
        refreshed = k.Run == &SoakSession::PassTime;
        break;
      }
      pick -= k.Weight;
    }
  }
  FSession->Idle();
  FRecent.push_back(what);
  if (FRecent.size() > 25) FRecent.pop_front();
  Check(refreshed);
  return what;
}

std::string SoakSession::DropComponent() {
  // Drops outnumber deletes; a form of a few dozen components is where a developer stops.
  if (FForm->ComponentCount() > 60) return DeleteComponent(false);
  bool control = Chance(12);
  const char* cls =
      control ? ControlClasses[Below(std::size(ControlClasses))] : NonVisualClasses[Below(std::size(NonVisualClasses))];
  TPoint at{Below(FForm->ClientWidth()), Below(FForm->ClientHeight())};
  TComponent* made = FSession->Drop(FForm, *FSession->FindPaletteClass(cls), {}, at);
  return std::string("drop ") + cls + " at " + std::to_string(at.X) + "," + std::to_string(at.Y) + " -> " +
         (made ? made->Name() : "nothing");
}

std::string SoakSession::DropCollector() {
  if (Collectors().size() >= 3) return DropComponent();
  TComponent* made = FSession->Drop(FForm, *FSession->FindPaletteClass("TTrovebar"));
  return "drop TTrovebar -> " + (made ? made->Name() : std::string("nothing"));
}

std::string SoakSession::DeleteComponent(bool collector) {
  std::vector<TComponent*> candidates;
  for (TComponent* c : Components())
    if ((dynamic_cast<TTrovebar*>(c) != nullptr) == collector) candidates.push_back(c);
  if (candidates.empty()) return "delete: nothing to delete";
  TComponent* doomed = candidates[Below(static_cast<int>(candidates.size()))];
  std::string name = doomed->Name();
  Designer().SelectComponent(doomed);
  Designer().DeleteSelection();
  return "delete " + name;
}

std::string SoakSession::RenameComponent() {
  std::vector<TComponent*> all = Components();
  if (all.empty()) return "rename: nothing";
  TComponent* c = all[Below(static_cast<int>(all.size()))];
  std::string old = c->Name();
  // Now and then a name that differs only in letter case, which the form treats as the same.
  std::string name = Chance(15) ? Upper(old) : FreshName(dynamic_cast<TTrovebar*>(c) ? "Bar" : "Part");
  try {
    Designer().Rename(c, name);
  } catch (const EComponentError&) {
    return "rename " + old + " to " + name + " refused";
  }
  return "rename " + old + " to " + name;
}

std::string SoakSession::SelectSomething() {
  std::vector<TComponent*> all = Components();
  int pick = Below(static_cast<int>(all.size()) + 2);
  if (pick == static_cast<int>(all.size())) {
    Designer().SelectComponent(FForm);
    return "select the form";
  }
  if (pick > static_cast<int>(all.size())) {
    Designer().SelectComponent(nullptr);
    return "select nothing";
  }
  Designer().SelectComponent(all[pick]);
  return "select " + all[pick]->Name();
}

std::string SoakSession::ResizeForm() {
  int w = 120 + Below(800), h = 100 + Below(600);
  FForm->SetClientSize(w, h);
  return "resize the form to " + std::to_string(w) + "x" + std::to_string(h);
}

std::string SoakSession::ChangeSide() {
  auto bars = Collectors();
  if (bars.empty()) return "side: no collector";
  TTrovebar* bar = bars[Below(static_cast<int>(bars.size()))];
  TAttachSide side = static_cast<TAttachSide>(Below(3));
  bar->SetAttachSide(side);
  static const char* const names[] = {"asLeft", "asTop", "asNone"};
  return "side of " + bar->Name() + " to " + names[static_cast<int>(side)];
}

std::string SoakSession::ChangeAutoHide() {
  auto bars = Collectors();
  if (bars.empty()) return "autohide: no collector";
  TTrovebar* bar = bars[Below(static_cast<int>(bars.size()))];
  bool on = Chance(60);
  bar->SetAutoHide(on);
  return "AutoHide of " + bar->Name() + (on ? " on" : " off");
}

std::string SoakSession::ChangeLook() {
  auto bars = Collectors();
  if (bars.empty()) return "look: no collector";
  TTrovebar* bar = bars[Below(static_cast<int>(bars.size()))];
  switch (Below(5)) {
    case 0: {
      int w = 40 + Below(160);
      bar->SetButtonWidth(w);
      return "ButtonWidth of " + bar->Name() + " to " + std::to_string(w);
    }
    case 1: {
      int h = 16 + Below(40);
      bar->SetButtonHeight(h);
      return "ButtonHeight of " + bar->Name() + " to " + std::to_string(h);
    }
    case 2:
      bar->SetShowTitles(!bar->ShowTitles());
      return "ShowTitles of " + bar->Name() + (bar->ShowTitles() ? " on" : " off");
    case 3:
      bar->SetShowPicture(!bar->ShowPicture());
      return "ShowPicture of " + bar->Name() + (bar->ShowPicture() ? " on" : " off");
    default: {
      auto layout = static_cast<TButtonLayout>(Below(4));
      bar->SetButtonLayout(layout);
      return "Layout of " + bar->Name() + " to " + std::to_string(static_cast<int>(layout));
    }
  }
}

std::string SoakSession::MoveMouse() {
  // Half the moves go to the strips along the top and left edges, where retracted bars wait.
  int w = FForm->ClientWidth(), h = FForm->ClientHeight();
  TPoint p;
  switch (Below(4)) {
    case 0: p = {Below(w), Below(6)}; break;
    case 1: p = {Below(6), Below(h)}; break;
    default: p = {Below(w + 80) - 40, Below(h + 80) - 40}; break;
  }
  WindowSystem::Current().SetCursorPos(FForm->ClientToScreen(p));
  // The frontmost bar under the point gets the move, else the form.
  auto bars = Collectors();
  TControl* target = FForm;
  TPoint local = p;
  for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
    TRect r = (*it)->BoundsRect();
    if ((*it)->Visible() && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
      target = *it;
      local = {p.X - r.Left, p.Y - r.Top};
      break;
    }
  }
  SendMouseMessage(*target, WM_MOUSEMOVE, 0, local.X, local.Y);
  return "mouse to " + std::to_string(p.X) + "," + std::to_string(p.Y) + " over " + target->Name();
}

std::string SoakSession::LeftPress() {
  auto bars = Collectors();
  std::vector<std::pair<TTrovebar*, TSpeedButton*>> buttons;
  for (TTrovebar* bar : bars)
    for (const auto& r : bar->NVCs())
      if (r && r->Button) buttons.emplace_back(bar, r->Button.get());
  if (buttons.empty()) return "left press: no button";
  auto [bar, button] = buttons[Below(static_cast<int>(buttons.size()))];
  std::string caption = button->Caption();
  WindowSystem::Current().SetCursorPos(button->ClientToScreen({3, 3}));
  SendMouseMessage(*button, WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
  SendMouseMessage(*button, WM_LBUTTONUP, 0, 3, 3);
  return "left press on " + bar->Name() + "'s button \"" + caption + "\"";
}

std::string SoakSession::RightPressWithCommand() {
  auto bars = Collectors();
  std::vector<std::pair<TTrovebar*, TNVC*>> records;
  for (TTrovebar* bar : bars)
    for (const auto& r : bar->NVCs())
      if (r && r->Button) records.emplace_back(bar, r.get());
  if (records.empty()) return "right press: no button";
  auto [bar, record] = records[Below(static_cast<int>(records.size()))];
  std::string what = "right press on " + bar->Name() + "'s " + record->Name;
  TSpeedButton& button = *record->Button;
  // A record that no refresh has resolved yet (a form just read) has nothing to offer.
  bool resolved = record->Component != nullptr;
  WindowSystem::Current().SetCursorPos(button.ClientToScreen({3, 3}));
  SendMouseMessage(button, WM_RBUTTONDOWN, MK_RBUTTON, 3, 3);
  SendMouseMessage(button, WM_RBUTTONUP, 0, 3, 3);
  if (!resolved) {
    if (Popups().OpenMenu()) Violation("a right press on an unresolved record of " + bar->Name() + " opened a menu");
    return what + ", unresolved";
  }
  if (Popups().OpenMenu() != &bar->PopupMenu()) {
    Violation("a right press on " + bar->Name() + "'s button of " + record->Name + " opened no menu");
    return what;
  }
  std::vector<TMenuItem*> items;
  ClickableItems(*bar->PopupMenu().Items(), items);
  if (items.empty() || Chance(5)) {
    Popups().Close();
    return what + ", menu left";
  }
  TMenuItem* item = items[Below(static_cast<int>(items.size()))];
  what += ", menu \"" + item->Caption() + "\" (" + std::to_string(item->Tag()) + ")";
  int answers = 0;
  if (item->Tag() == -3) {
    // Change Title: cancel, keep, a fresh title, or first a title another record of this bar
    // carries (which is refused and asked again).
    HeadlessDialogService& dialogs = *HeadlessDialogs();
    std::optional<std::string> clash;
    for (const auto& r : bar->NVCs())
      if (r.get() != record && r->Title != record->Title) clash = r->Title;
    int choice = Below(5);
    if (choice >= 3 && clash) {
      dialogs.QueueInputAnswer(*clash);
      ++answers;
      what += " answer \"" + *clash + "\"";
      choice = Below(3);
    }
    std::optional<std::string> answer;
    if (choice == 1) answer = record->Title;
    if (choice >= 2) answer = FreshName("Title ");
    dialogs.QueueInputAnswer(answer);
    ++answers;
    what += answer ? " answer \"" + *answer + "\"" : std::string(" cancel");
  }
  HeadlessDialogs()->ClearEvents();
  Popups().ClickItem(*item);
  if (answers > 0) {
    int asked = 0;
    for (const DialogEvent& e : HeadlessDialogs()->Events()) asked += e.What == DialogEvent::Kind::Input;
    if (asked != answers)
      Violation("Change Title asked " + std::to_string(asked) + " times for " + std::to_string(answers) + " answers");
  }
  return what;
}

std::string SoakSession::PickTab() {
  auto bars = Collectors();
  if (bars.empty()) return "tab: no collector";
  TTrovebar* bar = bars[Below(static_cast<int>(bars.size()))];
  TTabSet& tabs = bar->TabSet();
  if (tabs.Tabs().Count() == 0) return "tab: " + bar->Name() + " has no tabs";
  int index = Below(tabs.Tabs().Count());
  std::string text = tabs.Tabs()[index];
  TRect r = tabs.TabRect(index);
  int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  WindowSystem::Current().SetCursorPos(tabs.ClientToScreen({x, y}));
  SendMouseMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  SendMouseMessage(tabs, WM_LBUTTONUP, 0, x, y);
  return "pick tab " + text + " on " + bar->Name();
}

std::string SoakSession::PassTime() {
  // At least one poll interval, so that every collector has refreshed when the step ends.
  std::uint32_t ms = 210 + static_cast<std::uint32_t>(Below(Chance(20) ? 5000 : 800));
  FSession->Wait(ms);
  return "wait " + std::to_string(ms) + " ms";
}

SoakSession::Records SoakSession::RecordsOf(TComponent& root) const {
  Records records;
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto* bar = dynamic_cast<TTrovebar*>(root.Components(i))) {
      // The form file lists controls in their z-order, which tab picks change, so collectors are
      // told apart by name.
      auto& list = records[bar->Name()];
      for (const auto& r : bar->NVCs())
        if (r) list.push_back({r->Name, r->Title, r->ClassName.Text()});
    }
  return records;
}

std::string SoakSession::Describe(const Records& records) {
  std::ostringstream s;
  for (const auto& [name, bar] : records) {
    s << name << "[";
    for (const RecordKey& r : bar) s << " " << r.Name << "/" << r.Title << "/" << r.ClassName;
    s << " ]";
  }
  return s.str();
}

std::string SoakSession::SaveAndReopen() {
  TFormFormat format = Chance(50) ? TFormFormat::Text : TFormFormat::Binary;
  std::string bytes = SaveFormBytes(*FForm, format);
  Records before = RecordsOf(*FForm);
  FSession->Close(FForm);
  FForm = nullptr;
  TComponent* root = nullptr;
  try {
    root = &OpenFormBytes(*FSession, bytes, {});
  } catch (const std::exception& e) {
    Violation(std::string("the saved form does not open again: ") + e.what());
    FForm = static_cast<TCustomForm*>(FSession->OpenForm().Root());
    return "save and reopen failed";
  }
  FForm = dynamic_cast<TCustomForm*>(root);
  if (!FForm) throw std::logic_error("the saved form opened as a data module");
  Records after = RecordsOf(*FForm);
  if (after != before)
    Violation("the reopened form's records " + Describe(after) + " differ from the saved ones " + Describe(before));
  return std::string("save as ") + (format == TFormFormat::Text ? "text" : "binary") + " and reopen";
}

std::string SoakSession::State() const {
  std::ostringstream s;
  static const char* const sides[] = {"left", "top", "none"};
  for (TTrovebar* bar : Collectors()) {
    int glyphs = 0;
    for (const auto& r : bar->NVCs()) glyphs += r && r->Button && r->Button->Glyph()->Handle() != 0;
    TRect r = bar->BoundsRect();
    s << bar->Name() << "(" << sides[static_cast<int>(bar->AttachSide())] << (bar->AutoHide() ? " autohide" : "")
      << (bar->Hidden() ? " retracted" : " shown") << " " << r.Left << "," << r.Top << " " << r.Right - r.Left << "x"
      << r.Bottom - r.Top << ", " << bar->NVCs().Count() << " records, " << glyphs << " glyphs) ";
  }
  s << "bitmaps " << LiveGdiObjectCount() - FBaseGdiObjects;
  return s.str();
}

void SoakSession::Check(bool refreshed) {
  std::vector<TComponent*> owned = Components();
  auto isOwned = [&](const TComponent* c) { return std::find(owned.begin(), owned.end(), c) != owned.end(); };
  std::map<std::string, std::string> holders;  // upper-cased name -> collector
  std::set<const TSpeedButton*> buttons;
  std::set<HBITMAP> bitmaps;
  int glyphs = 0;
  for (TTrovebar* bar : Collectors()) {
    const std::string& b = bar->Name();
    std::set<const TControl*> own;
    for (const auto& r : bar->NVCs()) {
      if (!r) {
        Violation(b + " has an empty entry in its list");
        continue;
      }
      auto [held, fresh] = holders.emplace(Upper(r->Name), b);
      if (!fresh) Violation("\"" + r->Name + "\" is held by " + held->second + " and by " + b);
      if (r->Component && !isOwned(r->Component))
        Violation(b + "'s record " + r->Name + " keeps a component that is gone");
      if (refreshed && !r->Component) Violation(b + "'s record " + r->Name + " has no component after a refresh");
      if (refreshed && r->Component && isOwned(r->Component) && r->Component->Name() != r->Name)
        Violation(b + "'s record " + r->Name + " still has that name after a refresh, its component is " +
                  r->Component->Name());
      if (!r->Button) {
        Violation(b + "'s record " + r->Name + " has no button");
        continue;
      }
      if (!buttons.insert(r->Button.get()).second) Violation(b + "'s record " + r->Name + " shares its button");
      if (r->Button->Parent() != bar) Violation(b + "'s record " + r->Name + " has its button on another parent");
      own.insert(r->Button.get());
      if (HBITMAP h = r->Button->Glyph()->Handle()) {
        ++glyphs;
        if (!bitmaps.insert(h).second) Violation(b + "'s record " + r->Name + " shares its glyph's bitmap");
        if (!GetBitmapImage(h)) Violation(b + "'s record " + r->Name + " shows a deleted bitmap");
      }
    }
    for (int i = 0; i < bar->ControlCount(); ++i)
      if (auto* button = dynamic_cast<TSpeedButton*>(bar->Controls(i)); button && !own.count(button))
        Violation(b + " shows a button \"" + button->Caption() + "\" that no record holds");
    if (bar->Hidden() && !bar->AutoHide()) Violation(b + " is retracted with AutoHide off");
  }
  int live = LiveGdiObjectCount() - FBaseGdiObjects;
  if (live != glyphs)
    Violation(std::to_string(live) + " bitmaps live beside the session's for " + std::to_string(glyphs) +
              " glyphs that hold one");
  for (const DialogEvent& e : HeadlessDialogs()->Events())
    if (e.What == DialogEvent::Kind::Exception) Violation("error box: " + e.ExceptionClass + ": " + e.Text);
  HeadlessDialogs()->ClearEvents();
}

std::string RunSoak(std::uint32_t seed, int steps) {
  SoakSession session(seed);
  auto report = [&](int step) {
    std::ostringstream s;
    s << "soak seed " << seed << " failed at step " << step << " (replay: TROVIX_SOAK_SEED=" << seed
      << " TROVIX_SOAK_STEPS=" << step << ")\n";
    for (const std::string& v : session.Violations()) s << "  broken: " << v << "\n";
    s << "  last steps:\n";
    for (const std::string& r : session.RecentSteps()) s << "    " << r << "\n";
    return s.str();
  };
  if (!session.Violations().empty()) return report(0);
  // TROVIX_SOAK_TRACE=1 prints every step as it runs, for reading a replay.
  const char* trace = std::getenv("TROVIX_SOAK_TRACE");
  bool tracing = trace && *trace && std::string(trace) != "0";
  for (int step = 1; step <= steps; ++step) {
    std::string what = session.Step();
    if (tracing) std::fprintf(stderr, "%d: %s\n     %s\n", step, what.c_str(), session.State().c_str());
    if (!session.Violations().empty()) return report(step);
  }
  return {};
}
