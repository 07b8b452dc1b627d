#include "platform/controls/page_area.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/classes/component_filer.h"

namespace {
std::optional<TFormValue> ValueOf(const TControl& control, std::string_view name) {
  return ReadPropertyValue(const_cast<TControl&>(control), name);
}

// A caption as a tab shows it: "&&" is an ampersand, any other "&" marks the next letter.
std::string ShownOnTab(const std::string& caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// The sides of a page, worked out in 64 bits, saturated to the 32-bit range.
using I = std::int64_t;
TRect Page(I left, I top, I right, I bottom) {
  return {SaturateInt(left), SaturateInt(top), SaturateInt(right), SaturateInt(bottom)};
}
}  // namespace

bool IsTabControl(const TControl& control) { return control.ClassType().InheritsFromName("TCustomTabControl"); }
bool IsTabSheet(const TControl& control) { return control.ClassType().InheritsFromName("TTabSheet"); }

TSheetArea SheetAreaOf(const TWinControl& pageControl) {
  const TRect client = pageControl.ClientRect();
  std::optional<TFormValue> height = ValueOf(pageControl, "TabHeight");
  const std::int64_t tabHeight =
      height && IsIntegerType(height->Type) ? std::clamp<std::int64_t>(height->Integer, 0, 200) : 0;
  // A page control that shows no tabs (ShowTabs false) gives its sheets its whole page.
  std::optional<TFormValue> shown = ValueOf(pageControl, "ShowTabs");
  if (shown && shown->Type == vaFalse) {
    TSheetArea area;
    area.TabRow = 0;
    area.Page = Page(I{client.Left} + 4, I{client.Top} + 4, std::max(I{client.Right} - 4, I{client.Left} + 4),
                     std::max(I{client.Bottom} - 4, I{client.Top} + 4));
    return area;
  }
  const int tabs = tabHeight > 0 ? static_cast<int>(tabHeight) : TabStripHeight;
  std::optional<TFormValue> position = ValueOf(pageControl, "TabPosition");
  const std::string where = position ? position->Text : std::string();
  TSheetArea area;
  area.TabRow = tabs;
  area.Page = Page(I{client.Left} + 4, I{client.Top} + tabs + 4, I{client.Right} - 4, I{client.Bottom} - 4);
  if (where == "tpBottom")
    area.Page = Page(I{client.Left} + 4, I{client.Top} + 4, I{client.Right} - 4, I{client.Bottom} - tabs - 4);
  if (where == "tpLeft" || where == "tpRight") {
    TCanvas canvas;
    canvas.SetFont(pageControl.Font());
    int column = TabStripHeight;
    bool sheetTabs = false;
    auto widen = [&](const std::string& caption) {
      column = std::max(column, canvas.TextWidth(ShownOnTab(caption)) + 12);
    };
    for (const TControl* sheet : pageControl.ControlList()) {
      if (!IsTabSheet(*sheet)) continue;
      std::optional<TFormValue> visible = ValueOf(*sheet, "TabVisible");
      if (visible && visible->Type == vaFalse) continue;
      sheetTabs = true;
      widen(sheet->Caption());
    }
    // A tab control without sheets shows the texts of its Tabs.
    if (!sheetTabs)
      if (std::optional<TFormValue> texts = ValueOf(pageControl, "Tabs.Strings"); texts && texts->Type == vaList)
        for (const TFormValue& text : texts->Items)
          if (IsStringType(text.Type)) widen(text.Text);
    area.TabColumn = column;
    area.Page = where == "tpLeft"
                    ? Page(I{client.Left} + column + 4, I{client.Top} + 4, I{client.Right} - 4, I{client.Bottom} - 4)
                    : Page(I{client.Left} + 4, I{client.Top} + 4, I{client.Right} - column - 4, I{client.Bottom} - 4);
  }
  area.Page.Right = std::max(area.Page.Right, area.Page.Left);
  area.Page.Bottom = std::max(area.Page.Bottom, area.Page.Top);
  return area;
}
