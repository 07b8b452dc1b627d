#pragma once
// The LCL's own layout of a container's children, as its form files give it: the space a control
// keeps around itself (BorderSpacing: Around on every side, plus Left, Top, Right and Bottom each
// on its own side), the space a container keeps between its edges and its children
// (ChildSizing.LeftRightSpacing and TopBottomSpacing) and between its children
// (ChildSizing.HorizontalSpacing and VerticalSpacing), and the sides of a control bound to a side,
// or the centre, of a sibling or of the container (AnchorSideLeft.Control and AnchorSideLeft.Side,
// and so on for the other sides). Where two of these spacings meet, the larger one holds. None of
// it is a property of ours: it is read as the form file gave it, so a save writes it unchanged.

#include "platform/controls/controls.h"

// A control's BorderSpacing, a side each, Around included; nothing when its file gives none.
TRect BorderSpacingOf(const TControl& control);
// The space a container keeps from its edges to its children, a side each.
TRect EdgeSpacingOf(const TControl& container);
// The space a container keeps between two of its children: across (X) and down (Y).
TPoint ChildSpacingOf(const TControl& container);
// Whether the container or any of its children has any of these in its form file.
bool UsesSideLayout(const TWinControl& container);
// Where a container's client area lies within its client rectangle, a side each, as its form file
// measured it: its Width and Height against its ClientWidth and ClientHeight (a group box's
// caption, a panel's border), the border sharing the sides and the bottom alike. Nothing when the
// file does not give both, for a page control's sheet, and for a form or frame of its own.
TRect ClientInsetsFromFile(const TWinControl& container);
