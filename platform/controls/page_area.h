#pragma once
// Where a page control (or a tab control) of the standard libraries puts its sheets: the page
// beside its tabs. The align pass sizes the sheets by it and the pictures draw the tabs around it,
// so that what a form's state says of a sheet is what its picture shows.

#include "platform/controls/controls.h"

// A page control's row of tabs: one row, unless its TabHeight says otherwise.
inline constexpr int TabStripHeight = 20;

bool IsTabControl(const TControl& control);
bool IsTabSheet(const TControl& control);

struct TSheetArea {
  TRect Page;                   // where the sheets stand, within the page control's client area
  int TabRow = TabStripHeight;  // the height of a row of tabs (TabHeight when it is set)
  int TabColumn = 0;            // the width of the column of tabs at a side; 0 for a row of tabs
};

// Below the tabs, above them when they are at the bottom, beside their column when they are at a
// side, within a margin of the page's edge. A column of tabs is as wide as the widest caption of
// the sheets that show a tab (of a tab control's Tabs, when it has no such sheet), measured in the
// page control's font. One that shows no tabs (ShowTabs false) has neither row nor column.
TSheetArea SheetAreaOf(const TWinControl& pageControl);
