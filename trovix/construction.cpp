// The collector's class information, construction, destruction with the hand-over of its records,
// and the routing of its window messages.
#include <exception>
#include <iterator>
#include <string>

#include "host/form_designer.h"
#include "platform/classes/exceptions.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/system/window_system.h"
#include "trovix/form_shared.h"
#include "trovix/trovebar.h"

namespace {

// "2.1" and, in parentheses, the design environment that hosts the package and its major version.
constexpr const char* VersionText = "2.1 (Trovix designer 1)";

// Lines are joined by a lone carriage return, as the message box of the platform expects.
template <std::size_t N>
std::string JoinLines(const std::string (&lines)[N]) {
  std::string text = lines[0];
  for (std::size_t i = 1; i < N; ++i) text += '\r' + lines[i];
  return text;
}

std::string DataModuleRefusalText(const std::string& className) {
  const std::string lines[] = {
      "Trovix can be used in your TDataModule after you have changed the Class of the DataModule unit:",
      "",
      "FROM THIS:",
      "   " + className + " = class(TDataModule)",
      "TO THIS:",
      "   " + className + " = class(TForm)",
      "",
      "Close and re-open the module then drop a Trovix. Thank you!",
  };
  return JoinLines(lines);
}

// A frame is no form: its owner would be outside the collector's limits, so a collector is not
// put on one. className is the frame's class, parentName the class it derives from.
std::string FrameRefusalText(const std::string& className, const std::string& parentName) {
  const std::string lines[] = {
      "Trovix cannot be used in your frame: it collects the components of a form, and a frame is not a form.",
      "",
      "   " + className + " = class(" + parentName + ")",
      "",
      "Drop the Trovix on a form instead. Thank you!",
  };
  return JoinLines(lines);
}

}  // namespace

const TClassInfo& TTrovebar::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TTrovebar", &TCustomControl::StaticClass(), {}, {}};
    c.Create = [](TComponent* owner) -> TComponent* { return new TTrovebar(owner); };
    c.ModelledWhole = true;
    c.OwnerRefusal = [](const TComponent& owner) -> std::string {
      if (!owner.Is<TCustomFrame>()) return {};
      const TClassInfo* parent = owner.ClassParent();
      return FrameRefusalText(owner.ClassName(), parent ? parent->Name : "TFrame");
    };

    TPropertyInfo version =
        StringProperty<TTrovebar>("VersionInfo", &TTrovebar::VersionInfo, &TTrovebar::SetVersionInfo);
    version.NeverStored = true;
    c.Properties.push_back(std::move(version));
    c.Properties.push_back(BooleanProperty<TTrovebar>("AutoHide", &TTrovebar::AutoHide, &TTrovebar::SetAutoHide, true));
    c.Properties.push_back(EnumProperty<TTrovebar, TAttachSide>(
        "AttachSide", {"asLeft", "asTop", "asNone"}, &TTrovebar::AttachSide, &TTrovebar::SetAttachSide, asTop));
    c.Properties.push_back(
        IntegerProperty<TTrovebar, int>("ButtonWidth", &TTrovebar::ButtonWidth, &TTrovebar::SetButtonWidth, 130));
    c.Properties.push_back(IntegerProperty<TTrovebar, int>("HiddenBarWidth", &TTrovebar::HiddenBarWidth,
                                                           &TTrovebar::SetHiddenBarWidth, 3));
    TPropertyInfo font = ClassProperty<TControl, TFont>("Font", &TControl::Font, &TControl::Font);
    font.IsStored = [](const TObject& o) { return static_cast<const TControl&>(o).IsFontStored(); };
    c.Properties.push_back(std::move(font));
    c.Properties.push_back(
        EnumProperty<TTrovebar, TButtonLayout>("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
                                               &TTrovebar::Layout, &TTrovebar::SetButtonLayout, blGlyphLeft));
    c.Properties.push_back(IntegerProperty<TTrovebar, int>("Margin", &TTrovebar::Margin, &TTrovebar::SetMargin, 2));
    c.Properties.push_back(
        IntegerProperty<TTrovebar, int>("ScrollTime", &TTrovebar::ScrollTime, &TTrovebar::SetScrollTime, 400));
    c.Properties.push_back(
        BooleanProperty<TTrovebar>("ShowTitles", &TTrovebar::ShowTitles, &TTrovebar::SetShowTitles, true));
    c.Properties.push_back(
        BooleanProperty<TTrovebar>("ShowPicture", &TTrovebar::ShowPicture, &TTrovebar::SetShowPicture, true));
    c.Properties.push_back(IntegerProperty<TTrovebar, int>("Spacing", &TTrovebar::Spacing, &TTrovebar::SetSpacing, 2));
    // Construction gives 28; the stored default of 27 is kept as it always was, so a height of 28
    // is written and one of 27 comes back as 28.
    c.Properties.push_back(
        IntegerProperty<TTrovebar, int>("ButtonHeight", &TTrovebar::ButtonHeight, &TTrovebar::SetButtonHeight, 27));
    return c;
  }();
  return info;
}

TComponent* TTrovebar::RefuseDataModule(TComponent* owner) {
  // Runs on the way into the base constructor, so that a refused collector never joins the data
  // module: nothing is inserted, nobody is notified, and no destruction step runs.
  if (owner && owner->Is<TDataModule>()) {
    ShowMessage(DataModuleRefusalText(owner->ClassName()));
    Abort();
  }
  return owner;
}

TTrovebar::TTrovebar(TComponent* owner) : TCustomControl(RefuseDataModule(owner)) {
  FVersionInfo = VersionText;
  FScrollTime = 400;
  ControlStyle().Include(csDesignInteractive);
  ControlStyle().Include(csOpaque);
  FForm = owner;
  CollectorMade();
  SetParent(dynamic_cast<TWinControl*>(owner));
  SetBounds(0, 0, 0, 0);

  FTabSet = std::make_unique<TTabSet>(nullptr);
  FTabSet->SetParent(this);
  FTabSet->SetDitherBackground(false);
  FTabSet->SetHeight(17);
  FTabSet->SetAlign(alBottom);
  FTabSet->OnMouseMove() = [this](TObject* sender, TShiftState shift, int x, int y) {
    TabMouseMove(sender, shift, x, y);
  };
  FTabSet->OnChange = [this](TObject* sender, int newTab, bool& allowChange) {
    TabChange(sender, newTab, allowChange);
  };

  FMargin = 2;
  FSpacing = 2;
  FNVCs.Clear();
  FForeignNames.Clear();

  FAutoHide = true;
  FHidden = true;
  FAttachSide = asTop;
  // Every collector on the same side has its say; the last one decides AutoHide, while any one
  // that does not hide keeps this one shown.
  if (FForm) HearOthersOnAutoHide();
  FHiddenBarWidth = 3;
  FShowTitles = true;
  FShowPicture = true;
  FButtonHeight = GetButtonHeight();
  FButtonWidth = 130;
  FDesigning = InState(csDesigning);
  FDesigner = FormDesignerOf(owner);
  // While the collector is being read, a component inserted into its form asks for no pass (its
  // state is more than designing), and its popup menu and items do nothing with the notice.
  IgnoreInsertionsWhileLoading();
  if (!FDesigning) SetVisible(false);
  // From here on every change of the records counts for all the form's collectors.
  FNVCs.SetTally(&SharedState().RecordLists);
}

TPopupMenu& TTrovebar::PopupMenu() {
  if (FPopupMenu) return *FPopupMenu;
  // Made when first wanted: most collectors of a large form never show it. Its six items are the
  // collector's components as if it had made them when it was made, when a collector has no name
  // yet and the insertions ask for no pass; they ask for none now either.
  FMakingMenu = true;
  FPopupMenu = new TPopupMenu(this);
  for (int i = 0; i <= 5; ++i) {
    auto* item = new TMenuItem(this);
    item->SetCaption("");
    item->SetTag(-1 - i);
    item->OnClick = [this](TObject* sender) { PopupVerbMenuClick(sender); };
    FPopupMenu->Items()->Add(item);
  }
  FMakingMenu = false;
  return *FPopupMenu;
}

void TTrovebar::HearOthersOnAutoHide() {
  Shared& shared = SharedState();
  const std::vector<TTrovebar*>& bars = FormCollectors();
  std::optional<Shared::Sayings>& said = shared.Said;
  if (!said || said->Form != FForm || said->FormRemovals != FForm->OwnedRemovals() ||
      said->Collectors != shared.CollectorsGone || said->Sides != shared.Sides || said->AutoHides != shared.AutoHides ||
      said->Heard > bars.size())
    said.emplace(
        Shared::Sayings{FForm, FForm->OwnedRemovals(), shared.CollectorsGone, shared.Sides, shared.AutoHides, 0, {}});
  // This collector is the last of the form's, still being made: it has no say of its own yet, and
  // the next one made folds it in.
  for (; said->Heard < bars.size() && bars[said->Heard] != this; ++said->Heard) {
    const TTrovebar& bar = *bars[said->Heard];
    Shared::Sayings::Side& side = said->On[static_cast<int>(bar.FAttachSide)];
    side.Any = true;
    side.LastAutoHide = bar.FAutoHide;
    side.AnyShown = side.AnyShown || !bar.FAutoHide;
  }
  const Shared::Sayings::Side& side = said->On[static_cast<int>(FAttachSide)];
  if (side.Any) FAutoHide = side.LastAutoHide;
  if (side.AnyShown) FHidden = false;
}

TTrovebar::~TTrovebar() {
  CollectorGone();
  // Destroyed with its form (everything marked destroying first): no hand-over, icons left alone.
  // A destructor lets nothing out: what the hand-over throws goes to the platform's handler.
  if (!InState(csDestroying)) try {
      TTrovebar* receiver = nullptr;
      if (FForm) {
        for (int i = 0; i < FForm->ComponentCount(); ++i) {
          auto* other = dynamic_cast<TTrovebar*>(FForm->Components(i));
          if (other && other != this) {
            receiver = other;
            break;
          }
        }
      }
      if (receiver) {
        bool moved = false;
        for (int i = FNVCs.Count() - 1; i >= 0; --i) {
          if (!FNVCs[i]) {
            FNVCs.Delete(i);
            continue;
          }
          const std::string name = FNVCs[i]->Name;
          const std::string title = FNVCs[i]->Title;
          const std::string className = FNVCs[i]->ClassName.Text();
          FreeNVC(FNVCs[i]);
          FNVCs.Delete(i);
          int foreign = receiver->FForeignNames.IndexOf(name);
          if (foreign >= 0) receiver->FForeignNames.Delete(foreign);
          receiver->AddComponent(name, title, className);
          moved = true;
        }
        if (moved)
          ShowMessage("Collected components of \"" + Name() + "\" has been moved to \"" + receiver->Name() +
                      "\", due to Delete action");
      }
      // Alone on the form: the designer icons of what it collected come back.
      if (!receiver) ShowComponents(true);
    } catch (...) {
      WindowSystem::Current().HandleException(std::current_exception());
    }

  // From here on the collector is going: marking it so keeps the removals of its own popup menu
  // and items from requesting a pass it could never run.
  Destroying();
  FTabSet.reset();
  FForeignNames.Clear();
  delete FPopupMenu;
  FPopupMenu = nullptr;
  FEditor.reset();
  FreeNVCs();
  FNVCs.Clear();
  // The window goes while this is still a collector, so that WMDestroy stops its timers.
  DestroyHandle();
  // From here on it is no collector any more.
  CollectorGone();
}

void TTrovebar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER: WMTimer(message); break;
    case WM_CREATE: WMCreate(message); break;
    case WM_DESTROY: WMDestroy(message); break;
    case CM_COLLECT: CMCollect(message); break;
    case CM_AUTOHIDE: CMAutoHide(message); break;
    default: TCustomControl::Dispatch(message); break;
  }
}
