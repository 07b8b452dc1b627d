#include "render/drawing_layout.h"

#include <algorithm>

#include "platform/controls/anchor_sides.h"
#include "platform/controls/menus.h"
#include "platform/controls/page_area.h"
#include "render/look_kit.h"
#include "render/property_values.h"
#include "render/stand_in_look.h"

namespace {
// The room an auto-sized tool button leaves on each side of its caption.
constexpr int CaptionMargin = 4;
}  // namespace

bool IsOfClass(const TControl& control, const char* className) {
  return control.ClassType().InheritsFromName(className);
}

DrawingLayout::DrawingLayout(const TWinControl& root, const OtherFormLookup* others) : FOthers(others) {
  const PropertyValues values(root);
  if (std::string menu = values.Text("Menu"); !menu.empty()) FMenu = dynamic_cast<TMainMenu*>(root.FindComponent(menu));
  Walk(root);
}

void DrawingLayout::Walk(const TWinControl& parent) {
  if (IsOfClass(parent, "TCustomTabControl")) PlaceSheets(parent);
  if (IsOfClass(parent, "TToolBar") || StandInFamilyOf(parent) == StandInFamily::ToolBar) PlaceToolButtons(parent);
  for (const TControl* child : parent.ControlList()) {
    auto* win = dynamic_cast<const TWinControl*>(child);
    if (!win) continue;
    // A file that keeps a container's client size places the children within that client area.
    if (const TRect insets = ClientInsetsFromFile(*win); insets.Left > 0 || insets.Top > 0)
      FOffsets[win] = {insets.Left, insets.Top};
    Walk(*win);
  }
}

// The sheets stand where the page control's align pass put them (SheetAreaOf); the active page is
// ActivePage, else the first sheet.
void DrawingLayout::PlaceSheets(const TWinControl& pageControl) {
  const PropertyValues values(pageControl);
  std::vector<const TControl*> sheets;
  for (const TControl* child : pageControl.ControlList())
    if (IsTabSheet(*child)) sheets.push_back(child);
  const TSheetArea area = SheetAreaOf(pageControl);
  if (area.TabColumn > 0) FTabColumns[&pageControl] = area.TabColumn;
  const TRect page = area.Page;
  const std::string activeName = values.Text("ActivePage");
  const std::int64_t tabIndex = values.Integer("TabIndex", 0);
  const TControl* active = nullptr;
  for (const TControl* sheet : sheets)
    if (!activeName.empty() && SameText(sheet->Name(), activeName)) active = sheet;
  if (!active && !sheets.empty())
    active = sheets[static_cast<std::size_t>(std::clamp<std::int64_t>(tabIndex, 0, std::ssize(sheets) - 1))];
  FActive[&pageControl] = active;
  for (const TControl* sheet : sheets) Place(*sheet, page, sheet != active);
}

// A tool bar's buttons are ButtonWidth by ButtonHeight (a drop-down one has its arrow beside it,
// a separator is as wide as its file says, an AutoSize one on a bar that shows captions as wide as
// its caption needs, when that is wider); each stands where its file places it, in the order of
// those places, unless that would lay it over the one before it on its row (a caption wider in
// this face than in the file's): then it follows that one, as it does where the file gives no
// place, on a new row when the bar wraps and the row is full.
void DrawingLayout::PlaceToolButtons(const TWinControl& toolBar) {
  const PropertyValues bar(toolBar);
  const int buttonWidth = static_cast<int>(std::clamp<std::int64_t>(bar.Integer("ButtonWidth", 23), 1, 1000));
  const int buttonHeight = static_cast<int>(std::clamp<std::int64_t>(bar.Integer("ButtonHeight", 22), 1, 1000));
  const bool wraps = bar.Boolean("Wrapable", true);
  const bool captions = bar.Boolean("ShowCaptions", false);
  const int right = toolBar.ClientRect().Right;
  int x = static_cast<int>(std::clamp<std::int64_t>(bar.Integer("Indent", 0), 0, 1000)), y = 0;
  std::vector<const TControl*> buttons;
  for (const TControl* child : toolBar.ControlList())
    if (IsOfClass(*child, "TToolButton") && child->Shows()) buttons.push_back(child);
  if (std::all_of(buttons.begin(), buttons.end(), [](const TControl* b) { return PropertyValues(*b).InFile("Left"); }))
    std::stable_sort(buttons.begin(), buttons.end(), [](const TControl* a, const TControl* b) {
      return std::pair(a->Top(), a->Left()) < std::pair(b->Top(), b->Left());
    });
  bool first = true;
  for (const TControl* child : buttons) {
    const PropertyValues button(*child);
    const std::string style = button.Text("Style", "tbsButton");
    int width = buttonWidth, height = buttonHeight;
    if (style == "tbsSeparator" || style == "tbsDivider") {
      width = static_cast<int>(std::clamp<std::int64_t>(button.Integer("Width", 8), 1, 1000));
    } else {
      if (captions && button.Boolean("AutoSize", false) && button.Boolean("ShowCaption", true)) {
        TFont font;
        look::FontOf(*child, font);
        TCanvas canvas;
        canvas.SetFont(font);
        int wanted = canvas.TextWidth(ShownCaption(CaptionOf(*child, FOthers))) + 2 * CaptionMargin;
        // A bar that lists its captions shows the image beside the caption.
        if (bar.Boolean("List", false) && button.Integer("ImageIndex", -1) >= 0)
          if (const TComponent* images = LinkedComponent(toolBar, "Images", FOthers))
            wanted += ListImages(images).Size().X + 2;
        width = std::max(width, wanted);
      }
      if (style == "tbsDropDown") width += 13;
    }
    TRect bounds;
    if (button.InFile("Left")) {
      const bool over = !first && child->Top() == y && child->Left() < x;
      bounds = Bounds(over ? x : child->Left(), child->Top(), width, height);
    } else {
      if (wraps && x > 0 && x + width > right) {
        x = 0;
        y += buttonHeight;
      }
      bounds = Bounds(x, y, width, height);
    }
    x = bounds.Right;
    y = bounds.Top;
    first = false;
    Place(*child, bounds, false);
  }
}

void DrawingLayout::Place(const TControl& control, TRect bounds, bool hidden) {
  FIndex[&control] = FSized.size();
  FSized.push_back({&control, bounds, hidden});
}

TRect DrawingLayout::BoundsOf(const TControl& control) const {
  auto it = FIndex.find(&control);
  return it == FIndex.end() ? control.BoundsRect() : FSized[it->second].Bounds;
}

TPoint DrawingLayout::ClientOffset(const TControl& control) const {
  auto it = FOffsets.find(&control);
  return it == FOffsets.end() ? TPoint{} : it->second;
}

bool DrawingLayout::Hidden(const TControl& control) const {
  auto it = FIndex.find(&control);
  return it != FIndex.end() && FSized[it->second].Hidden;
}

int DrawingLayout::TabColumnWidth(const TControl& pageControl) const {
  auto it = FTabColumns.find(&pageControl);
  return it == FTabColumns.end() ? 0 : it->second;
}

const TControl* DrawingLayout::ActiveSheet(const TControl& pageControl) const {
  auto it = FActive.find(&pageControl);
  return it == FActive.end() ? nullptr : it->second;
}
