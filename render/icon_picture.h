#pragma once
// The designer's icon windows in a picture: an icon, a raised square with the palette picture
// of its component's class, and the caption window under it with the component's name.

#include <functional>

#include "platform/classes/component.h"
#include "platform/system/win_types.h"
#include "render/cairo_device.h"

// The component an icon or caption window of the designer belongs to, or nullptr.
using IconOwnerLookup = std::function<const TComponent*(HWND)>;

// Paints the icon or caption window within clip; origin is where the screen's (0, 0) lands on
// the surface, and a caption lies on the surface's colour. A component that its file nests in
// another one (an action in its list) has no icon in the picture.
void PaintIconWindow(CairoDeviceContext& dc, HWND window, TPoint origin, const TRect& clip,
                     const IconOwnerLookup& iconOwner, TColor surface = clBtnFace);
