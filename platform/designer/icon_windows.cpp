#include "platform/designer/icon_windows.h"

#include <algorithm>

#include "platform/controls/controls.h"
#include "platform/controls/menus.h"

namespace {
constexpr const char* IconClassName = "TContainer";

int CaptionWidth(const std::string& name) {
  TCanvas canvas;
  return canvas.TextWidth(name) + 4;
}
}  // namespace

bool HasDesignerIcon(const TComponent& component) {
  const TClassInfo& cls = component.ClassType();
  if (dynamic_cast<const TControl*>(&component) || cls.InheritsFromName("TControl")) return false;
  if (dynamic_cast<const TMenuItem*>(&component) || cls.InheritsFromName("TMenuItem")) return false;
  return !cls.InheritsFromName("TField");
}

TPoint DesignPosition(std::int32_t designInfo) {
  auto bits = static_cast<std::uint32_t>(designInfo);
  return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

std::int32_t MakeDesignInfo(int left, int top) {
  std::uint32_t bits = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(top)) << 16) |
                       static_cast<std::uint16_t>(left);
  return static_cast<std::int32_t>(bits);
}

IconWindows::IconWindows(std::function<HWND()> surface) : FSurface(std::move(surface)) {}

IconWindows::~IconWindows() { Clear(); }

void IconWindows::Inserted(const TComponent* component) {
  if (!Find(component) && std::find(FPending.begin(), FPending.end(), component) == FPending.end())
    FPending.push_back(component);
}

void IconWindows::Removed(const TComponent* component) {
  std::erase(FPending, component);
  auto it = std::find_if(FIcons.begin(), FIcons.end(), [&](const Icon& i) { return i.Component == component; });
  if (it == FIcons.end()) return;
  Destroy(*it);
  FIcons.erase(it);
}

void IconWindows::Sync(const TComponent& root) {
  WindowSystem& ws = WindowSystem::Current();
  // Icons whose windows went with the surface's are made again.
  for (auto it = FIcons.begin(); it != FIcons.end();) {
    if (ws.IsWindow(it->Window) && ws.IsWindow(it->Caption)) {
      ++it;
      continue;
    }
    Destroy(*it);
    FPending.push_back(it->Component);
    it = FIcons.erase(it);
  }
  std::vector<const TComponent*> pending;
  pending.swap(FPending);
  for (const TComponent* c : pending)
    if (c->Owner() == &root && !c->InState(csDestroying) && HasDesignerIcon(*c) && !Find(c)) Make(c);
  for (Icon& icon : FIcons) {
    TRect b = ws.BoundsOf(icon.Caption);
    ws.SetBounds(icon.Caption, Bounds(b.Left, b.Top, CaptionWidth(icon.Component->Name()), CaptionHeight));
  }
}

void IconWindows::Make(const TComponent* component) {
  HWND surface = FSurface();
  WindowSystem& ws = WindowSystem::Current();
  if (!ws.IsWindow(surface)) return;
  TPoint p = DesignPosition(component->DesignInfo());
  DWORD style = WS_CHILD | WS_VISIBLE;
  // The caption is made right after its icon, so it stands directly in front of it.
  HWND icon = ws.CreateWindowHandle(IconClassName, surface, Bounds(p.X, p.Y, IconSize, IconSize), nullptr, style);
  HWND caption = ws.CreateWindowHandle(IconClassName, surface,
                                       Bounds(p.X, p.Y + CaptionGap, CaptionWidth(component->Name()), CaptionHeight),
                                       nullptr, style);
  FIcons.push_back({component, icon, caption});
}

void IconWindows::Destroy(Icon& icon) {
  WindowSystem& ws = WindowSystem::Current();
  if (ws.IsWindow(icon.Caption)) ws.DestroyWindowHandle(icon.Caption);
  if (ws.IsWindow(icon.Window)) ws.DestroyWindowHandle(icon.Window);
}

void IconWindows::Place(const TComponent* component) {
  const Icon* icon = Find(component);
  if (!icon) return;
  WindowSystem& ws = WindowSystem::Current();
  TPoint p = DesignPosition(component->DesignInfo());
  if (ws.IsWindow(icon->Window)) ws.SetBounds(icon->Window, Bounds(p.X, p.Y, IconSize, IconSize));
  if (ws.IsWindow(icon->Caption)) {
    TRect b = ws.BoundsOf(icon->Caption);
    ws.SetBounds(icon->Caption, Bounds(p.X, p.Y + CaptionGap, b.Width(), b.Height()));
  }
}

void IconWindows::PlaceAll() {
  for (const Icon& icon : FIcons) Place(icon.Component);
}

void IconWindows::Clear() {
  for (Icon& icon : FIcons) Destroy(icon);
  FIcons.clear();
  FPending.clear();
}

const IconWindows::Icon* IconWindows::Find(const TComponent* component) const {
  for (const Icon& icon : FIcons)
    if (icon.Component == component) return &icon;
  return nullptr;
}

HWND IconWindows::IconOf(const TComponent* component) const {
  const Icon* icon = Find(component);
  return icon ? icon->Window : 0;
}

HWND IconWindows::CaptionOf(const TComponent* component) const {
  const Icon* icon = Find(component);
  return icon ? icon->Caption : 0;
}

const TComponent* IconWindows::Owner(HWND window) const {
  if (!window) return nullptr;
  for (const Icon& icon : FIcons)
    if (icon.Window == window || icon.Caption == window) return icon.Component;
  return nullptr;
}

bool IconWindows::IsCaption(HWND window) const {
  if (!window) return false;
  return std::any_of(FIcons.begin(), FIcons.end(), [&](const Icon& i) { return i.Caption == window; });
}

std::vector<const TComponent*> IconWindows::Components() const {
  std::vector<const TComponent*> result;
  for (const Icon& icon : FIcons) result.push_back(icon.Component);
  return result;
}
