#include "render/stand_in_look.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/tabs.h"
#include "platform/designer/stand_in.h"
#include "render/property_values.h"

namespace {

struct FamilyName {
  const char* Class;
  StandInFamily Family;
};

// Searched for each class of the chain from the most derived up, so the nearest one decides
// (a TDBNavigator is a panel underneath, but looks like a navigator).
constexpr FamilyName Families[] = {
    {"TDBNavigator", StandInFamily::Navigator},
    {"TBitBtn", StandInFamily::Button},
    {"TButton", StandInFamily::Button},
    {"TCustomCheckBox", StandInFamily::CheckBox},
    {"TRadioButton", StandInFamily::RadioButton},
    {"TCustomMemo", StandInFamily::Memo},
    {"TCustomEdit", StandInFamily::Edit},
    {"TCustomCombo", StandInFamily::ComboBox},
    {"TDBLookupComboBox", StandInFamily::ComboBox},
    {"TCustomListBox", StandInFamily::ListBox},
    {"TDBLookupListBox", StandInFamily::ListBox},
    {"TCustomListView", StandInFamily::ListBox},
    {"TCustomTreeView", StandInFamily::ListBox},
    {"TCustomLabel", StandInFamily::Label},
    {"TCustomGroupBox", StandInFamily::GroupBox},
    {"TCustomPanel", StandInFamily::Panel},
    {"TToolWindow", StandInFamily::Panel},
    {"TScrollingWinControl", StandInFamily::Panel},
    {"TCustomStatusBar", StandInFamily::StatusBar},
    {"TCustomGrid", StandInFamily::Grid},
    {"TCustomTabControl", StandInFamily::PageControl},
    {"TToolButton", StandInFamily::ToolButton},
    {"TBevel", StandInFamily::Bevel},
    {"TShape", StandInFamily::Bevel},
    {"TImage", StandInFamily::Image},
    {"TDBImage", StandInFamily::Image},
};

const TFormValue* Streamed(const PropertyValues& values, std::string_view name) { return values.Find(name); }

std::string ShownCaptionOf(const TControl& control) { return ShownCaption(CaptionOf(control)); }

void Text(TCanvas& canvas, const TRect& box, int x, int y, const std::string& text, TColor color) {
  canvas.Font().SetColor(color);
  canvas.TextRect(box, x, y, text);
}

void CenteredText(TCanvas& canvas, const TRect& box, const std::string& text, TColor color) {
  if (text.empty()) return;
  int x = box.Left + (box.Width() - canvas.TextWidth(text)) / 2;
  int y = box.Top + (box.Height() - canvas.TextHeight(text)) / 2;
  Text(canvas, box, x, y, text, color);
}

void Face(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.Brush.Color = color;
  canvas.FillRect(r);
}

void Field(TCanvas& canvas, const TRect& r, TColor color) {
  Face(canvas, r, color);
  canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

// A small square with a raised face, for the drop-down and scroll buttons.
void SmallButton(TCanvas& canvas, const TRect& r) {
  Face(canvas, r, clBtnFace);
  canvas.DrawEdge(r, EDGE_RAISED, BF_RECT);
}

// A downward triangle centred in r.
void DownArrow(TCanvas& canvas, const TRect& r) {
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2 - 1;
  canvas.Pen.Color = clBtnText;
  for (int i = 0; i < 4; ++i) {
    canvas.MoveTo(cx - 3 + i, cy + i);
    canvas.LineTo(cx + 4 - i, cy + i);
  }
}

struct GridColumn {
  int Width;
  std::string Title;
};

// A data grid shows its Columns (the indicator column first), a title row and, with no data
// behind it, one empty row; other grids show ColCount by RowCount cells of their default size.
void PaintGrid(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  Field(canvas, r, values.Color("Color", clWindow));
  std::int64_t colWidth = 64, rowHeight = 24, fixedRows = 1, fixedCols = 1, colCount = 5, rowCount = 5;
  colWidth = values.Integer("DefaultColWidth", colWidth);
  rowHeight = values.Integer("DefaultRowHeight", rowHeight);
  fixedRows = values.Integer("FixedRows", fixedRows);
  fixedCols = values.Integer("FixedCols", fixedCols);
  colCount = values.Integer("ColCount", colCount);
  rowCount = values.Integer("RowCount", rowCount);
  colWidth = std::clamp<std::int64_t>(colWidth, 4, 1000);
  std::vector<GridColumn> columns;
  const bool dataGrid = control.ClassType().InheritsFromName("TCustomDBGrid");
  if (dataGrid) {
    rowHeight = 18;
    fixedRows = 1;
    fixedCols = 1;
    rowCount = 2;
    columns.push_back({11, {}});
    if (const TFormValue* list = Streamed(values, "Columns"); list && list->Type == vaCollection) {
      for (const TFormCollectionItem& item : list->Collection) {
        GridColumn column{static_cast<int>(colWidth), {}};
        std::string field;
        for (const TFormProperty& p : item.Properties) {
          if (SameText(p.Name, "Title.Caption")) column.Title = p.Value.Text;
          if (SameText(p.Name, "FieldName")) field = p.Value.Text;
          if (SameText(p.Name, "Width") && IsIntegerType(p.Value.Type))
            column.Width = static_cast<int>(std::clamp<std::int64_t>(p.Value.Integer, 0, 2000));
        }
        if (column.Title.empty()) column.Title = field;
        columns.push_back(column);
      }
    }
  } else {
    for (std::int64_t i = 0; i < std::clamp<std::int64_t>(colCount, 0, 200); ++i)
      columns.push_back({static_cast<int>(colWidth), {}});
  }
  rowHeight = std::clamp<std::int64_t>(rowHeight, 4, 1000);
  rowCount = std::clamp<std::int64_t>(rowCount, 0, 500);
  const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  const int h = static_cast<int>(rowHeight);
  int y = inner.Top;
  for (int row = 0; row < rowCount && y < inner.Bottom; ++row, y += h) {
    int x = inner.Left;
    for (std::size_t col = 0; col < columns.size() && x < inner.Right; ++col) {
      const int w = columns[col].Width;
      const TRect cell{x, y, x + w, y + h};
      if (row < fixedRows || static_cast<std::int64_t>(col) < fixedCols) {
        Face(canvas, cell, clBtnFace);
        canvas.DrawEdge(cell, EDGE_RAISED, BF_RECT);
        const std::string& title = columns[col].Title;
        if (row == 0 && !title.empty())
          Text(canvas, Rect(x + 1, y + 1, x + w - 2, y + h - 1), x + 3, y + (h - canvas.TextHeight(title)) / 2, title,
               clBtnText);
      } else {
        canvas.Pen.Color = clSilver;
        canvas.MoveTo(x + w - 1, y);
        canvas.LineTo(x + w - 1, y + h);
        canvas.MoveTo(x, y + h - 1);
        canvas.LineTo(x + w, y + h - 1);
      }
      x += w;
    }
  }
  canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void PaintStatusBar(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  Face(canvas, r, clBtnFace);
  canvas.Pen.Color = clBtnHighlight;
  canvas.MoveTo(r.Left, r.Top);
  canvas.LineTo(r.Right, r.Top);
  std::vector<std::pair<std::string, int>> panels;
  if (const TFormValue* v = Streamed(values, "Panels"); v && v->Type == vaCollection) {
    for (const TFormCollectionItem& item : v->Collection) {
      std::string text;
      int width = 50;
      for (const TFormProperty& p : item.Properties) {
        if (SameText(p.Name, "Text")) text = p.Value.Text;
        if (SameText(p.Name, "Width") && IsIntegerType(p.Value.Type)) width = static_cast<int>(p.Value.Integer);
      }
      panels.emplace_back(text, std::clamp(width, 0, 10000));
    }
  }
  bool simple = values.Boolean("SimplePanel", panels.empty());
  if (simple) panels = {{values.Text("SimpleText"), r.Width()}};
  int x = r.Left;
  for (std::size_t i = 0; i < panels.size() && x < r.Right; ++i) {
    // The last panel takes what is left, as the platform's status bar does.
    int right = i + 1 == panels.size() ? r.Right - 16 : std::min(x + panels[i].second, r.Right);
    TRect cell{x, r.Top + 2, std::max(right - 2, x), r.Bottom};
    canvas.DrawEdge(cell, BDR_SUNKENOUTER, BF_RECT);
    Text(canvas, cell, cell.Left + 2, cell.Top + (cell.Height() - canvas.TextHeight(panels[i].first)) / 2,
         panels[i].first, clBtnText);
    x = right;
  }
  // The size grip: three diagonal pairs of lines in the corner.
  for (int i = 0; i < 3; ++i) {
    int d = 4 * i + 3;
    canvas.Pen.Color = clBtnHighlight;
    canvas.MoveTo(r.Right - d - 1, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Bottom - d - 2);
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(r.Right - d, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Bottom - d - 1);
  }
}

void PaintNavigator(TCanvas& canvas, const TRect& r) {
  constexpr int buttons = 10;
  int w = std::max(r.Width() / buttons, 1);
  for (int i = 0; i < buttons; ++i) {
    TRect b{r.Left + i * w, r.Top, i + 1 == buttons ? r.Right : r.Left + (i + 1) * w, r.Bottom};
    SmallButton(canvas, b);
    // A mark per button: arrows for the moves, a square for the others.
    int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    canvas.Brush.Color = i < 4 ? clNavy : clGreen;
    canvas.FillRect(Rect(cx - 2, cy - 2, cx + 3, cy + 3));
  }
}

// The tabs in a row along the top (or the bottom), the active one raised and joined to the page.
void PaintPageControl(TControl& control, TCanvas& canvas, const TRect& r, const DrawingLayout& layout) {
  const PropertyValues values(control);
  Face(canvas, r, clBtnFace);
  struct Tab {
    std::string Caption;
    bool Active;
  };
  std::vector<Tab> tabs;
  const TControl* active = layout.ActiveSheet(control);
  if (auto* win = dynamic_cast<TWinControl*>(&control)) {
    for (TControl* child : win->ControlList())
      if (IsOfClass(*child, "TTabSheet") && PropertyValues(*child).Boolean("TabVisible", true))
        tabs.push_back({ShownCaptionOf(*child), child == active});
  }
  if (tabs.empty()) {
    const std::int64_t index = values.Integer("TabIndex", 0);
    for (const std::string& text : values.Strings("Tabs.Strings"))
      tabs.push_back({ShownCaption(text), std::ssize(tabs) == index});
  }
  const int strip = DrawingLayout::TabStripHeight;
  const bool bottom = values.Text("TabPosition") == "tpBottom";
  const TRect page =
      bottom ? Rect(r.Left, r.Top, r.Right, r.Bottom - strip) : Rect(r.Left, r.Top + strip, r.Right, r.Bottom);
  canvas.DrawEdge(page, EDGE_RAISED, BF_RECT);
  int x = r.Left + 2;
  for (const Tab& t : tabs) {
    const int w = canvas.TextWidth(t.Caption) + 12;
    const int lift = t.Active ? 2 : 0;
    TRect tab = bottom ? Rect(x - lift, page.Bottom - 1, x + w + lift, r.Bottom - 2 + lift)
                       : Rect(x - lift, r.Top + 2 - lift, x + w + lift, page.Top + 1);
    Face(canvas, tab, clBtnFace);
    canvas.DrawEdge(tab, EDGE_RAISED, bottom ? (BF_LEFT | BF_BOTTOM | BF_RIGHT) : (BF_LEFT | BF_TOP | BF_RIGHT));
    Text(canvas, tab, x + 6, tab.Top + (tab.Height() - canvas.TextHeight(t.Caption)) / 2, t.Caption, clBtnText);
    x += w;
  }
}

// A tool button: flat, its caption centred (the bar's images come with the pictures); a
// separator is a gap with a groove in its middle.
void PaintToolButton(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  const std::string style = values.Text("Style", "tbsButton");
  if (style == "tbsSeparator" || style == "tbsDivider") {
    const int mid = (r.Left + r.Right) / 2 - 1;
    canvas.DrawEdge(Rect(mid, r.Top + 2, mid + 2, r.Bottom - 2), BDR_SUNKENOUTER, BF_LEFT | BF_RIGHT);
    return;
  }
  if (values.Boolean("Down", false)) canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  const bool flatBar = control.Parent() && PropertyValues(*control.Parent()).Boolean("Flat", false);
  if (!flatBar && !values.Boolean("Down", false)) canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
  TRect face = r;
  if (style == "tbsDropDown") {
    face.Right -= 13;
    DownArrow(canvas, Rect(face.Right, r.Top, r.Right, r.Bottom));
  }
  const bool captions = control.Parent() && PropertyValues(*control.Parent()).Boolean("ShowCaptions", false);
  if (captions) CenteredText(canvas, face, ShownCaptionOf(control), clBtnText);
}

}  // namespace

namespace {

// The family named by the nearest class of the chain above the platform's own classes; None when
// none is named. Asked at every paint of every control, so each class is looked at once (class
// information lives for the process).
StandInFamily FamilyOfClass(const TClassInfo& cls) {
  static std::unordered_map<const TClassInfo*, StandInFamily> known;
  if (auto it = known.find(&cls); it != known.end()) return it->second;
  StandInFamily family = StandInFamily::None;
  for (const TClassInfo* c = &cls; c && family == StandInFamily::None; c = c->Parent) {
    if (c == &TCustomControl::StaticClass() || c == &TGraphicControl::StaticClass() ||
        c == &TWinControl::StaticClass() || c == &TControl::StaticClass())
      break;
    for (const FamilyName& f : Families)
      if (c->Name == f.Class) {
        family = f.Family;
        break;
      }
  }
  known.emplace(&cls, family);
  return family;
}

}  // namespace

StandInFamily StandInFamilyOf(const TControl& control) {
  if (dynamic_cast<const TCustomForm*>(&control) || dynamic_cast<const TSpeedButton*>(&control) ||
      dynamic_cast<const TTabSet*>(&control))
    return StandInFamily::None;
  StandInFamily family = FamilyOfClass(control.ClassType());
  if (family != StandInFamily::None) return family;
  // A stand-in of a class without a look of its own still shows where it is; a control whose
  // class is implemented paints itself.
  return IsStandIn(control) ? StandInFamily::Other : StandInFamily::None;
}

int StandInAutoWidth(const TControl& control, DeviceContext& dc) {
  const PropertyValues values(control);
  if (StandInFamilyOf(control) != StandInFamily::Label || !values.Boolean("AutoSize", true)) return 0;
  std::string caption = ShownCaptionOf(control);
  return dc.TextExtent(caption.empty() ? control.Name() : caption, control.Font().Spec()).X;
}

void PaintStandIn(TControl& control, TCanvas& canvas, const DrawingLayout& layout) {
  const PropertyValues values(control);
  StandInFamily family = StandInFamilyOf(control);
  if (family == StandInFamily::None) return;
  canvas.SetFont(*control.Font());
  const TRect r = control.ClientRect();
  const std::string caption = ShownCaptionOf(control);
  switch (family) {
    case StandInFamily::None: return;
    case StandInFamily::Button:
      Face(canvas, r, clBtnFace);
      canvas.DrawEdge(r, EDGE_RAISED, BF_RECT);
      CenteredText(canvas, r, caption, clBtnText);
      return;
    case StandInFamily::CheckBox:
    case StandInFamily::RadioButton: {
      int box = 13;
      int top = (r.Height() - box) / 2;
      Field(canvas, Bounds(0, top, box, box), clWindow);
      if (values.Boolean("Checked", false)) {
        canvas.Brush.Color = clWindowText;
        canvas.FillRect(Bounds(4, top + 4, 5, 5));
      }
      Text(canvas, r, box + 4, (r.Height() - canvas.TextHeight(caption)) / 2, caption, clWindowText);
      return;
    }
    case StandInFamily::Edit:
    case StandInFamily::Memo:
    case StandInFamily::ComboBox: {
      Field(canvas, r, values.Color("Color", clWindow));
      std::string text = values.Text("Text");
      if (text.empty()) {
        if (const TFormValue* lines = Streamed(values, "Lines.Strings");
            lines && lines->Type == vaList && !lines->Items.empty())
          text = lines->Items.front().Text;
      }
      if (text.empty() && family != StandInFamily::Memo) text = control.Name();
      TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
      int y = family == StandInFamily::Memo ? 3 : (r.Height() - canvas.TextHeight(text)) / 2;
      Text(canvas, inner, 4, y, text, clWindowText);
      if (family == StandInFamily::ComboBox) {
        TRect button{r.Right - 2 - 16, r.Top + 2, r.Right - 2, r.Bottom - 2};
        SmallButton(canvas, button);
        DownArrow(canvas, button);
      }
      return;
    }
    case StandInFamily::ListBox:
      Field(canvas, r, values.Color("Color", clWindow));
      Text(canvas, Rect(2, 2, r.Right - 2, r.Bottom - 2), 4, 3, control.Name(), clGrayText);
      return;
    case StandInFamily::Label: {
      TColor color = values.Color("Color", clNone);
      if (color != clNone && !values.Boolean("Transparent", false)) Face(canvas, r, color);
      const std::string& text = caption.empty() ? control.Name() : caption;
      // An auto-sized label is as wide as its text (see StandInAutoWidth).
      TRect box = r;
      if (values.Boolean("AutoSize", true)) box.Right = std::max(box.Right, canvas.TextWidth(text));
      Text(canvas, box, 0, 0, text, control.Font()->Color());
      return;
    }
    case StandInFamily::Panel: {
      Face(canvas, r, values.Color("Color", clBtnFace));
      std::string outer = values.Text("BevelOuter");
      if (outer != "bvNone") canvas.DrawEdge(r, outer == "bvLowered" ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      CenteredText(canvas, r, caption, clBtnText);
      return;
    }
    case StandInFamily::GroupBox: {
      Face(canvas, r, values.Color("Color", clBtnFace));
      int mid = canvas.TextHeight("Wg") / 2;
      TRect frame{r.Left, r.Top + mid, r.Right, r.Bottom};
      canvas.DrawEdge(frame, BDR_SUNKENOUTER, BF_RECT);
      canvas.DrawEdge(Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom), BDR_RAISEDINNER, BF_RECT);
      if (!caption.empty()) {
        int w = canvas.TextWidth(caption);
        Face(canvas, Rect(7, 0, 9 + w + 2, mid * 2), clBtnFace);
        Text(canvas, r, 9, 0, caption, clBtnText);
      }
      return;
    }
    case StandInFamily::StatusBar: PaintStatusBar(control, canvas, r); return;
    case StandInFamily::Grid: PaintGrid(control, canvas, r); return;
    case StandInFamily::Navigator: PaintNavigator(canvas, r); return;
    case StandInFamily::PageControl: PaintPageControl(control, canvas, r, layout); return;
    case StandInFamily::ToolButton: PaintToolButton(control, canvas, r); return;
    case StandInFamily::Bevel: canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT); return;
    case StandInFamily::Image:
      Field(canvas, r, clWindow);
      canvas.Pen.Color = clSilver;
      canvas.MoveTo(2, 2);
      canvas.LineTo(r.Right - 2, r.Bottom - 2);
      canvas.MoveTo(r.Right - 3, 2);
      canvas.LineTo(1, r.Bottom - 2);
      return;
    case StandInFamily::Other:
      if (dynamic_cast<TWinControl*>(&control)) {
        Face(canvas, r, values.Color("Color", clBtnFace));
        canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
      } else {
        canvas.Pen.Color = clBtnShadow;
        canvas.MoveTo(0, 0);
        canvas.LineTo(r.Right - 1, 0);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(0, r.Bottom - 1);
        canvas.LineTo(0, 0);
      }
      CenteredText(canvas, r, caption.empty() ? control.Name() : caption, clBtnText);
      return;
  }
}

std::string ShownCaption(const std::string& caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&') shown += caption[i];
      else shown += '&';
      continue;
    }
    shown += caption[i];
  }
  return shown;
}
