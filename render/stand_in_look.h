#pragma once
// How the catalogue's controls look in a picture. The platform does not implement them; their
// stand-ins only keep what the form file said. They are drawn plainly but recognisably by the
// family their class belongs to (buttons, edits, labels, panels, lists, grids, bars ...), with the
// texts, items, fonts and colours their file gave them.

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "render/drawing_layout.h"
#include "render/image_links.h"
#include "render/picture_data.h"

enum class StandInFamily {
  None,
  Button,
  SpeedButton,
  CheckBox,
  RadioButton,
  Edit,
  SpinEdit,
  EditButton,
  Memo,
  ComboBox,
  DatePicker,
  ListBox,
  CheckListBox,
  TreeView,
  ListView,
  Label,
  LinkLabel,
  Panel,
  GroupBox,
  RadioGroup,
  CheckGroup,
  StatusBar,
  Grid,
  Navigator,
  PageControl,
  TabSheet,
  ToolBar,
  ToolButton,
  TrackBar,
  ProgressBar,
  UpDown,
  ScrollBar,
  ScrollBox,
  Splitter,
  Bevel,
  Shape,
  PaintBox,
  Image,
  Other
};

// The family of a control's class, by the nearest class of its chain that names one; None for
// the platform's own painted classes. A speed button of a form (one with an owner) draws as its
// file says, while one a component makes for itself (the collector's) paints itself.
StandInFamily StandInFamilyOf(const TControl& control);

// The colour a control shows: its parent's (and so on up) while it takes its parent's, else its
// own. A colour left to the system (clDefault, or none at all) is the fallback for the control
// itself and the face for a parent; a root that takes its parent's colour shows the face.
TColor ShownColor(const TControl& control, TColor fallback);

// The width a control takes for its text when it sizes itself to it (a label with AutoSize on);
// 0 for every other control.
int StandInAutoWidth(const TControl& control, DeviceContext& dc);

// Draws the control in canvas (whose origin is the control's top-left), as large as the layout
// makes it, when its family has a look. Drawn before the control's own PaintTo, so that a control
// that paints itself shows on top.
// What cannot be drawn as the file says (a damaged picture) is told in warnings, when given.
void PaintStandIn(TControl& control, TCanvas& canvas, const DrawingLayout& layout,
                  std::vector<std::string>* warnings = nullptr);

// A tab of a page control or of a tab control as it is drawn, within the control's bounds as laid
// out: the sheet it shows (nullptr for a tab control's tab), its place among the tabs that show,
// whether it is the active one, and its caption as shown.
struct PageTab {
  const TControl* Sheet;
  int Index;
  TRect Bounds;
  bool Active;
  std::string Caption;
  int ImageWidth = 0;  // of the sheet's image from the page control's Images, left of the caption
};
// The tabs of a page control or a tab control, measured in the control's font on dc; none for
// any other control.
std::vector<PageTab> PageTabsOf(const TControl& control, DeviceContext& dc, const DrawingLayout& layout);

// The image at index of an image list, and the size it is drawn at: from the list's own Bitmap,
// or, for a list that shows the pictures of an image collection of the same form (a virtual
// image list), that collection's picture of the item's name, at the list's Width by Height.
bool ImageOfList(const TComponent& list, std::int64_t index, DecodedPicture& image, TPoint& size);
// The image of a component's ImageIndex (its action's, when it is linked to one and gives none
// itself) from the Images list of holder (a tool button's bar, a menu item's menu), which may be
// a list of another form that others finds.
bool ImageFromList(const TComponent& component, const TComponent& holder, DecodedPicture& image, TPoint& size,
                   const OtherFormLookup* others = nullptr);

// A caption as shown: a single '&' marks the accelerator and is not drawn, "&&" is an '&'.
std::string ShownCaption(const std::string& caption);
