#pragma once
// The designer's icon windows: every non-visual component of a designed form shows as a bare
// child window of the form's window, class "TContainer", 28 by 28 client pixels, placed from its
// DesignInfo, with a caption window of the same class and another size made right after it (so
// that a walk of the form's children from the back meets each caption right after its icon).
// The windows are placed when they are made and when asked; moving them changes no DesignInfo.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/name_map.h"
#include "platform/system/win_types.h"
#include "platform/system/window_system.h"

// Whether the designer shows the component as an icon: a component that is not a control, except
// fields, menu items and actions, which the designer shows in their own editors.
bool HasDesignerIcon(const TComponent& component);

// The designer position held in a DesignInfo value: low 16 bits left, high 16 bits top, signed.
TPoint DesignPosition(std::int32_t designInfo);
std::int32_t MakeDesignInfo(int left, int top);

class IconWindows {
 public:
  static constexpr int IconSize = 28;
  static constexpr int CaptionHeight = 13;
  static constexpr int CaptionGap = 30;  // from the icon's top to its caption's top, centred under it

  // surface gives the window the icons stand on (0 when it has none).
  explicit IconWindows(std::function<HWND()> surface);
  ~IconWindows();
  IconWindows(const IconWindows&) = delete;
  IconWindows& operator=(const IconWindows&) = delete;

  // A component was inserted. While its constructor runs its class is not known yet, so the icon
  // is made by the next Sync.
  void Inserted(const TComponent* component);
  // Makes room for the places of that many components in all.
  void Reserve(std::size_t components);
  // The component is going or has gone: its windows go at once. It is not used.
  void Removed(const TComponent* component);
  // Makes the icons of the components inserted since the last call (those root still owns and that
  // show as icons), remakes icons whose windows went with the surface's, and sizes every caption
  // to its component's name.
  void Sync(const TComponent& root);
  // Places the component's icon and caption from its DesignInfo.
  void Place(const TComponent* component);
  void PlaceAll();
  // Destroys every icon window.
  void Clear();

  HWND IconOf(const TComponent* component) const;
  HWND CaptionOf(const TComponent* component) const;
  // The component whose icon or caption the window is, or nullptr.
  const TComponent* Owner(HWND window) const;
  bool IsCaption(HWND window) const;
  std::vector<const TComponent*> Components() const;  // in the order their icons were made

 private:
  struct Icon {
    const TComponent* Component;
    HWND Window;
    HWND Caption;
  };
  void Make(const TComponent* component);
  void Destroy(Icon& icon);
  const Icon* Find(const TComponent* component) const;
  // The icon whose window or caption the window is.
  const Icon* ByWindow(HWND window) const;

  // Puts FPlaces in line with FIcons from that position on.
  void Renumber(std::size_t from);

  // The place in FPlaces of a component that waits in FPending for its icon.
  static constexpr std::uint32_t Waiting = static_cast<std::uint32_t>(-1);

  // Places by component, as every component of a form that is read passes through it; a place
  // takes 32 bits, so that an entry is the room of two pointers.
  using PlaceMap = THashTable<const TComponent*, std::uint32_t, TPointerHash, std::equal_to<>>;

  std::function<HWND()> FSurface;
  // In the order made, so in the order of their windows' handles, which are never reused and
  // grow with each window made; each caption's handle lies between its icon's and the next icon's.
  std::vector<Icon> FIcons;
  // Each made icon's place in FIcons, or Waiting: a component is in at most one of the two lists.
  PlaceMap FPlaces;
  std::vector<const TComponent*> FPending;  // in insertion order, each once

  // What the last Sync found: the window that every icon stands on, its children's stamps and
  // the root's changes after the Sync, and the number of icons. Empty when it must look again.
  struct Synced {
    const TComponent* Root = nullptr;
    HWND Surface = 0;
    WindowSystem::ChildStamps Stamps;
    std::uint64_t RootNamesGivenUp = 0;
    std::size_t Icons = 0;
    std::vector<std::size_t> Unnamed;  // the icons whose components had no name
  };
  Synced FSynced;
};
