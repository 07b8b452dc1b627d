#include "render/form_renderer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "render/icon_picture.h"
#include "render/property_values.h"
#include "render/rect_ops.h"
#include "render/stand_in_look.h"

using rects::Intersect;
using rects::IsEmpty;
using rects::Offset;
using rects::Subtract;
using rects::Union;

namespace {
constexpr int GridStep = 8;
}  // namespace

FormRenderer::FormRenderer(TWinControl& form, const IconWindows* icons) : FForm(form), FIconWindows(icons) {}

bool FormRenderer::IsFrame(const TWinControl& root) {
  // The opening told frames from forms by their class; what is no form shows its client area alone.
  return !dynamic_cast<const TCustomForm*>(&root);
}

TPoint FormRenderer::FrameSize(const TWinControl& root) {
  const PropertyValues values(root);
  if (values.InFile("ClientWidth") && values.InFile("ClientHeight")) return {root.ClientWidth(), root.ClientHeight()};
  return {root.Width(), root.Height()};
}

TPoint FormRenderer::ClientOriginOnPicture(const TWinControl& root, const DrawingLayout& layout) {
  if (IsFrame(root)) return {};
  const TPoint client = root.ClientToScreen({0, 0});
  const TPoint corner =
      root.Parent() ? root.Parent()->ClientToScreen({root.Left(), root.Top()}) : TPoint{root.Left(), root.Top()};
  return {client.X - corner.X, client.Y - corner.Y + layout.MenuBarHeight()};
}

TPoint FormRenderer::SurfaceOrigin() const {
  // A frame shows its client area alone; a form's client area lies below its menu bar.
  if (FFrame) return FForm.ClientToScreen({0, 0});
  if (FForm.Parent()) {
    TPoint corner = FForm.Parent()->ClientToScreen({FForm.Left(), FForm.Top()});
    return {corner.X, corner.Y - FLayout.MenuBarHeight()};
  }
  return {FForm.Left(), FForm.Top() - FLayout.MenuBarHeight()};
}

TPoint FormRenderer::ClientToSurface(TPoint client) const {
  TPoint screen = FForm.ClientToScreen(client);
  TPoint origin = SurfaceOrigin();
  return {screen.X - origin.X, screen.Y - origin.Y};
}

namespace {
bool Holds(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }
}  // namespace

TPoint FormRenderer::LaidOutClientOrigin(const TWinControl& control) const {
  if (&control == &FForm || !control.Parent()) return ClientToSurface({0, 0});
  const TPoint parent = LaidOutClientOrigin(*control.Parent());
  const TRect bounds = FLayout.BoundsOf(control);
  const TPoint offset = FLayout.ClientOffset(control);
  return {parent.X + bounds.Left + offset.X, parent.Y + bounds.Top + offset.Y};
}

TRect FormRenderer::PictureRect(const TControl& control) {
  if (&control == &FForm || !control.Parent()) {
    const TPoint size = PictureSize();
    return Rect(0, 0, size.X, size.Y);
  }
  TRect rect = Offset(FLayout.BoundsOf(control), LaidOutClientOrigin(*control.Parent()));
  if (FDevice) rect.Right = rect.Left + std::max(rect.Width(), StandInAutoWidth(control, *FDevice));
  return rect;
}

bool FormRenderer::SizesItself(const TControl& control) {
  return FDevice && &control != &FForm && StandInAutoWidth(control, *FDevice) > 0;
}

TRect FormRenderer::LaidOutClientRect(const TWinControl& control, const TRect& rect) const {
  // As the paint lays it out: a sheet's client area is its page's, whatever its own bounds.
  const TRect bounds = FLayout.BoundsOf(control);
  const TPoint offset = FLayout.ClientOffset(control);
  TRect client = control.ClientRect();
  if (bounds != control.BoundsRect() || offset != TPoint{})
    client = Rect(0, 0, bounds.Width() - 2 * offset.X, bounds.Height() - offset.Y - offset.X);
  return Offset(client, {rect.Left + offset.X, rect.Top + offset.Y});
}

TControl* FormRenderer::ControlAt(TPoint surface) {
  if (!FDevice || !FLaidOut) return nullptr;
  const TRect client =
      FFrame ? Rect(0, 0, FDevice->Width(), FDevice->Height()) : Offset(FForm.ClientRect(), ClientToSurface({0, 0}));
  return ControlIn(FForm, surface, client);
}

TControl* FormRenderer::ControlIn(TWinControl& parent, TPoint at, const TRect& clip) {
  if (!Holds(clip, at)) return nullptr;
  // Front to back, as the paint lays them over each other: the child windows in the window
  // system's z-order, then the windowed controls that have no window yet, then the graphic ones.
  std::vector<TControl*> order;
  if (parent.HandleAllocated()) {
    WindowSystem& ws = WindowSystem::Current();
    const std::vector<HWND>& children = ws.ChildrenOf(parent.Handle());
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      if (auto* control = dynamic_cast<TWinControl*>(ws.Target(*child)); control && control->Parent() == &parent)
        order.push_back(control);
  }
  const std::vector<TControl*>& controls = parent.ControlList();
  for (auto control = controls.rbegin(); control != controls.rend(); ++control)
    if (auto* win = dynamic_cast<TWinControl*>(*control); win && (!parent.HandleAllocated() || !win->HandleAllocated()))
      order.push_back(win);
  for (auto control = controls.rbegin(); control != controls.rend(); ++control)
    if (!dynamic_cast<TWinControl*>(*control)) order.push_back(*control);
  for (TControl* control : order) {
    if (!Shows(*control)) continue;
    const TRect rect = Intersect(PictureRect(*control), clip);
    if (!Holds(rect, at)) continue;
    if (auto* win = dynamic_cast<TWinControl*>(control))
      if (TControl* inner = ControlIn(*win, at, Intersect(rect, LaidOutClientRect(*win, rect)))) return inner;
    return control;
  }
  return nullptr;
}

std::optional<PageTab> FormRenderer::TabAt(const TControl& control, TPoint surface) {
  if (!FDevice || !FLaidOut || !control.Parent() || !Shows(control)) return std::nullopt;
  const TPoint parent = LaidOutClientOrigin(*control.Parent());
  const TRect bounds = FLayout.BoundsOf(control);
  const TPoint at{surface.X - parent.X - bounds.Left, surface.Y - parent.Y - bounds.Top};
  // Where tabs overlap, the one drawn last shows.
  std::vector<PageTab> tabs = PageTabsOf(control, *FDevice, FLayout);
  for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab)
    if (Holds(tab->Bounds, at)) return std::move(*tab);
  return std::nullopt;
}

TRect FormRenderer::SurfaceRect(HWND window) const {
  TRect screen = WindowSystem::Current().ScreenRect(window);
  TPoint origin = SurfaceOrigin();
  return Offset(screen, {-origin.X, -origin.Y});
}

TRect FormRenderer::SurfaceRect(const TControl& control) const {
  TPoint topLeft = control.Parent() ? control.Parent()->ClientToScreen({control.Left(), control.Top()})
                                    : TPoint{control.Left(), control.Top()};
  TPoint origin = SurfaceOrigin();
  return Bounds(SubInt(topLeft.X, origin.X), SubInt(topLeft.Y, origin.Y), control.Width(), control.Height());
}

TPoint FormRenderer::PictureSize() const {
  if (FFrame) {
    TPoint size = FrameSize(FForm);
    return {std::max(size.X, 1), std::max(size.Y, 1)};
  }
  return {std::max(FForm.Width(), 1), std::max(FForm.Height() + FLayout.MenuBarHeight(), 1)};
}

void FormRenderer::EnsureSurface() {
  const TPoint size = PictureSize();
  const int width = size.X, height = size.Y;
  if (!FDevice || FDevice->Width() != width || FDevice->Height() != height) {
    FDevice = std::make_unique<CairoDeviceContext>(width, height);
    FPlaces.clear();
  }
}

void FormRenderer::PaintAll() {
  FFrame = IsFrame(FForm);
  FWarnings.clear();
  FLayout = DrawingLayout(FForm, FOtherForms ? &FOtherForms : nullptr);
  FLaidOut = true;
  EnsureSurface();
  PaintRegion(Rect(0, 0, FDevice->Width(), FDevice->Height()));
  FPlaces.clear();
  if (FForm.HandleAllocated()) RememberPlaces(FForm.Handle());
}

bool FormRenderer::PaintWindow(HWND window) {
  WindowSystem& ws = WindowSystem::Current();
  HWND formWindow = FForm.HandleAllocated() ? FForm.Handle() : 0;
  bool inTree = false;
  for (HWND w = window; w != 0; w = ws.ParentOf(w))
    if (w == formWindow) inTree = true;
  if (!inTree) {
    FLastPainted = {};
    return false;
  }
  const TPoint size = PictureSize();
  if (!FLaidOut || !FDevice || FDevice->Width() != size.X || FDevice->Height() != size.Y || FPlaces.empty()) {
    PaintAll();
    return true;
  }
  // A child window's content may have changed, so all of it is painted, unless it moved as a
  // whole: then its bits move with it, as the window system copies a moved window's bits, and
  // only what that uncovered or newly showed is painted. The form itself is painted only where
  // something moved.
  std::vector<Place> before;
  before.swap(FPlaces);
  RememberPlaces(formWindow);
  // Usually the tree is the same and in the same order: compare place by place.
  bool sameTree = before.size() == FPlaces.size();
  for (std::size_t i = 0; sameTree && i < before.size(); ++i) sameTree = before[i].Window == FPlaces[i].Window;
  TRect damage;
  if (sameTree && MoveBits(before, formWindow, damage)) {
    PaintRegion(damage);
    return true;
  }
  if (window != formWindow)
    for (const Place& p : FPlaces)
      if (p.Window == window) damage = p.Rect;
  if (sameTree) {
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i].Rect != FPlaces[i].Rect) damage = Union(damage, Union(before[i].Rect, FPlaces[i].Rect));
  } else {
    std::map<HWND, TRect> was, now;
    for (const Place& p : before) was[p.Window] = p.Rect;
    for (const Place& p : FPlaces) now[p.Window] = p.Rect;
    for (const auto& [w, rect] : now) {
      auto it = was.find(w);
      damage = Union(damage, it == was.end() ? rect : (it->second == rect ? TRect{} : Union(it->second, rect)));
    }
    for (const auto& [w, rect] : was)
      if (!now.count(w)) damage = Union(damage, rect);
  }
  PaintRegion(damage);
  return true;
}

bool FormRenderer::MoveBits(const std::vector<Place>& before, HWND formWindow, TRect& damage) {
  WindowSystem& ws = WindowSystem::Current();
  // Exactly one child of the form moved, and whatever else moved lies in it and moved with it.
  std::size_t top = FPlaces.size();
  for (std::size_t i = 0; i < FPlaces.size(); ++i) {
    if (before[i].Bounds == FPlaces[i].Bounds && before[i].Rect == FPlaces[i].Rect) continue;
    if (FPlaces[i].Parent != formWindow) continue;
    if (top != FPlaces.size()) return false;
    top = i;
  }
  if (top == FPlaces.size()) return false;
  const Place& was = before[top];
  const Place& now = FPlaces[top];
  const int dx = now.Bounds.Left - was.Bounds.Left, dy = now.Bounds.Top - was.Bounds.Top;
  if ((dx == 0) == (dy == 0) || was.Bounds.Width() != now.Bounds.Width() || was.Bounds.Height() != now.Bounds.Height())
    return false;
  for (std::size_t i = 0; i < FPlaces.size(); ++i) {
    if (i == top || (before[i].Bounds == FPlaces[i].Bounds && before[i].Rect == FPlaces[i].Rect)) continue;
    bool inside = false;
    for (HWND w = FPlaces[i].Parent; w != 0 && w != formWindow && !inside; w = ws.ParentOf(w)) inside = w == now.Window;
    if (!inside || Offset(before[i].Bounds, {dx, dy}) != FPlaces[i].Bounds) return false;
  }
  // Its old picture is all its own: it paints every pixel, and nothing lies in front of it.
  auto* control = dynamic_cast<TControl*>(ws.Target(now.Window));
  if (!control || !control->ControlStyle().Contains(csOpaque) || IsEmpty(was.Rect)) return false;
  const TRect swept = Union(was.Rect, now.Rect);
  for (std::size_t i = top + 1; i < FPlaces.size(); ++i)
    if (FPlaces[i].Parent == formWindow && !IsEmpty(Intersect(FPlaces[i].Rect, swept))) return false;
  const TRect target = Intersect(Offset(was.Rect, {dx, dy}), now.Rect);
  FDevice->CopyPixels(Offset(target, {-dx, -dy}), {target.Left, target.Top});
  for (const TRect& piece : Subtract(now.Rect, target)) damage = Union(damage, piece);
  for (const TRect& piece : Subtract(was.Rect, now.Rect)) damage = Union(damage, piece);
  return true;
}

void FormRenderer::RememberPlaces(HWND window) {
  WindowSystem& ws = WindowSystem::Current();
  TPoint o = ws.ClientOrigin(window), s = SurfaceOrigin();
  RememberPlaces(window, {o.X - s.X, o.Y - s.Y});
}

// Runs at every repaint of a slide, so each child costs one lookup of its bounds; only a window
// with children of its own has its client origin looked up.
void FormRenderer::RememberPlaces(HWND window, TPoint clientOrigin) {
  WindowSystem& ws = WindowSystem::Current();
  TRect client = Offset(ws.ClientRect(window), clientOrigin);
  for (HWND child : ws.ChildrenOf(window)) {
    auto* control = dynamic_cast<TControl*>(ws.Target(child));
    bool shown = control == nullptr || control->Shows();
    TRect place = Offset(ws.BoundsOf(child), clientOrigin);
    FPlaces.push_back({child, window, shown ? Intersect(place, client) : TRect{}, place});
    if (!ws.ChildrenOf(child).empty()) {
      TPoint o = ws.ClientOrigin(child), s = SurfaceOrigin();
      RememberPlaces(child, {o.X - s.X, o.Y - s.Y});
    }
  }
}

void FormRenderer::PaintRegion(const TRect& region) {
  FRegion = Intersect(region, Rect(0, 0, FDevice->Width(), FDevice->Height()));
  if (IsEmpty(FRegion)) {
    FLastPainted = {};
    return;
  }
  CairoDeviceContext& dc = *FDevice;
  dc.PushClip(FRegion);
  FIcons.Prepare(FIconWindows, Offset(FForm.ClientRect(), FForm.ClientToScreen({0, 0})), dc);
  FFace = ShownColor(FForm, clBtnFace);
  if (!FFrame) PaintFormFrame();
  TPoint clientOrigin = ClientToSurface({0, 0});
  // A frame's picture is all client area, as large as its file says.
  TRect client = FFrame ? Rect(0, 0, FDevice->Width(), FDevice->Height()) : Offset(FForm.ClientRect(), clientOrigin);
  dc.PushClip(client);
  const TRect area = Intersect(client, FRegion);
  // What an opaque window of the form covers it paints itself, later: the form's background and
  // the graphic controls under it are left out there (a sliding bar covers most of each repaint).
  FCover = OpaqueCover(area);
  for (const TRect& piece : Subtract(area, FCover)) {
    dc.FillRect(piece, ColorToRGB(FFace));
    if (FForm.InState(csDesigning)) dc.FillDots(piece, clientOrigin, GridStep, ColorToRGB(clBlack));
  }
  PaintChildren(FForm, area, clientOrigin);
  FCover = {};
  dc.PopClip();
  dc.PopClip();
  FLastPainted = FRegion;
}

TRect FormRenderer::OpaqueCover(const TRect& area) const {
  TRect best;
  std::int64_t bestArea = 0;
  if (!FForm.HandleAllocated()) return best;
  for (TControl* control : FForm.ControlList()) {
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win || !win->HandleAllocated() || !control->ControlStyle().Contains(csOpaque) || !Shows(*control)) continue;
    TRect r = Intersect(SurfaceRect(*control), area);
    std::int64_t size = static_cast<std::int64_t>(r.Width()) * r.Height();
    if (size > bestArea) {
      best = r;
      bestArea = size;
    }
  }
  return best;
}

void FormRenderer::PaintFormFrame() {
  CairoDeviceContext& dc = *FDevice;
  // The whole picture: a menu bar makes it taller than the form's window.
  const TPoint picture = PictureSize();
  TRect outer = Rect(0, 0, picture.X, picture.Y);
  const TRect client = Offset(FForm.ClientRect(), ClientToSurface({0, 0}));
  // A repaint within the client area (a slide's) has no frame to paint.
  if (Intersect(FRegion, client) == FRegion) return;
  // The frame around the client area; the client area is painted next.
  const std::uint32_t face = ColorToRGB(clBtnFace);
  dc.FillRect(Rect(outer.Left, outer.Top, outer.Right, client.Top), face);
  dc.FillRect(Rect(outer.Left, client.Bottom, outer.Right, outer.Bottom), face);
  dc.FillRect(Rect(outer.Left, client.Top, client.Left, client.Bottom), face);
  dc.FillRect(Rect(client.Right, client.Top, outer.Right, client.Bottom), face);
  TRect edge = outer;
  DrawEdge(&dc, edge, EDGE_RAISED, BF_RECT);
  auto* form = dynamic_cast<TCustomForm*>(&FForm);
  if (!form) return;
  // The caption bar fills the frame's top inset above the menu bar, less a pixel of frame on
  // each side.
  TPoint clientOrigin = ClientToSurface({0, 0});
  const int menu = FLayout.MenuBarHeight();
  if (menu > 0) PaintMenuBar(MenuBarRect());
  TRect bar{clientOrigin.X, 4, clientOrigin.X + FForm.ClientWidth(), clientOrigin.Y - menu - 1};
  if (IsEmpty(bar)) return;
  dc.FillRect(bar, ColorToRGB(clActiveCaption));
  // The buttons its border style and icons give it, right-aligned: close, maximise, minimise; a
  // dialog and a tool window have only close (and help, when asked for).
  const PropertyValues values(*form);
  const std::string style = values.Text("BorderStyle", "bsSizeable");
  std::vector<std::string> iconSet = values.Set("BorderIcons");
  if (!values.Has("BorderIcons")) iconSet = {"biSystemMenu", "biMinimize", "biMaximize"};
  auto has = [&](const char* icon) { return std::find(iconSet.begin(), iconSet.end(), icon) != iconSet.end(); };
  const bool small = style == "bsToolWindow" || style == "bsSizeToolWin";
  const bool minMax = style != "bsDialog" && !small && style != "bsNone";
  enum class Mark { Close, Maximise, Minimise, Help };
  std::vector<Mark> marks;
  if (has("biSystemMenu")) {
    marks.push_back(Mark::Close);
    if (minMax && (has("biMaximize") || has("biMinimize"))) {
      marks.push_back(Mark::Maximise);
      marks.push_back(Mark::Minimise);
    } else if (has("biHelp")) {
      marks.push_back(Mark::Help);
    }
  }
  int size = bar.Height() - (small ? 6 : 4);
  int right = bar.Right - 2;
  for (std::size_t i = 0; i < marks.size() && size > 4; ++i) {
    int w = size + 2;
    TRect button{right - w, bar.Top + (bar.Height() - size) / 2, right, bar.Top + (bar.Height() - size) / 2 + size};
    dc.FillRect(button, ColorToRGB(clBtnFace));
    TRect r = button;
    DrawEdge(&dc, r, EDGE_RAISED, BF_RECT);
    std::uint32_t mark = ColorToRGB(clBtnText);
    int cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
    switch (marks[i]) {
      case Mark::Close:  // a cross
        for (int d = -3; d <= 3; ++d) {
          dc.FillRect(Bounds(cx + d - 1, cy + d, 2, 1), mark);
          dc.FillRect(Bounds(cx - d - 1, cy + d, 2, 1), mark);
        }
        right = button.Left - 2;
        break;
      case Mark::Maximise: {  // a window outline
        TRect box{button.Left + 3, button.Top + 2, button.Right - 4, button.Bottom - 3};
        dc.FillRect(Rect(box.Left, box.Top, box.Right, box.Top + 2), mark);
        dc.FillRect(Rect(box.Left, box.Bottom - 1, box.Right, box.Bottom), mark);
        dc.FillRect(Rect(box.Left, box.Top, box.Left + 1, box.Bottom), mark);
        dc.FillRect(Rect(box.Right - 1, box.Top, box.Right, box.Bottom), mark);
        right = button.Left;
        break;
      }
      case Mark::Minimise:  // a bar at the bottom
        dc.FillRect(Rect(button.Left + 4, button.Bottom - 5, button.Left + 10, button.Bottom - 3), mark);
        right = button.Left;
        break;
      case Mark::Help: {  // a question mark
        DeviceContext::FontSpec font;
        font.Name = "MS Sans Serif";
        font.Bold = true;
        TPoint extent = dc.TextExtent("?", font);
        dc.Text(cx - extent.X / 2, cy - extent.Y / 2, "?", font, mark, button);
        right = button.Left;
        break;
      }
    }
  }
  DeviceContext::FontSpec font;
  font.Name = "MS Sans Serif";
  font.Size = 8;
  font.Bold = true;
  TPoint extent = dc.TextExtent(FForm.Caption(), font);
  TRect textClip{bar.Left + 2, bar.Top, right - 2, bar.Bottom};
  dc.Text(bar.Left + 3, bar.Top + (bar.Height() - extent.Y) / 2, FForm.Caption(), font, ColorToRGB(clCaptionText),
          textClip);
}

// The main menu's top-level items in one row, as their captions; a hidden item is left out and a
// disabled one is grey.
TRect FormRenderer::MenuBarRect() const {
  const int menu = FLayout.MenuBarHeight();
  if (menu == 0 || !dynamic_cast<const TCustomForm*>(&FForm)) return {};
  const TPoint clientOrigin = ClientToSurface({0, 0});
  const TRect client = Offset(FForm.ClientRect(), clientOrigin);
  return Rect(clientOrigin.X, clientOrigin.Y - menu, client.Right, clientOrigin.Y);
}

std::vector<FormRenderer::MenuBarCell> FormRenderer::MenuBarCells(const TRect& bar) {
  std::vector<MenuBarCell> cells;
  TMenuItem* items = FLayout.MainMenu() ? FLayout.MainMenu()->Items() : nullptr;
  DeviceContext::FontSpec font;
  font.Name = "MS Sans Serif";
  font.Size = 8;
  int x = bar.Left + 1;
  for (int i = 0; items && i < items->Count() && x < bar.Right; ++i) {
    TMenuItem& item = *items->Items(i);
    const PropertyValues values(item);
    if (!values.Boolean("Visible", true) || item.IsLine()) continue;
    MenuBarCell cell;
    cell.Caption = ShownCaption(CaptionOf(item, FLayout.OtherForms()));
    const TPoint extent = FDevice->TextExtent(cell.Caption, font);
    // An item's image from its menu's list stands left of its caption.
    cell.Pictured = ImageFromList(item, *FLayout.MainMenu(), cell.Image, cell.ImageSize, FLayout.OtherForms());
    if (const TFormValue* glyph = values.Find("Bitmap.Data"); !cell.Pictured && glyph && glyph->Type == vaBinary) {
      std::string error;
      cell.Pictured = DecodePictureData(glyph->Text, cell.Image, error);
      cell.ImageSize = {cell.Image.Width, std::min(cell.Image.Height, bar.Height())};
    }
    const int imageRoom = cell.Pictured ? std::min(cell.ImageSize.X, 64) + 4 : 0;
    cell.Place = {&item, TRect{x, bar.Top, x + imageRoom + extent.X + 14, bar.Bottom}};
    x = cell.Place.Cell.Right;
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::vector<FormRenderer::MenuBarItem> FormRenderer::MenuBarItems() {
  std::vector<MenuBarItem> items;
  if (!FDevice || !FLaidOut) return items;
  const TRect bar = MenuBarRect();
  if (IsEmpty(bar)) return items;
  for (MenuBarCell& cell : MenuBarCells(bar)) items.push_back({cell.Place.Item, Intersect(cell.Place.Cell, bar)});
  return items;
}

void FormRenderer::PaintMenuBar(const TRect& bar) {
  CairoDeviceContext& dc = *FDevice;
  dc.FillRect(bar, ColorToRGB(clMenu));
  DeviceContext::FontSpec font;
  font.Name = "MS Sans Serif";
  font.Size = 8;
  for (const MenuBarCell& cell : MenuBarCells(bar)) {
    const TRect& place = cell.Place.Cell;
    const int x = place.Left;
    const int imageRoom = cell.Pictured ? std::min(cell.ImageSize.X, 64) + 4 : 0;
    if (cell.Pictured) {
      dc.PushClip(Intersect(place, bar));
      dc.DrawPicture(Bounds(x + 7, bar.Top + (bar.Height() - cell.ImageSize.Y) / 2, std::min(cell.ImageSize.X, 64),
                            cell.ImageSize.Y),
                     cell.Image);
      dc.PopClip();
    }
    const TPoint extent = dc.TextExtent(cell.Caption, font);
    const PropertyValues values(*cell.Place.Item);
    dc.Text(x + 7 + imageRoom, bar.Top + (bar.Height() - extent.Y) / 2, cell.Caption, font,
            ColorToRGB(values.Boolean("Enabled", cell.Place.Item->Enabled()) ? clMenuText : clGrayText),
            Intersect(place, bar));
  }
}

void FormRenderer::PaintChildren(TWinControl& parent, const TRect& clientClip, TPoint clientOrigin) {
  if (IsEmpty(clientClip)) return;
  // Graphic controls are drawn on the parent's own surface, under every child window; one that
  // an opaque window hides entirely is left out.
  for (TControl* control : parent.ControlList()) {
    if (dynamic_cast<TWinControl*>(control)) continue;
    if (&parent == &FForm && !IsEmpty(FCover)) {
      TRect visible = Intersect(Intersect(SurfaceRect(*control), clientClip), FRegion);
      if (Intersect(visible, FCover) == visible) continue;
    }
    PaintControl(*control, clientClip, clientOrigin);
  }
  if (!parent.HandleAllocated()) {
    for (TControl* control : parent.ControlList())
      if (dynamic_cast<TWinControl*>(control)) PaintControl(*control, clientClip, clientOrigin);
    return;
  }
  // A windowed control hidden at run time gets no window until it is shown, though the designer
  // shows it: it is drawn behind the child windows.
  for (TControl* control : parent.ControlList())
    if (auto* win = dynamic_cast<TWinControl*>(control); win && !win->HandleAllocated())
      PaintControl(*control, clientClip, clientOrigin);
  WindowSystem& ws = WindowSystem::Current();
  // A copy: nothing should change the tree while it paints, but a Paint may well try.
  const std::vector<HWND> children = ws.ChildrenOf(parent.Handle());
  for (HWND child : children) {
    WindowTarget* target = ws.Target(child);
    if (auto* control = dynamic_cast<TWinControl*>(target)) {
      if (control->Parent() == &parent) PaintControl(*control, clientClip, clientOrigin);
    } else if (target == nullptr && FIcons.Has(child)) {
      const TPoint origin = SurfaceOrigin();
      FIcons.Paint(*FDevice, child, {-origin.X, -origin.Y}, Intersect(clientClip, FRegion), FFace);
    }
  }
}

bool FormRenderer::Shows(const TControl& control) const { return control.Shows() && !FLayout.Hidden(control); }

void FormRenderer::PaintControl(TControl& control, const TRect& parentClip, TPoint parentOrigin) {
  if (!Shows(control)) return;
  TRect rect = Offset(FLayout.BoundsOf(control), parentOrigin);
  // A label sizes itself to its text, which the file's width was measured for in another face.
  rect.Right = AddInt(rect.Left, std::max(rect.Width(), StandInAutoWidth(control, *FDevice)));
  TRect clip = Intersect(Intersect(rect, parentClip), FRegion);
  if (IsEmpty(clip)) return;
  CairoDeviceContext& dc = *FDevice;
  const TPoint offset = FLayout.ClientOffset(control);
  const TPoint origin{AddInt(rect.Left, offset.X), AddInt(rect.Top, offset.Y)};
  dc.PushClip(clip);
  TCanvas canvas;
  canvas.SetDevice(&dc, {rect.Left, rect.Top}, clip);
  PaintStandIn(control, canvas, FLayout, &FWarnings);
  // A speed button of the form draws as its file says: its own paint knows only what the
  // collector gives its buttons.
  if (StandInFamilyOf(control) != StandInFamily::SpeedButton) {
    canvas.SetDevice(&dc, origin, clip);
    control.PaintTo(canvas);
  }
  dc.PopClip();
  if (auto* win = dynamic_cast<TWinControl*>(&control)) {
    // The client area as laid out: a sheet's is the page's, whatever the sheet's own bounds.
    const TRect bounds = FLayout.BoundsOf(control);
    TRect client = win->ClientRect();
    if (bounds != control.BoundsRect() || offset != TPoint{})
      client = Rect(0, 0, SubInt(bounds.Width(), 2 * offset.X), SubInt(SubInt(bounds.Height(), offset.Y), offset.X));
    client = Offset(client, origin);
    PaintChildren(*win, Intersect(clip, client), origin);
  }
}

FrameRecorder::FrameRecorder(FormRenderer* renderer, std::string directory)
    : FRenderer(renderer), FDirectory(std::move(directory)) {
  WindowSystem::Current().SetPaintHook([this](HWND window) {
    std::string error;
    try {
      if (!FRenderer || !FRenderer->PaintWindow(window) || FDirectory.empty()) return;
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04d.png", FCount + 1);
      if (FRenderer->WritePng((std::filesystem::path(FDirectory) / name).string(), error)) ++FCount;
    } catch (const std::exception& e) {
      // A form too large for a picture has no frames; the repaint itself goes on.
      error = e.what();
    }
    if (FError.empty()) FError = error;
  });
}

FrameRecorder::~FrameRecorder() { WindowSystem::Current().SetPaintHook(nullptr); }
