#pragma once
// Controls: TControl (bounds, parent, alignment, font, mouse), TWinControl (a window of its own,
// child controls, message dispatch), TCustomControl (a windowed control with a canvas) and
// TGraphicControl (drawn on its parent, no window).
//
// Parent and owner are separate links: a parent lists its child controls in z-order (back to front)
// and does not destroy them; when it goes, its children are left without a parent.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/classes/component.h"
#include "platform/controls/graphics.h"
#include "platform/system/window_system.h"

class TWinControl;
class TCustomForm;
class TSpeedButton;

// alCustom is kept and laid out by nobody.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using enum TAlign;

// The sides of its parent a control keeps its distance to when the parent is resized: both sides
// of an axis stretch it, neither keeps its centre where it stood in proportion.
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, std::uint8_t>;
using enum TAnchorKind;

enum class TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents
};
using TControlStyle = TSet<TControlStyleItem, std::uint16_t>;
using enum TControlStyleItem;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem, std::uint8_t>;
using enum TShiftStateItem;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

// A control's event: it takes the room of a pointer until a handler is set, since most controls
// never get one. Set, tested and called as the function it holds. A copy shares its handler, so
// that many controls given one handler hold it once; a handler runs to its end even when it sets
// its own event anew.
// The count of holders keeps a shared handler alive; g++ 12 cannot follow the count across
// inlined copies at -O3 and takes the copy of a handler still held for a use after its delete.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <class Function>
class TControlEvent {
 public:
  TControlEvent() = default;
  TControlEvent(const TControlEvent& other) noexcept : FHandler(other.FHandler) {
    if (FHandler) ++FHandler->Holders;
  }
  TControlEvent& operator=(const TControlEvent& other) noexcept {
    if (other.FHandler) ++other.FHandler->Holders;
    Release();
    FHandler = other.FHandler;
    return *this;
  }
  ~TControlEvent() { Release(); }
  TControlEvent& operator=(std::nullptr_t) {
    Release();
    return *this;
  }
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, TControlEvent>) TControlEvent& operator=(F&& handler) {
    Function function(std::forward<F>(handler));
    Handler* made = function ? new Handler{std::move(function), 1} : nullptr;
    Release();
    FHandler = made;
    return *this;
  }
  explicit operator bool() const { return FHandler != nullptr; }
  template <class... Args>
  void operator()(Args&&... args) const {
    TControlEvent running(*this);
    running.FHandler->Call(std::forward<Args>(args)...);
  }

 private:
  // Controls live in one thread, so the count of holders is a plain one.
  struct Handler {
    Function Call;
    std::size_t Holders;
  };
  void Release() noexcept {
    Handler* released = std::exchange(FHandler, nullptr);
    if (released && --released->Holders == 0) delete released;
  }
  Handler* FHandler = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// A control's events. Most controls never get a handler for any, so a control makes them when one
// is first set or asked for.
struct TControlEvents {
  TControlEvent<TMouseEvent> OnMouseDown;
  TControlEvent<TMouseEvent> OnMouseUp;
  TControlEvent<TMouseMoveEvent> OnMouseMove;
  TControlEvent<TNotifyEvent> OnClick;
  TControlEvent<TNotifyEvent> OnDblClick;
};

// What the child controls of one parent with one GroupIndex share (speed buttons): the one that is
// down, whether all of them may be up, and how many belong to it.
struct TControlGroup {
  TSpeedButton* Down = nullptr;
  bool AllowAllUp = false;
  int Members = 0;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  std::string WinClassName;
};

class TControl;

// The space an aligned control keeps from its neighbours and its parent's edges while it aligns
// with its margins (AlignWithMargins); 3 pixels a side unless set.
class TMargins : public TPersistent {
  TROVIX_CLASS_INFO
 public:
  explicit TMargins(TControl& control) : FControl(&control) {}
  // The margins of every control that has none of its own: 3 pixels a side, never changed.
  static const TMargins& Defaults();
  TMargins(const TMargins&) = delete;
  TMargins& operator=(const TMargins&) = delete;
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Right() const { return FRight; }
  int Bottom() const { return FBottom; }
  void SetLeft(int v) { Set(FLeft, v); }
  void SetTop(int v) { Set(FTop, v); }
  void SetRight(int v) { Set(FRight, v); }
  void SetBottom(int v) { Set(FBottom, v); }

 private:
  TMargins() = default;
  void Set(int& side, int v);
  TControl* FControl = nullptr;  // nullptr for the defaults
  int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

class TControl : public TComponent {
  TROVIX_CLASS_INFO
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TControl* ToControl() override { return this; }
  const TControl* ToControl() const override { return this; }
  // This control as a windowed one, nullptr when it is none (one call, not a cast).
  virtual TWinControl* ToWinControl() { return nullptr; }
  virtual const TWinControl* ToWinControl() const { return nullptr; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Right; }
  int ClientHeight() const { return ClientRect().Bottom; }
  virtual void SetClientSize(int width, int height);
  void SetClientWidth(int w) { SetClientSize(w, ClientHeight()); }
  void SetClientHeight(int h) { SetClientSize(ClientWidth(), h); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  // Counts, over the program, the controls that took or left the bottom side and the changes of
  // height of the bottom-aligned ones: while it stays the same, every bottom-aligned control is
  // still that, as high as it was.
  static std::uint64_t BottomSideChanges();
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors);
  bool AlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool value);
  // The control's own margins, made when first asked for to be changed: most controls keep the
  // defaults all their life. Read through a const control, they are the defaults until then.
  TMargins* Margins();
  const TMargins& Margins() const { return FMargins ? *FMargins : TMargins::Defaults(); }
  // What the align pass keeps free around the control, a side each: its margins while it aligns
  // with them, else nothing.
  TRect AlignSpacing() const;
  // The control's parent lays out its aligned children again, when this one is aligned.
  void RealignInParent();
  // Whether the parent gives the control its bounds whatever they are: a page control's sheet.
  bool SizedByParent() const;
  bool Visible() const { return FVisible; }
  // Whether the control shows, for the mouse as for the picture: while Visible, and in the
  // designer while hidden too unless its style hides it there (csNoDesignVisible).
  bool Shows() const;
  virtual void SetVisible(bool visible);
  TFont* Font() { return &FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(TFont* font);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  bool IsFontStored() const { return !FParentFont; }
  TControlStyle& ControlStyle() { return FControlStyle; }
  const TControlStyle& ControlStyle() const { return FControlStyle; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  void BringToFront();
  void SendToBack();
  virtual void Invalidate();
  void Repaint() { Invalidate(); }
  // The form this control stands on, through its parents.
  TCustomForm* ParentForm() const;

  // Sends a message to the control at once and returns its result.
  LRESULT Perform(UINT msg, WPARAM wparam, LPARAM lparam);
  virtual void WindowProc(TMessage& message);
  // Routes a message to its handler; unhandled messages go to DefaultHandler.
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message) {}

  // A control nests in its parent when streamed; its Left and Top are published, not defined.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void DefineProperties(TFiler& filer) override {}

  // Painting, in the control's own client coordinates, on the given canvas.
  virtual void PaintTo(TCanvas& canvas) {}

  // The events, set, tested and called as the functions they hold.
  TControlEvent<TMouseEvent>& OnMouseDown() { return Events().OnMouseDown; }
  TControlEvent<TMouseEvent>& OnMouseUp() { return Events().OnMouseUp; }
  TControlEvent<TMouseMoveEvent>& OnMouseMove() { return Events().OnMouseMove; }
  TControlEvent<TNotifyEvent>& OnClick() { return Events().OnClick; }
  TControlEvent<TNotifyEvent>& OnDblClick() { return Events().OnDblClick; }

 protected:
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  virtual void ParentFontChanged();
  // The children that take their parent's font take this one's again, and theirs in turn.
  void ChildrenFollowFont();
  virtual void FontChanged() { Invalidate(); }
  virtual void BoundsChanged() {}
  friend class TWinControl;

 private:
  // What the control's own font calls when it changes.
  static void OwnFontChanged(void* control);
  // Takes the control's bounds and its parent's client size as the ones its anchors keep to.
  void UpdateAnchorRules();
  // Places the control by its anchors in a parent client area of that size.
  void AnchorTo(int parentWidth, int parentHeight);

  TControlEvents& Events() {
    if (!FEvents) FEvents = std::make_unique<TControlEvents>();
    return *FEvents;
  }

  std::unique_ptr<TControlEvents> FEvents;  // nullptr until an event is set or asked for
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  bool FAlignWithMargins = false;
  bool FAnchoring = false;   // set while AnchorTo moves the control
  bool FClickArmed = false;  // a left press on the control waits for its release to click
  bool FVisible = true;
  bool FParentFont = true;
  std::unique_ptr<TMargins> FMargins;  // nullptr while they are the defaults
  // Where the control stood, its size, and the size of its parent's client area when it was last
  // placed by something other than its anchors. Only anchors other than the left and top sides
  // use them, and setting anchors takes them anew, so they are kept only while the anchors are
  // others.
  struct AnchorRules {
    TPoint Origin, Size, ParentSize;
  };
  std::unique_ptr<AnchorRules> FAnchorRules;
  TFont FFont;
  std::string FCaption;
};

class TWinControl : public TControl, public WindowTarget {
  TROVIX_CLASS_INFO
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  TWinControl* ToWinControl() override { return this; }
  const TWinControl* ToWinControl() const override { return this; }

  // The control's window, made first if it has none (and its parent's before it).
  HWND Handle();
  void SetParent(TWinControl* parent) override;
  bool HandleAllocated() const { return FHandle != 0; }
  void HandleNeeded() { Handle(); }
  // Destroys the window and its children's windows. A class that handles WM_DESTROY calls this
  // in its own destructor, so that its handler still runs.
  void DestroyHandle();
  int ControlCount() const { return FChildren ? static_cast<int>(FChildren->Controls.size()) : 0; }
  TControl* Controls(int index) const { return ControlList().at(static_cast<std::size_t>(index)); }
  const std::vector<TControl*>& ControlList() const;  // back to front
  int ZOrderOf(const TControl* control) const;
  // Puts a child control at that place of the z-order, counted from the back (the last place when
  // order is past it).
  void SetChildOrder(TComponent* child, int order) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  // Lays the aligned children out in the client area as the IDE does: the top-aligned ones from
  // the top down, then the bottom-aligned from the bottom up, the left-aligned, the right-aligned,
  // and last the client-aligned in what is left. Within one side they go by where they stand (the
  // topmost top-aligned first, the lowest bottom-aligned first ...), in child order where equal.
  // The children that are not aligned then follow their anchors in the whole client area.
  // Nothing is laid out while the control is being read: its children are aligned once the
  // whole stream is, with the bounds and sides their file gave them all. Nor is anything laid out
  // in a client area without width and height.
  void AlignControls();
  void ReadingEnded() override { AlignControls(); }
  // The group of this control's children with that index: JoinGroup makes it for its first member,
  // LeaveGroup forgets it after its last; Group is nullptr for a group without members.
  TControlGroup& JoinGroup(int index);
  void LeaveGroup(int index);
  TControlGroup* Group(int index);

  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) override;
  // The user's mouse: a message at a point over one of the graphic children goes to the frontmost
  // one there, in its own coordinates; a press captures the mouse for the control it went to
  // (this one or the child) until the last button is released.
  LRESULT HandleMouseInput(HWND window, UINT msg, WPARAM keys, LPARAM at) override;
  // The frontmost shown child without a window of its own at a point of the client area.
  TControl* GraphicControlAt(TPoint client) const;
  // The child that holds the mouse between a press and its release, if any.
  TControl* MouseCaptureControl() const { return FChildren ? FChildren->MouseControl : nullptr; }

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  // Client insets of the window (a form's frame); zero for plain controls.
  virtual TRect WindowInsets() const { return {}; }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void CreateChildHandles();
  friend class TControl;

 private:
  // Takes the bounds of the window after someone moved it with SetWindowPos.
  void WindowMoved();
  // Places the children whose sides the LCL's AnchorSide binds to a sibling or to this control,
  // each after the siblings it is bound to, in a client area of that size whose edges keep that
  // spacing, and whose children keep between them that of between (anchor_sides.h).
  void AnchorChildSides(const TRect& client, const TRect& edges, TPoint between);

 private:
  // The child controls and the groups they form, made with the first child: most windowed
  // controls of a form have none.
  struct Children {
    std::vector<TControl*> Controls;  // back to front
    std::map<int, TControlGroup> Groups;
    TControl* MouseControl = nullptr;  // the child that has the mouse while this has the capture
  };
  Children& ChildrenNeeded();
  std::unique_ptr<Children> FChildren;
  HWND FHandle = 0;
  bool FAligning = false;
  // Whether this control or a child has the LCL's spacing or side anchors in its file
  // (UsesSideLayout); -1 until the align pass asks, again whenever a child comes or goes.
  signed char FSideLayout = -1;
  // Set while this control makes its children's windows back to front: each new window then
  // belongs in front of those before it, which is where a new window goes anyway.
  bool FMakingChildWindows = false;
};

class TCustomControl : public TWinControl {
  TROVIX_CLASS_INFO
 public:
  explicit TCustomControl(TComponent* owner);
  TCanvas& Canvas();
  void PaintTo(TCanvas& canvas) override;

 protected:
  // Draws the control on Canvas.
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;  // made when first drawn on or measured with
};

class TGraphicControl : public TControl {
  TROVIX_CLASS_INFO
 public:
  explicit TGraphicControl(TComponent* owner);
  TCanvas& Canvas();
  void PaintTo(TCanvas& canvas) override;

 protected:
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;  // made when first drawn on or measured with
};

// The published Anchors of a control class, [akLeft,akTop] by default.
TPropertyInfo AnchorsProperty();

// Delivers a mouse message to a control as the window system does: through its window when it has
// one, else straight to the control; what a handler throws ends in Application's handler.
void SendMouseMessage(TControl& control, UINT msg, WPARAM keys, int x, int y);
