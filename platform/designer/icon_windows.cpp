#include "platform/designer/icon_windows.h"

#include <algorithm>
#include <cstdint>

#include "platform/controls/controls.h"
#include "platform/controls/menus.h"

namespace {
constexpr const char* IconClassName = "TContainer";

int CaptionWidth(const std::string& name) {
  TCanvas canvas;
  return canvas.TextWidth(name) + 4;
}

// A caption is centred under its icon, as wide as its name.
int CaptionLeft(int iconLeft, int width) { return iconLeft + (IconWindows::IconSize - width) / 2; }
}  // namespace

bool HasDesignerIcon(const TComponent& component) {
  const TClassInfo& cls = component.ClassType();
  if (component.ToControl() || cls.InheritsFromName("TControl")) return false;
  // A component whose parent component is another component shows in that one, not as an icon of
  // its own: a menu item in its menu, a field in its dataset, an action in its action list.
  if (dynamic_cast<const TMenuItem*>(&component) || cls.InheritsFromName("TMenuItem")) return false;
  return !cls.InheritsFromName("TField") && !cls.InheritsFromName("TContainedAction");
}

TPoint DesignPosition(std::int32_t designInfo) {
  auto bits = static_cast<std::uint32_t>(designInfo);
  return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

std::int32_t MakeDesignInfo(int left, int top) {
  std::uint32_t bits =
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(top)) << 16) | static_cast<std::uint16_t>(left);
  return static_cast<std::int32_t>(bits);
}

IconWindows::IconWindows(std::function<HWND()> surface) : FSurface(std::move(surface)) {}

IconWindows::~IconWindows() { Clear(); }

void IconWindows::Renumber(std::size_t from) {
  for (std::size_t i = from; i < FIcons.size(); ++i) FPlaces.Set(FIcons[i].Component, static_cast<std::uint32_t>(i));
}

void IconWindows::Inserted(const TComponent* component) {
  // Neither made nor waiting: it waits now.
  if (FPlaces.TryAdd(component, Waiting)) FPending.push_back(component);
}

void IconWindows::Reserve(std::size_t components) { FPlaces.Reserve(components); }

void IconWindows::Removed(const TComponent* component) {
  const std::uint32_t* place = FPlaces.Find(component);
  if (!place) return;
  const std::size_t at = *place;
  FPlaces.Erase(component);
  if (at == Waiting) {
    std::erase(FPending, component);
    return;
  }
  Destroy(FIcons[at]);
  FIcons.erase(FIcons.begin() + static_cast<std::ptrdiff_t>(at));
  Renumber(at);
  FSynced = {};
}

void IconWindows::Sync(const TComponent& root) {
  WindowSystem& ws = WindowSystem::Current();
  // What the last Sync left still holds when the icons' window lost no child and resized none, no
  // component of the root gave up its name, and no icon went meanwhile: then every icon still has
  // its windows and every caption its width, but those of components that had no name then; only
  // those captions are sized again, and the new icons made.
  const bool settled = FSynced.Root == &root && FSynced.Icons == FIcons.size() && FSynced.Surface != 0 &&
                       ws.IsWindow(FSynced.Surface) && FSynced.RootNamesGivenUp == root.NamesGivenUp() &&
                       ws.ChildStampsOf(FSynced.Surface).Gone == FSynced.Stamps.Gone &&
                       ws.ChildStampsOf(FSynced.Surface).Sized == FSynced.Stamps.Sized;
  // Icons whose windows went with the surface's are made again.
  std::size_t kept = 0;
  bool lost = false;
  for (std::size_t i = 0; !settled && i < FIcons.size(); ++i) {
    Icon& icon = FIcons[i];
    if (ws.IsWindow(icon.Window) && ws.IsWindow(icon.Caption)) {
      FIcons[kept++] = icon;
      continue;
    }
    Destroy(icon);
    FPlaces.Set(icon.Component, Waiting);
    FPending.push_back(icon.Component);
    lost = true;
  }
  if (!settled) FIcons.resize(kept);
  if (lost) Renumber(0);
  std::vector<const TComponent*> pending;
  pending.swap(FPending);
  // The icons made here have their captions sized to their names already.
  const std::size_t made = FIcons.size();
  for (const TComponent* c : pending) {
    const std::uint32_t* place = FPlaces.Find(c);
    if (!place || *place != Waiting) continue;
    // Make puts the new icon's place where the waiting mark stands.
    if (c->Owner() == &root && !c->InState(csDestroying) && HasDesignerIcon(*c)) Make(c);
    else FPlaces.Erase(c);
  }
  std::vector<std::size_t> sized;
  if (settled) sized = std::move(FSynced.Unnamed);
  else
    for (std::size_t i = 0; i < made; ++i) sized.push_back(i);
  std::vector<std::size_t> unnamed;
  for (std::size_t i : sized) {
    const Icon& icon = FIcons[i];
    TRect b = ws.BoundsOf(icon.Caption);
    const int width = CaptionWidth(icon.Component->Name());
    ws.SetBounds(icon.Caption, Bounds(b.Left + (b.Width() - width) / 2, b.Top, width, CaptionHeight));
    if (icon.Component->Name().empty()) unnamed.push_back(i);
  }
  for (std::size_t i = made; i < FIcons.size(); ++i)
    if (FIcons[i].Component->Name().empty()) unnamed.push_back(i);
  // Settled from here on only when every icon stands on one window.
  FSynced = {};
  HWND surface = FIcons.empty() ? 0 : ws.ParentOf(FIcons.front().Window);
  if (surface == 0 || (!settled && std::any_of(FIcons.begin(), FIcons.end(), [&](const Icon& icon) {
        return ws.ParentOf(icon.Window) != surface || ws.ParentOf(icon.Caption) != surface;
      })))
    return;
  if (settled && std::any_of(FIcons.begin() + static_cast<std::ptrdiff_t>(made), FIcons.end(),
                             [&](const Icon& icon) { return ws.ParentOf(icon.Window) != surface; }))
    return;
  FSynced = {&root, surface, ws.ChildStampsOf(surface), root.NamesGivenUp(), FIcons.size(), std::move(unnamed)};
}

void IconWindows::Make(const TComponent* component) {
  HWND surface = FSurface();
  WindowSystem& ws = WindowSystem::Current();
  if (!ws.IsWindow(surface)) {
    FPlaces.Erase(component);  // neither made nor waiting
    return;
  }
  TPoint p = DesignPosition(component->DesignInfo());
  DWORD style = WS_CHILD | WS_VISIBLE;
  // The caption is made right after its icon, so it stands directly in front of it.
  HWND icon = ws.CreateWindowHandle(IconClassName, surface, Bounds(p.X, p.Y, IconSize, IconSize), nullptr, style);
  const int width = CaptionWidth(component->Name());
  HWND caption = ws.CreateWindowHandle(
      IconClassName, surface, Bounds(CaptionLeft(p.X, width), p.Y + CaptionGap, width, CaptionHeight), nullptr, style);
  FPlaces.Set(component, static_cast<std::uint32_t>(FIcons.size()));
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
    ws.SetBounds(icon->Caption, Bounds(CaptionLeft(p.X, b.Width()), p.Y + CaptionGap, b.Width(), b.Height()));
  }
}

void IconWindows::PlaceAll() {
  for (const Icon& icon : FIcons) Place(icon.Component);
}

void IconWindows::Clear() {
  FSynced = {};
  for (Icon& icon : FIcons) Destroy(icon);
  FIcons.clear();
  FPlaces.Clear();
  FPending.clear();
}

const IconWindows::Icon* IconWindows::Find(const TComponent* component) const {
  const std::uint32_t* place = FPlaces.Find(component);
  return !place || *place == Waiting ? nullptr : &FIcons[*place];
}

HWND IconWindows::IconOf(const TComponent* component) const {
  const Icon* icon = Find(component);
  return icon ? icon->Window : 0;
}

HWND IconWindows::CaptionOf(const TComponent* component) const {
  const Icon* icon = Find(component);
  return icon ? icon->Caption : 0;
}

const IconWindows::Icon* IconWindows::ByWindow(HWND window) const {
  // The last icon made no later than the window, whose own windows are the only ones of the icons
  // between its window and the next icon's.
  const auto after =
      std::upper_bound(FIcons.begin(), FIcons.end(), window, [](HWND w, const Icon& icon) { return w < icon.Window; });
  if (window == 0 || after == FIcons.begin()) return nullptr;
  const Icon& icon = *(after - 1);
  return icon.Window == window || icon.Caption == window ? &icon : nullptr;
}

const TComponent* IconWindows::Owner(HWND window) const {
  const Icon* icon = ByWindow(window);
  return icon ? icon->Component : nullptr;
}

bool IconWindows::IsCaption(HWND window) const {
  const Icon* icon = ByWindow(window);
  return icon && icon->Caption == window;
}

std::vector<const TComponent*> IconWindows::Components() const {
  std::vector<const TComponent*> result;
  for (const Icon& icon : FIcons) result.push_back(icon.Component);
  return result;
}
