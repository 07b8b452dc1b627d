#include "platform/controls/controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/classes/component_filer.h"
#include "platform/classes/exceptions.h"
#include "platform/controls/anchor_sides.h"
#include "platform/controls/application.h"
#include "platform/controls/forms.h"
#include "platform/controls/page_area.h"
#include "platform/system/win_api.h"

namespace {
// One axis of a control's anchors: its start and extent, now that its parent's client area is
// `now` wide where it was `before` when the control stood at start with extent. Both sides keep
// their distances, so the control stretches; the far side alone moves it by as much as the parent
// grew; neither keeps its centre at the same proportion of the parent.
std::pair<int, int> AnchorAxis(bool nearSide, bool farSide, int start, int extent, int before, int now) {
  const std::int64_t grown = std::int64_t{now} - before;
  if (nearSide && farSide) return {start, SaturateInt(std::max<std::int64_t>(extent + grown, 0))};
  if (farSide) return {SaturateInt(start + grown), extent};
  if (nearSide || before <= 0) return {start, extent};
  const double centre = static_cast<double>(std::int64_t{start} + extent / 2);
  return {SaturateInt(std::llround(centre * now / before) - extent / 2), extent};
}

TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  return s;
}

std::uint64_t bottomSideChanges = 0;

}  // namespace

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TControl", &TComponent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TControl, int>("Left", &TControl::Left, &TControl::SetLeft));
    c.Properties.push_back(IntegerProperty<TControl, int>("Top", &TControl::Top, &TControl::SetTop));
    c.Properties.push_back(IntegerProperty<TControl, int>("Width", &TControl::Width, &TControl::SetWidth));
    c.Properties.push_back(IntegerProperty<TControl, int>("Height", &TControl::Height, &TControl::SetHeight));
    // A control that its parent sizes (a page control's sheet) is not placed by its own bounds:
    // they are not written, unless its file had them and they stand as they were.
    for (TPropertyInfo& p : c.Properties)
      p.IsStored = [](const TObject& o) { return !static_cast<const TControl&>(o).SizedByParent(); };
    return c;
  }();
  return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) { FFont.SetOnChange(&TControl::OwnFontChanged, this); }

void TControl::OwnFontChanged(void* control) {
  auto* self = static_cast<TControl*>(control);
  self->FParentFont = false;
  self->FontChanged();
  self->ChildrenFollowFont();
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  FParent = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  UpdateAnchorRules();
  if (FParent) {
    FParent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
  }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* parent) {
  if (TControl* control = parent ? parent->ToControl() : nullptr)
    if (TWinControl* win = control->ToWinControl()) SetParent(win);
}

void TControl::ParentFontChanged() {
  if (!FParent || !FParentFont) return;
  FFont.SetOnChange(nullptr, nullptr);
  FFont.Assign(*FParent->Font());
  FFont.SetOnChange(&TControl::OwnFontChanged, this);
  FontChanged();
  ChildrenFollowFont();
}

void TControl::ChildrenFollowFont() {
  if (TWinControl* self = ToWinControl())
    for (TControl* child : std::vector<TControl*>(self->ControlList()))
      if (child->FParentFont) child->ParentFontChanged();
}

void TControl::SetFont(TFont* font) {
  if (font) FFont.Assign(*font);
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  if (value) ParentFontChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FAlign == alBottom && height != FHeight) ++bottomSideChanges;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (!FAnchoring) UpdateAnchorRules();
  if (FParent && FAlign != alNone) FParent->AlignControls();
  BoundsChanged();
  Invalidate();
}

void TControl::UpdateAnchorRules() {
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FAnchorRules.reset();
    return;
  }
  if (!FAnchorRules) FAnchorRules = std::make_unique<AnchorRules>();
  const TRect client = FParent ? FParent->ClientRect() : TRect{};
  *FAnchorRules = {{FLeft, FTop}, {FWidth, FHeight}, {client.Width(), client.Height()}};
}

void TControl::AnchorTo(int parentWidth, int parentHeight) {
  if (!FAnchorRules) return;  // left and top: the control stays where it is
  const AnchorRules& rules = *FAnchorRules;
  auto [left, width] = AnchorAxis(FAnchors.Contains(akLeft), FAnchors.Contains(akRight), rules.Origin.X, rules.Size.X,
                                  rules.ParentSize.X, parentWidth);
  auto [top, height] = AnchorAxis(FAnchors.Contains(akTop), FAnchors.Contains(akBottom), rules.Origin.Y, rules.Size.Y,
                                  rules.ParentSize.Y, parentHeight);
  FAnchoring = true;
  struct Anchored {
    bool& Anchoring;
    ~Anchored() { Anchoring = false; }
  } anchored{FAnchoring};
  SetBounds(left, top, width, height);
}

void TControl::SetClientSize(int width, int height) {
  TRect client = ClientRect();
  SetBounds(FLeft, FTop, FWidth - client.Width() + width, FHeight - client.Height() + height);
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  if (align == alBottom || FAlign == alBottom) ++bottomSideChanges;
  FAlign = align;
  if (FParent) FParent->AlignControls();
  // A control that leaves its side keeps to its anchors from where the side left it.
  UpdateAnchorRules();
}

std::uint64_t TControl::BottomSideChanges() { return bottomSideChanges; }

const TClassInfo& TMargins::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo c{"TMargins", &TPersistent::StaticClass(), {}, {}};
    c.Properties.push_back(IntegerProperty<TMargins, int>("Left", &TMargins::Left, &TMargins::SetLeft, 3));
    c.Properties.push_back(IntegerProperty<TMargins, int>("Top", &TMargins::Top, &TMargins::SetTop, 3));
    c.Properties.push_back(IntegerProperty<TMargins, int>("Right", &TMargins::Right, &TMargins::SetRight, 3));
    c.Properties.push_back(IntegerProperty<TMargins, int>("Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3));
    return c;
  }();
  return info;
}

const TMargins& TMargins::Defaults() {
  static const TMargins defaults{};
  return defaults;
}

void TMargins::Set(int& side, int v) {
  if (side == v) return;
  side = v;
  if (FControl->AlignWithMargins()) FControl->RealignInParent();
}

TMargins* TControl::Margins() {
  if (!FMargins) FMargins = std::make_unique<TMargins>(*this);
  return FMargins.get();
}

void TControl::SetAlignWithMargins(bool value) {
  if (value == FAlignWithMargins) return;
  FAlignWithMargins = value;
  RealignInParent();
}

TRect TControl::AlignSpacing() const {
  if (!FAlignWithMargins) return {};
  const TMargins& margins = Margins();
  return {margins.Left(), margins.Top(), margins.Right(), margins.Bottom()};
}

void TControl::RealignInParent() {
  if (FParent && FAlign != alNone) FParent->AlignControls();
}

namespace {
// The size a container's children were placed against: the one its file gives as DesignSize, else
// as its client size (ClientWidth and ClientHeight), else its client area as it is now.
TPoint DesignedSize(TWinControl& parent, const TRect& client) {
  std::optional<TFormValue> v = ReadPropertyValue(parent, "DesignSize");
  if (v && v->Type == vaList && v->Items.size() == 2 && IsIntegerType(v->Items[0].Type) &&
      IsIntegerType(v->Items[1].Type) && v->Items[0].Integer > 0 && v->Items[1].Integer > 0 &&
      v->Items[0].Integer < 1 << 20 && v->Items[1].Integer < 1 << 20)
    return {static_cast<int>(v->Items[0].Integer), static_cast<int>(v->Items[1].Integer)};
  const TRect insets = ClientInsetsFromFile(parent);
  const std::optional<TFormValue> width = StreamedValue(parent, "ClientWidth");
  const std::optional<TFormValue> height = StreamedValue(parent, "ClientHeight");
  if (width && height && IsIntegerType(width->Type) && IsIntegerType(height->Type) && width->Integer > 0 &&
      height->Integer > 0 && width->Integer < 1 << 20 && height->Integer < 1 << 20)
    return {static_cast<int>(width->Integer) + insets.Left + insets.Right,
            static_cast<int>(height->Integer) + insets.Top + insets.Bottom};
  return {client.Width(), client.Height()};
}

// The room a panel's border and bevels take inside its client area: its children align and bind
// their sides within it, though they are placed from the panel's own corner.
TRect PanelFrameOf(TWinControl& panel) {
  if (!panel.ClassType().InheritsFromName("TCustomPanel")) return {};
  auto integer = [&](std::string_view name, std::int64_t otherwise) {
    std::optional<TFormValue> v = ReadPropertyValue(panel, name);
    return v && IsIntegerType(v->Type) ? std::clamp<std::int64_t>(v->Integer, 0, 100) : otherwise;
  };
  auto beveled = [&](std::string_view name) {
    std::optional<TFormValue> v = ReadPropertyValue(panel, name);
    return v && !v->Text.empty() && v->Text != "bvNone";
  };
  const std::int64_t bevel = integer("BevelWidth", 1);
  const int frame = static_cast<int>(integer("BorderWidth", 0) + (beveled("BevelOuter") ? bevel : 0) +
                                     (beveled("BevelInner") ? bevel : 0));
  return {frame, frame, frame, frame};
}
}  // namespace

bool TControl::SizedByParent() const { return FParent && IsTabSheet(*this) && IsTabControl(*FParent); }

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors == FAnchors) return;
  FAnchors = anchors;
  UpdateAnchorRules();
}

bool TControl::Shows() const {
  return FVisible || (InState(csDesigning) && !FControlStyle.Contains(csNoDesignVisible));
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  if (FParent) FParent->AlignControls();
  Invalidate();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Invalidate();
}

TPoint TControl::ClientOrigin() const {
  if (FParent) return FParent->ClientToScreen({FLeft, FTop});
  return {FLeft, FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {AddInt(o.X, p.X), AddInt(o.Y, p.Y)};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {SubInt(p.X, o.X), SubInt(p.Y, o.Y)};
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->ChildrenNeeded().Controls;
  std::erase(list, this);
  list.push_back(this);
  if (TWinControl* win = ToWinControl(); win && win->HandleAllocated())
    WindowSystem::Current().BringToFront(win->FHandle);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->ChildrenNeeded().Controls;
  std::erase(list, this);
  list.insert(list.begin(), this);
  if (TWinControl* win = ToWinControl(); win && win->HandleAllocated())
    WindowSystem::Current().SendToBack(win->FHandle);
  Invalidate();
}

void TControl::Invalidate() {}

TCustomForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WindowProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& m) {
  TShiftState shift = ShiftFromKeys(m.WParam);
  int x = MouseX(m.LParam), y = MouseY(m.LParam);
  switch (m.Msg) {
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case WM_LBUTTONDOWN:
      FClickArmed = FControlStyle.Contains(csClickEvents);
      MouseDown(mbLeft, shift + TShiftState{ssLeft}, x, y);
      break;
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift + TShiftState{ssRight}, x, y); break;
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift + TShiftState{ssMiddle}, x, y); break;
    case WM_LBUTTONDBLCLK:
      FClickArmed = FControlStyle.Contains(csClickEvents);
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      MouseDown(mbLeft, shift + TShiftState{ssLeft, ssDouble}, x, y);
      break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift + TShiftState{ssRight, ssDouble}, x, y); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift + TShiftState{ssMiddle, ssDouble}, x, y); break;
    case WM_LBUTTONUP: {
      // Only a release that ends a press on this control clicks it, and only inside it.
      bool armed = FClickArmed;
      FClickArmed = false;
      MouseUp(mbLeft, shift, x, y);
      if (armed && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
      break;
    }
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (FEvents && FEvents->OnMouseMove) FEvents->OnMouseMove(this, shift, x, y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (FEvents && FEvents->OnMouseDown) FEvents->OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FEvents && FEvents->OnMouseUp) FEvents->OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  if (FEvents && FEvents->OnClick) FEvents->OnClick(this);
}

void TControl::DblClick() {
  if (FEvents && FEvents->OnDblClick) FEvents->OnDblClick(this);
}

const TClassInfo& TWinControl::StaticClass() {
  static const TClassInfo info{"TWinControl", &TControl::StaticClass(), {}, {}};
  return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  DestroyHandle();
  // Children are not ours to destroy; they are left without a parent.
  std::vector<TControl*> children = ControlList();
  for (TControl* c : children) c->FParent = nullptr;
  FChildren.reset();
}

const std::vector<TControl*>& TWinControl::ControlList() const {
  static const std::vector<TControl*> none;
  return FChildren ? FChildren->Controls : none;
}

TWinControl::Children& TWinControl::ChildrenNeeded() {
  if (!FChildren) FChildren = std::make_unique<Children>();
  return *FChildren;
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // A window moving to another parent is made anew there.
  DestroyHandle();
  TControl::SetParent(parent);
  if (parent && parent->HandleAllocated() && Visible()) Handle();
}

HWND TWinControl::Handle() {
  if (!FHandle) {
    if (Parent()) Parent()->Handle();
    if (!FHandle) CreateWnd();
  }
  return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.WinClassName = ClassName();
  params.Caption = Caption();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS | (Shows() ? WS_VISIBLE : 0);
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  WindowSystem& ws = WindowSystem::Current();
  // Whatever a control's handler lets out goes to Application's handler, also in a window system
  // that a reset has just put in place.
  if (!ws.HasExceptionHandler()) ConnectApplication();
  HWND parent = Parent() ? Parent()->FHandle : 0;
  FHandle = ws.CreateWindowHandle(params.WinClassName, parent, Bounds(params.X, params.Y, params.Width, params.Height),
                                  this, params.Style);
  ws.SetClientInsets(FHandle, WindowInsets());
  // Keep the window's z-order in line with the place of the control among its siblings.
  if (Parent() && !Parent()->FMakingChildWindows) {
    const auto& siblings = Parent()->ControlList();
    auto self = std::find(siblings.begin(), siblings.end(), this);
    HWND behind = 0;
    for (auto it = siblings.begin(); it != self; ++it)
      if (TWinControl* w = (*it)->ToWinControl(); w && w->FHandle) behind = w->FHandle;
    if (behind) ws.PlaceInFrontOf(FHandle, behind);
    else ws.SendToBack(FHandle);
  }
  ws.Send(FHandle, WM_CREATE, 0, 0);
  CreateChildHandles();
}

void TWinControl::CreateChildHandles() {
  std::vector<TControl*> children = ControlList();
  // The children have no windows yet (their windows need this one), so making them in child
  // order gives the right z-order.
  bool wasMaking = FMakingChildWindows;
  FMakingChildWindows = true;
  try {
    for (TControl* c : children)
      if (TWinControl* w = c->ToWinControl(); w && w->Visible() && !w->FHandle && FHandle) w->Handle();
  } catch (...) {
    FMakingChildWindows = wasMaking;
    throw;
  }
  FMakingChildWindows = wasMaking;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  HWND h = FHandle;
  WindowSystem::Current().DestroyWindowHandle(h);
  FHandle = 0;
}

LRESULT TWinControl::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  if (msg == WM_DESTROY && window == FHandle) {
    // The window is gone whatever the handler does; a throwing handler must not leave the
    // control holding a dead handle.
    struct Forget {
      HWND& Handle;
      ~Forget() { Handle = 0; }
    } forget{FHandle};
    WindowProc(m);
    return m.Result;
  }
  if (msg == WM_WINDOWPOSCHANGED && window == FHandle) WindowMoved();
  if (msg == WM_CAPTURECHANGED && window == FHandle && FChildren) FChildren->MouseControl = nullptr;
  WindowProc(m);
  return m.Result;
}

TControl* TWinControl::GraphicControlAt(TPoint client) const {
  const auto& controls = ControlList();
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    TControl* c = *it;
    if (c->ToWinControl() || !c->Shows()) continue;
    if (client.X >= c->Left() && client.X < c->Left() + c->Width() && client.Y >= c->Top() &&
        client.Y < c->Top() + c->Height())
      return c;
  }
  return nullptr;
}

LRESULT TWinControl::HandleMouseInput(HWND window, UINT msg, WPARAM keys, LPARAM at) {
  if (window != FHandle || !IsMouseMessage(msg)) return HandleMessage(window, msg, keys, at);
  WindowSystem& ws = WindowSystem::Current();
  TControl* target = ws.GetCapture() == FHandle ? MouseCaptureControl() : GraphicControlAt({MouseX(at), MouseY(at)});
  if (IsMouseButtonDown(msg) && ws.GetCapture() != FHandle) {
    TControl& pressed = target ? *target : *this;
    if (pressed.ControlStyle().Contains(csCaptureMouse)) {
      ws.SetCapture(FHandle);
      if (FChildren) FChildren->MouseControl = target;  // a target is one of the children
    }
  }
  LRESULT result = 0;
  try {
    if (target)
      result = target->Perform(msg, keys, MakeMouseLParam(MouseX(at) - target->Left(), MouseY(at) - target->Top()));
    else result = HandleMessage(window, msg, keys, at);
  } catch (...) {
    ws.HandleException(std::current_exception());
  }
  // The handler may have destroyed this control (and so its window) or released the capture.
  constexpr WPARAM buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  if (IsMouseButtonUp(msg) && !(keys & buttons) && ws.IsWindow(window) && ws.GetCapture() == window)
    ws.ReleaseCapture();
  return result;
}

void TWinControl::WindowMoved() {
  TRect b = WindowSystem::Current().BoundsOf(FHandle);
  if (b == BoundsRect()) return;
  bool resized = b.Width() != Width() || b.Height() != Height();
  if (FAlign == alBottom && b.Height() != FHeight) ++bottomSideChanges;
  FLeft = b.Left;
  FTop = b.Top;
  FWidth = b.Width();
  FHeight = b.Height();
  if (resized) AlignControls();
  BoundsChanged();
  Invalidate();
}

int TWinControl::ZOrderOf(const TControl* control) const {
  const auto& controls = ControlList();
  auto it = std::find(controls.begin(), controls.end(), control);
  return it == controls.end() ? -1 : static_cast<int>(it - controls.begin());
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
  if (!FChildren) return;
  auto& controls = FChildren->Controls;
  TControl* control = child ? child->ToControl() : nullptr;
  auto it = std::find(controls.begin(), controls.end(), control);
  if (it == controls.end() || order < 0) return;
  controls.erase(it);
  const auto place = std::min(static_cast<std::size_t>(order), controls.size());
  controls.insert(controls.begin() + static_cast<std::ptrdiff_t>(place), control);
  if (TWinControl* win = control->ToWinControl(); win && win->FHandle) {
    HWND behind = 0;
    for (std::size_t i = 0; i < place; ++i)
      if (TWinControl* w = controls[i]->ToWinControl(); w && w->FHandle) behind = w->FHandle;
    if (behind) WindowSystem::Current().PlaceInFrontOf(win->FHandle, behind);
    else WindowSystem::Current().SendToBack(win->FHandle);
  }
  if (control->Align() != alNone) AlignControls();
  Invalidate();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (FHandle) WindowSystem::Current().SetBounds(FHandle, Bounds(Left(), Top(), Width(), Height()));
  if (resized) AlignControls();
}

void TWinControl::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (FHandle) {
    WindowSystem& ws = WindowSystem::Current();
    DWORD style = ws.StyleOf(FHandle) & ~WS_VISIBLE;
    ws.SetStyle(FHandle, style | (Shows() ? WS_VISIBLE : 0));
  }
  if (visible && Parent() && Parent()->HandleAllocated() && !FHandle) Handle();
}

void TWinControl::InsertControl(TControl* control) {
  ChildrenNeeded().Controls.push_back(control);
  FSideLayout = -1;
  if (control->Align() != alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
  // From the back: the latest children are the likeliest to go first.
  if (FChildren) {
    auto& controls = FChildren->Controls;
    auto it = std::find(controls.rbegin(), controls.rend(), control);
    if (it != controls.rend()) controls.erase(std::next(it).base());
  }
  FSideLayout = -1;
  if (FChildren && FChildren->MouseControl == control) FChildren->MouseControl = nullptr;
  if (control->Align() != alNone) AlignControls();
}

TControlGroup& TWinControl::JoinGroup(int index) {
  TControlGroup& group = ChildrenNeeded().Groups[index];
  ++group.Members;
  return group;
}

void TWinControl::LeaveGroup(int index) {
  if (!FChildren) return;
  auto& groups = FChildren->Groups;
  auto it = groups.find(index);
  if (it != groups.end() && --it->second.Members == 0) groups.erase(it);
}

TControlGroup* TWinControl::Group(int index) {
  if (!FChildren) return nullptr;
  auto& groups = FChildren->Groups;
  auto it = groups.find(index);
  return it == groups.end() ? nullptr : &it->second;
}

void TWinControl::AlignControls() {
  if (FAligning || InState(csReading)) return;
  const TRect whole = ClientRect();
  // A container without a size yet (a page control's sheet) lays nothing out: its children keep
  // the places their file gave them.
  if (whole.Width() <= 0 && whole.Height() <= 0) return;
  FAligning = true;
  // A page control's sheets fill its page, whatever their own bounds say.
  if (IsTabControl(*this)) {
    const TRect page = SheetAreaOf(*this).Page;
    for (TControl* c : ControlList())
      if (IsTabSheet(*c)) c->SetBounds(page.Left, page.Top, page.Width(), page.Height());
  }
  // The children stand in the client area the file measured (within a group box's caption) and
  // within a panel's border and bevels, and keep the LCL's spacings where the file gives them.
  const TRect insets = ClientInsetsFromFile(*this);
  const TRect frame = PanelFrameOf(*this);
  using I = std::int64_t;  // sums of sizes and spacings, saturated to the 32-bit range
  const TRect client{
      AddInt(whole.Left, frame.Left), AddInt(whole.Top, frame.Top),
      SaturateInt(std::max(I{whole.Right} - insets.Left - insets.Right - frame.Right, I{whole.Left} + frame.Left)),
      SaturateInt(std::max(I{whole.Bottom} - insets.Top - insets.Bottom - frame.Bottom, I{whole.Top} + frame.Top))};
  if (FSideLayout < 0) FSideLayout = UsesSideLayout(*this) ? 1 : 0;
  const bool sided = FSideLayout == 1;
  const TRect edges = sided ? EdgeSpacingOf(*this) : TRect{};
  const TPoint between = sided ? ChildSpacingOf(*this) : TPoint{};
  TRect r = client;
  // The space already kept at each edge of what is left: the container's, then the facing
  // spacing of the control that took that edge last. A control's own spacing meets it, the larger
  // one holds; its margins add to it.
  TRect edge = edges;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> children;
    for (TControl* c : ControlList())
      if (c->Align() == align && c->Shows()) children.push_back(c);
    std::stable_sort(children.begin(), children.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return I{a->Top()} + a->Height() > I{b->Top()} + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return I{a->Left()} + a->Width() > I{b->Left()} + b->Width();
        default: return false;
      }
    });
    for (TControl* c : children) {
      const TRect m = c->AlignSpacing();
      const TRect s = sided ? BorderSpacingOf(*c) : TRect{};
      const int left = SaturateInt(I{r.Left} + std::max(s.Left, edge.Left) + m.Left);
      const int top = SaturateInt(I{r.Top} + std::max(s.Top, edge.Top) + m.Top);
      const int right = SaturateInt(I{r.Right} - std::max(s.Right, edge.Right) - m.Right);
      const int bottom = SaturateInt(I{r.Bottom} - std::max(s.Bottom, edge.Bottom) - m.Bottom);
      const int width = std::max(SubInt(right, left), 0), height = std::max(SubInt(bottom, top), 0);
      switch (align) {
        case alTop:
          c->SetBounds(left, top, width, c->Height());
          r.Top = SaturateInt(I{top} + c->Height() + m.Bottom);
          edge.Top = std::max(s.Bottom, between.Y);
          break;
        case alBottom:
          c->SetBounds(left, SubInt(bottom, c->Height()), width, c->Height());
          r.Bottom = SaturateInt(I{bottom} - c->Height() - m.Top);
          edge.Bottom = std::max(s.Top, between.Y);
          break;
        case alLeft:
          c->SetBounds(left, top, c->Width(), height);
          r.Left = SaturateInt(I{left} + c->Width() + m.Right);
          edge.Left = std::max(s.Right, between.X);
          break;
        case alRight:
          c->SetBounds(SubInt(right, c->Width()), top, c->Width(), height);
          r.Right = SaturateInt(I{right} - c->Width() - m.Left);
          edge.Right = std::max(s.Left, between.X);
          break;
        case alClient: c->SetBounds(left, top, width, height); break;
        case alNone:
        case alCustom: break;
      }
    }
  }
  for (TControl* c : ControlList()) {
    if (c->Align() != alNone || c->SizedByParent()) continue;
    // A control placed while its parent had no size yet (a sheet before its page control sized
    // it) keeps to the size it was designed against.
    if (c->FAnchorRules && c->FAnchorRules->ParentSize == TPoint{})
      c->FAnchorRules->ParentSize = DesignedSize(*this, whole);
    c->AnchorTo(whole.Width(), whole.Height());
  }
  if (sided) AnchorChildSides(client, edges, between);
  FAligning = false;
}

const TClassInfo& TCustomControl::StaticClass() {
  static const TClassInfo info{"TCustomControl", &TWinControl::StaticClass(), {}, {}};
  return info;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

namespace {
// Paint draws on a control's own canvas; point it at the device of this paint only.
template <class Paint>
void PaintOnOwnCanvas(TControl& control, TCanvas& own, TCanvas& target, Paint paint) {
  TCanvas saved = own;
  own.SetDevice(target.Handle(), target.Origin(), target.ToDevice(control.ClientRect()));
  own.SetFont(*control.Font());
  paint();
  own = saved;
}
}  // namespace

void TCustomControl::PaintTo(TCanvas& canvas) {
  // A windowed control draws into its window; without one there is nothing to draw on.
  if (!HandleAllocated()) return;
  PaintOnOwnCanvas(*this, Canvas(), canvas, [this] { Paint(); });
}

TCanvas& TCustomControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return *FCanvas;
}

const TClassInfo& TGraphicControl::StaticClass() {
  static const TClassInfo info{"TGraphicControl", &TControl::StaticClass(), {}, {}};
  return info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::PaintTo(TCanvas& canvas) {
  PaintOnOwnCanvas(*this, Canvas(), canvas, [this] { Paint(); });
}

TCanvas& TGraphicControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return *FCanvas;
}

TPropertyInfo AnchorsProperty() {
  TPropertyInfo p;
  p.Name = "Anchors";
  p.Kind = TPropKind::Set;
  p.Names = {"akLeft", "akTop", "akRight", "akBottom"};
  p.GetOrd = [](const TObject& o) {
    return static_cast<std::int64_t>(static_cast<const TControl&>(o).Anchors().Bits());
  };
  p.SetOrd = [](TObject& o, std::int64_t v) {
    static_cast<TControl&>(o).SetAnchors(TAnchors::FromBits(static_cast<std::uint64_t>(v) & 0xF));
  };
  p.Default = static_cast<std::int64_t>(TAnchors{akLeft, akTop}.Bits());
  return p;
}

void SendMouseMessage(TControl& control, UINT msg, WPARAM keys, int x, int y) {
  LPARAM at = MakeMouseLParam(x, y);
  if (TWinControl* win = control.ToWinControl(); win && win->HandleAllocated()) {
    SendMessageA(win->Handle(), msg, keys, at);
    return;
  }
  try {
    control.Perform(msg, keys, at);
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}
