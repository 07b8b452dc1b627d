#pragma once
// Where the designer draws what a form file leaves to the containers: a page control shows only its
// active sheet (where its align pass put them all), a tool bar sizes its buttons, a form with a main menu
// shows the menu bar above its client area, and some files place a container's children within
// a client area smaller than the container (a group box's caption, a panel's border). All of it
// is for the picture alone: the controls keep their own bounds, so none of it reaches a saved form.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/page_area.h"
#include "render/image_links.h"

class TMainMenu;

class DrawingLayout {
 public:
  // The height of the main menu bar: one row.
  static constexpr int MenuBarRow = 20;

  DrawingLayout() = default;
  // Lays out everything within root (a form or a frame). others, when given, finds the forms
  // that root's references name (it must outlive the layout).
  explicit DrawingLayout(const TWinControl& root, const OtherFormLookup* others = nullptr);

  // A control's bounds within its parent's client area, as drawn.
  TRect BoundsOf(const TControl& control) const;
  // Where the control's client area starts within its bounds.
  TPoint ClientOffset(const TControl& control) const;
  // A page control's sheet other than its active one.
  bool Hidden(const TControl& control) const;

  // The root's main menu, when it names one; nullptr otherwise.
  TMainMenu* MainMenu() const { return FMenu; }
  // The menu bar's height over the client area (0 without a main menu).
  int MenuBarHeight() const { return FMenu ? MenuBarRow : 0; }
  // The page control's sheet that shows, or nullptr.
  const TControl* ActiveSheet(const TControl& pageControl) const;
  // The width of a page control's column of tabs when they stand at its left or right; else 0.
  int TabColumnWidth(const TControl& pageControl) const;

  struct Placed {
    const TControl* Control;
    TRect Bounds;  // within the parent's client area
    bool Hidden;
  };
  // The controls whose bounds the layout gives, in the order of the tree.
  const std::vector<Placed>& Sized() const { return FSized; }
  // Where the components of other forms that the root's references name are found, or nullptr.
  const OtherFormLookup* OtherForms() const { return FOthers; }

 private:
  void Walk(const TWinControl& parent);
  void PlaceSheets(const TWinControl& pageControl);
  void PlaceToolButtons(const TWinControl& toolBar);
  void Place(const TControl& control, TRect bounds, bool hidden);

  std::unordered_map<const TControl*, std::size_t> FIndex;  // into FSized
  std::unordered_map<const TControl*, TPoint> FOffsets;
  std::unordered_map<const TControl*, const TControl*> FActive;
  std::unordered_map<const TControl*, int> FTabColumns;
  std::vector<Placed> FSized;
  TMainMenu* FMenu = nullptr;
  const OtherFormLookup* FOthers = nullptr;
};

// Whether a class is, or derives from, the standard class of that name.
bool IsOfClass(const TControl& control, const char* className);
