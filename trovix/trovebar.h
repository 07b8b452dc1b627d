#pragma once
// TTrovebar, the collector: gathers the non-visual components of its form into a docked,
// auto-hiding bar of buttons while the form is open in the designer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/component_editor.h"
#include "platform/classes/lists.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/tabs.h"
#include "trovix/nvc.h"
#include "trovix/shared_name_list.h"

enum class TAttachSide : std::uint8_t { asLeft = 0, asTop = 1, asNone = 2 };
using enum TAttachSide;

// Posted by a collector to its own window; LParam is the collector.
constexpr UINT CM_COLLECT = 46966;  // 0xB776
// Sent to every collector of a form; WParam 0 or 1, LParam the sender.
constexpr UINT CM_AUTOHIDE = 46967;  // 0xB777

class TTrovebar : public TCustomControl {
  TROVIX_CLASS_INFO
 public:
  explicit TTrovebar(TComponent* owner);
  ~TTrovebar() override;

  // Published properties.
  const std::string& VersionInfo() const { return FVersionInfo; }
  void SetVersionInfo(const std::string& value) { FVersionDummy = value; }
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool value);
  TAttachSide AttachSide() const { return FAttachSide; }
  void SetAttachSide(TAttachSide value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int value);
  int HiddenBarWidth() const { return FHiddenBarWidth; }
  void SetHiddenBarWidth(int value) { FHiddenBarWidth = value; }
  TButtonLayout Layout() const { return FLayout; }
  void SetButtonLayout(TButtonLayout value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  int ScrollTime() const { return FScrollTime; }
  void SetScrollTime(int value) { FScrollTime = value; }
  bool ShowTitles() const { return FShowTitles; }
  void SetShowTitles(bool value);
  bool ShowPicture() const { return FShowPicture; }
  void SetShowPicture(bool value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  int ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int value);

  // Read access for the designer tool, the renderer and tests.
  const TList<std::unique_ptr<TNVC>>& NVCs() const { return FNVCs; }
  bool Hidden() const { return FHidden; }
  bool Designing() const { return FDesigning; }
  const TSharedNameList& ForeignNames() const { return FForeignNames; }
  TTabSet& TabSet() { return *FTabSet; }
  // The popup menu of the record buttons, with its six fixed items.
  TPopupMenu& PopupMenu();
  TComponentEditor* Editor() const { return FEditor.get(); }
  const std::string& VersionDummy() const { return FVersionDummy; }
  std::uint32_t TimerHandle() const { return FTimerHandle; }

  // Collection (the pass, the rule of what may be collected, records).
  void Notification(TComponent* component, TOperation operation) override;
  void Collect();
  bool CanWeCollect(TComponent* component) const;
  void AddComponent(const std::string& name, const std::string& title, const std::string& className);
  // Destroys the record's button and the record; the slot is left nil for the caller to remove.
  void FreeNVC(std::unique_ptr<TNVC>& record);
  void FreeNVCs();

  // The stored list.
  void DefineProperties(TFiler& filer) override;
  void Loaded() override;

  // Refresh and layout.
  void ComponentRefUpd();
  int GetButtonHeight() const;
  HBITMAP GetPaletteBitmap(TComponent* component) const;

  // Geometry.
  int GetBarWidth() const;
  int GetBarHeight() const;

  // Auto-hide and the slide.
  void HideBar();
  void ShowBar();
  void ScrollBar(int distance);

  // Designer icons.
  void ShowComponents(bool show);

  // Tabs.
  void UpdateTabList();

  // Events of the bar's own controls.
  void BtnClick(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void BtnDblClick(TObject* sender);
  void InsertGroupList(TMenuItem* item);
  void PopupVerbMenuClick(TObject* sender);
  void TabChange(TObject* sender, int newTab, bool& allowChange);
  void TabMouseMove(TObject* sender, TShiftState shift, int x, int y);

  void MouseMove(TShiftState shift, int x, int y) override;

 protected:
  void Dispatch(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

 private:
  // Lets the tests set up a collector's fields directly, as construction and the form reader do.
  friend struct TTrovebarTestAccess;
  void CMCollect(TMessage& message);
  void CMAutoHide(TMessage& message);
  void WMCreate(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMTimer(TMessage& message);
  void ReadData(TReader& reader);
  void WriteData(TWriter& writer);
  // AddComponent as a collection pass calls it: the same steps, answered by the pass's index of
  // the records of the other collectors and of this one, and of the foreign names.
  struct PassIndex;
  void AddComponent(const std::string& name, const std::string& title, const std::string& className, PassIndex& index);
  // Fills the index from the records of this collector (own) or of the other collectors.
  void BuildPassIndex(PassIndex& index, bool own);
  // The index of this collector's records that reading its stored list left, while they stayed
  // as read; else nil.
  std::shared_ptr<PassIndex> TakeReadIndex();
  // Whether no other collector of the form holds records.
  bool AloneHolding();
  // AddComponent for every (name, title, class name) that next gives until it says there are no
  // more, with one index for them all: what the others hold does not change meanwhile.
  using NextTriple = std::function<bool(std::string& name, std::string& title, std::string& className)>;
  void AddComponents(const NextTriple& next);
  // The steps of AddComponent for every component of the form in its order, as the census of
  // what the records hold answers them; the places of the components without a name go to
  // `unnamed`.
  void AddEveryComponent(PassIndex& index, std::vector<int>& unnamed);
  // What the records of the form's collectors hold (trovix/form_shared.h): taken anew when what
  // it depends on changed.
  struct Census;
  const Census& FormCensus();
  // Makes the record and its button and appends it (AddComponent's last steps).
  TNVC& AppendRecord(const std::string& name, const std::string& title, const std::string& className,
                     TComponent* named);
  // Forgets every reference to a component that is being destroyed.
  void ComponentGone(TComponent* component);
  // Whether a record may refer to this component: a component the collection rule accepts, and
  // never the collector itself. A resolved record that fails it is dropped (a stored list can name
  // anything).
  bool MayHold(TComponent* component) const;
  // Shows the data-module message and aborts when the owner is a data module; else returns it.
  static TComponent* RefuseDataModule(TComponent* owner);

  TList<std::unique_ptr<TNVC>> FNVCs;
  // The handlers of the records' buttons, made for the first one and shared by them all.
  TControlEvent<TMouseEvent> FButtonMouseDown;
  TControlEvent<TNotifyEvent> FButtonDblClick;
  bool FAutoHide = true;
  TAttachSide FAttachSide = asTop;
  bool FHidden = true;
  std::uint32_t FTimerHandle = 0;
  int FHiddenBarWidth = 3;
  bool FShowTitles = true;
  bool FShowPicture = true;
  TButtonLayout FLayout = blGlyphLeft;
  std::unique_ptr<TComponentEditor> FEditor;
  // Owned by this collector as its platform owner, made by PopupMenu(); destroyed here.
  TPopupMenu* FPopupMenu = nullptr;
  bool FMakingMenu = false;
  int FButtonWidth = 130;
  int FButtonHeight = 28;
  TSharedNameList FForeignNames;
  std::unique_ptr<TTabSet> FTabSet;
  bool FDesigning = false;
  TComponent* FForm = nullptr;
  TFormDesigner* FDesigner = nullptr;
  std::string FVersionDummy;
  std::string FVersionInfo;
  int FMargin = 2;
  int FSpacing = 2;
  int FScrollTime = 400;
  // Lives exactly as long as the collector, so that a handler that pumps messages can tell
  // whether the collector survived them.
  std::shared_ptr<int> FAliveToken = std::make_shared<int>(0);

  // What the last pass, refresh, icon walk and strip rebuild found. While nothing that they read
  // has changed since, the next one looks only at what came since (new components, new records,
  // new icon windows) and ends as doing it all would. Each is empty when it must do it all.
  struct Passed {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0;
    int Components = 0;        // the form's component count
    std::vector<int> Unnamed;  // the places of the components that had no name
    std::uint64_t Records = 0;
    int RecordCount = 0;
    std::uint64_t Foreign = 0;
    // What every collector's record lists came to (their tally).
    std::uint64_t RecordLists = 0;
  };
  struct Refreshed {
    const TComponent* Form = nullptr;
    std::uint64_t FormRemovals = 0, FormNamesGivenUp = 0;
    std::uint64_t Records = 0;
    int RecordCount = 0;
    int ButtonWidth = 0, ButtonHeight = 0, FormClientWidth = 0, FormClientHeight = 0, ClientWidth = 0, TabHeight = 0;
    TAttachSide Side = asTop;
    bool ShowTitles = false, ShowPicture = false;
    std::int64_t Top = 2, Left = 2;  // where the next button goes
    std::vector<int> EmptyGlyphs;    // the records whose glyph stayed empty, in list order
  };
  struct IconsWalked {
    HWND Surface = 0;
    std::uint64_t Placed = 0, Came = 0;  // the icon class's stamps after the walk
    int FormWidth = 0;
    HWND Last = 0;  // the frontmost icon window placed
    int X = 0, Y = 0;
  };
  // What the last hiding of this collector's components left: the records it reached, those whose
  // component was not found yet, and the count of DesignInfo changes after it. While no record
  // changed and no component's DesignInfo did since, the records reached then are hidden still.
  struct HiddenRecords {
    std::uint64_t Records = 0;
    int RecordCount = 0;
    std::uint64_t DesignInfos = 0;
    std::vector<int> Unresolved;
  };
  std::optional<Passed> FPassed;
  std::unique_ptr<HiddenRecords> FHiddenRecords;  // none while it must look at every record
  std::shared_ptr<PassIndex> FOwnIndex;
  std::optional<Refreshed> FRefreshed;
  // What the collectors of a form share (trovix/form_shared.h), made with the unit's state so
  // that it lasts as long.
  struct Shared;
  friend void TrovixUnitInitialization();
  static Shared& SharedState();
  // The heights of the bottom-aligned controls the form owns, added up (trovix/geometry.cpp).
  static std::int64_t BottomAlignedHeight(const TComponent& form);
  // The collectors of the form in its order, found anew only when the form's components changed
  // otherwise than by new ones.
  const std::vector<TTrovebar*>& FormCollectors() const;
  // Tells the lists of collectors that this one was made, or is going.
  void CollectorMade();
  static void CollectorGone();
  // Tells the groups of collectors that one changed sides, and what new collectors take from the
  // others that one changed sides or AutoHide.
  static void SideChanged();
  // The same for this collector's side, which what new collectors take from the others need not
  // hear while this one has no say yet.
  void OwnSideChanged();
  static void AutoHideChanged();
  // Takes AutoHide and the first state from the collectors made before this one on its side (this
  // one is the form's last).
  void HearOthersOnAutoHide();
};

// The collector unit's own state (the class names that are never collected, and the class's
// registration by name), kept in the platform context. A program that links the unit holds it for
// the life of every context; the package holds it while it is loaded; it is made by the first
// holder and released by the last.
void TrovixUnitInitialization();
void TrovixUnitFinalization();
// Whether the unit's state exists right now.
bool TrovixUnitInitialized();
