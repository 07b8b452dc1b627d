#pragma once
// The designer's icon windows in a picture: an icon, a raised square with the palette picture
// of its component's class, and the caption under it with the component's name.
//
// The icons stand where the designer put them. Their captions are laid out for the picture's own
// face, which may need more room than the designer measured: each is centred under its icon, kept
// within the area the icons stand on, and where it would run into a neighbouring caption or
// another icon it gives up the contested room (the two share it at the midpoint between their
// icons, or the one that needs less keeps all it needs) and ends in an ellipsis.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classes/component.h"
#include "platform/system/win_types.h"
#include "render/cairo_device.h"

class IconWindows;

class IconPictures {
 public:
  struct Caption {
    const TComponent* Component;
    TRect Box;         // on the screen
    std::string Text;  // the name, or as much of it as the box holds with an ellipsis
  };

  // Lays out the icons that the designer's icon windows give (nullptr: none) within area (on the
  // screen): those that show in it, less the components that their file nests in another (an
  // action in its list), which have no icon in the picture.
  void Prepare(const IconWindows* icons, const TRect& area, DeviceContext& dc);
  // Whether the window is one of the icons or captions laid out.
  bool Has(HWND window) const { return FWindows.count(window) != 0; }
  // Paints the icon or caption window within clip; origin is where the screen's (0, 0) lands on
  // the surface, and a caption lies on the surface's colour.
  void Paint(CairoDeviceContext& dc, HWND window, TPoint origin, const TRect& clip, TColor surface = clBtnFace) const;
  // The captions as the last Prepare laid them out, in the order of the designer's icons.
  const std::vector<Caption>& Captions() const { return FCaptions; }

  static DeviceContext::FontSpec Font();

 private:
  struct Shown {
    const TComponent* Component;
    int Caption;  // the index into FCaptions of a caption window, -1 for an icon
  };
  int TextWidth(const std::string& text, DeviceContext& dc);
  int TextHeight(DeviceContext& dc);

  std::unordered_map<HWND, Shown> FWindows;
  std::vector<Caption> FCaptions;
  std::unordered_map<std::string, int> FWidths;  // text widths measured, by text
  int FTextHeight = 0;
};
