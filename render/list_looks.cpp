/*
 * Paints memos, list boxes, grids, status bars, navigators and images as they would look on a
 * form, and formats the text of a date picker. Properties are read through PropertyValues, with
 * defaults for what the form leaves out. Memo, list box and grid work inward: frame, then scroll
 * bars, then content in the area the bars leave. No state is kept between calls, and check states
 * or pictures that cannot be decoded become warnings if the caller gave a list for them.
 */
#include "render/list_looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "render/cairo_device.h"
#include "render/look_kit.h"
#include "render/picture_data.h"
#include "render/stored_items.h"

using namespace look;

namespace {

// A stored height counts only when positive, and is capped at 500 before it is narrowed to int;
// otherwise the font decides.
int ItemHeight(const PropertyValues& values, TCanvas& canvas) {
  const std::int64_t stored = values.Integer("ItemHeight", 0);
  return stored > 0 ? static_cast<int>(std::min<std::int64_t>(stored, 500)) : canvas.TextHeight("Wg") + 2;
}

// Rows of text from the top of inner, one a line, as far as they fit.
// With checks, each row has its box, checked or greyed as its state says (none: unchecked).
void Rows(TCanvas& canvas, const TRect& inner, const std::vector<std::string>& rows, int height, bool checks,
          const std::vector<std::uint8_t>& states, TColor color, std::int64_t selected) {
  int y = inner.Top;
  for (std::size_t i = 0; i < rows.size() && y < inner.Bottom; ++i, y += height) {
    const TRect row{inner.Left, y, inner.Right, y + height};
    TColor text = color;
    if (static_cast<std::int64_t>(i) == selected) {
      Face(canvas, row, clHighlight);
      text = clHighlightText;
    }
    int x = inner.Left + 2;
    if (checks) {
      const std::uint8_t state = i < states.size() ? states[i] : 0;
      // States 1 and 2 both carry the mark, and any other value leaves the box empty. The box
      // counts as 13 pixels: in a row 17 high it starts 2 below the top.
      CheckMark(canvas, x, y + (height - 13) / 2, state == 1 || state == 2, false, state != 2);
      x += 17;
    }
    Text(canvas, row, x, y + (height - canvas.TextHeight(rows[i])) / 2, rows[i], text);
  }
}

}  // namespace

void PaintMemo(TControl& control, TCanvas& canvas, const TRect& r, TColor color) {
  const PropertyValues values(control);
  if (values.Text("BorderStyle") != "bsNone") Field(canvas, r, color);
  else Face(canvas, r, color);
  const TRect inner = PaintScrollBars(canvas, Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2),
                                      ScrollBarsOf(values.Text("ScrollBars")));
  const std::vector<std::string> lines = values.Strings("Lines.Strings");
  std::string text;
  // Joined into one text so that PlacedText can wrap and align it as a whole; empty lines are
  // kept.
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  PlacedText(canvas, Rect(inner.Left + 2, inner.Top + 1, inner.Right - 2, inner.Bottom), text,
             AlignmentOf(values.Text("Alignment")), VAlign::Top, values.Boolean("WordWrap", true),
             TextColor(control, canvas.Font().Color()));
}

void PaintListBox(TControl& control, TCanvas& canvas, const TRect& r, TColor color, bool checks,
                  std::vector<std::string>* warnings) {
  const PropertyValues values(control);
  Field(canvas, r, color);
  std::vector<std::string> items = values.Strings("Items.Strings");
  std::vector<std::uint8_t> states;
  // Only a list with check boxes looks for Data. If decoding fails, the rows are still drawn.
  if (const TFormValue* data = checks ? values.Find("Data") : nullptr; data && data->Type == vaBinary) {
    std::string error;
    if (!DecodeCheckStates(data->Text, states, error) && warnings)
      warnings->push_back(control.Name() + ".Data: " + error);
  }
  // A sorted list keeps each item's state with it.
  if (values.Boolean("Sorted", false)) {
    // Sorts positions, not texts, so that items and states are rearranged alike. Items b, a with
    // the single state 1 give the order 1, 0: the items become a, b and the states 0, 1, where the
    // 0 fills in for a, which had none. Equal texts keep their stored order, and capitals come
    // before small letters, as the comparison is by bytes.
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a] < items[b]; });
    std::vector<std::string> sortedItems;
    std::vector<std::uint8_t> sortedStates;
    for (std::size_t i : order) {
      sortedItems.push_back(items[i]);
      if (i < states.size()) sortedStates.push_back(states[i]);
      else if (!states.empty()) sortedStates.push_back(0);
    }
    items = std::move(sortedItems);
    states = std::move(sortedStates);
  }
  const int height = ItemHeight(values, canvas);
  TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  // A list longer than its box has a vertical scroll bar.
  if (static_cast<std::int64_t>(items.size()) * height > inner.Height())
    inner = PaintScrollBars(canvas, inner, Bars{true, false});
  // ItemIndex is matched against the rows as drawn, so in a sorted list it counts sorted
  // positions.
  Rows(canvas, inner, items, height, checks, states, TextColor(control, canvas.Font().Color()),
       values.Integer("ItemIndex", -1));
}

namespace {

struct GridColumn {
  int Width;
  std::string Title;
};

}  // namespace

// A data grid shows its Columns (the indicator column first), a title row and, with no data
// behind it, one empty row; other grids show ColCount by RowCount cells of their default size
// (ColWidths and RowHeights where the file has them), the fixed ones raised. A grid larger than
// its box has scroll bars where its ScrollBars allow them.
void PaintGrid(TControl& control, TCanvas& canvas, const TRect& r, TColor color) {
  const PropertyValues values(control);
  Field(canvas, r, color);
  std::int64_t colWidth = std::clamp<std::int64_t>(values.Integer("DefaultColWidth", 64), 4, 1000);
  std::int64_t rowHeight = values.Integer("DefaultRowHeight", 24);
  std::int64_t fixedRows = values.Integer("FixedRows", 1), fixedCols = values.Integer("FixedCols", 1);
  std::int64_t colCount = values.Integer("ColCount", 5), rowCount = values.Integer("RowCount", 5);
  std::vector<GridColumn> columns;
  // Heights by row number; a row past the end takes rowHeight, as do all rows of a data grid.
  std::vector<int> rowHeights;
  const bool dataGrid = control.ClassType().InheritsFromName("TCustomDBGrid");
  if (dataGrid) {
    // These replace the figures read above: the title row and one empty row make 2, and the
    // indicator is the one fixed column.
    rowHeight = 18;
    fixedRows = 1;
    fixedCols = 1;
    rowCount = 2;
    columns.push_back({11, {}});
    for (const TFormCollectionItem& item : values.Collection("Columns")) {
      GridColumn column{static_cast<int>(colWidth), {}};
      if (const TFormValue* v = ItemValue(item, "Title.Caption"); v && IsStringType(v->Type)) column.Title = v->Text;
      if (const TFormValue* v = ItemValue(item, "FieldName"); v && column.Title.empty() && IsStringType(v->Type))
        column.Title = v->Text;
      if (const TFormValue* v = ItemValue(item, "Width"); v && IsIntegerType(v->Type))
        column.Width = static_cast<int>(std::clamp<std::int64_t>(v->Integer, 0, 2000));
      columns.push_back(column);
    }
  } else {
    const TFormValue* widths = values.Find("ColWidths");
    // At most 200 columns are built, whatever ColCount says. A width that is missing or not an
    // integer leaves the default, while a stored 0 is kept and the column takes no room.
    for (std::int64_t i = 0; i < std::clamp<std::int64_t>(colCount, 0, 200); ++i) {
      int w = static_cast<int>(colWidth);
      if (widths && widths->Type == vaList && i < std::ssize(widths->Items) &&
          IsIntegerType(widths->Items[static_cast<std::size_t>(i)].Type))
        w = static_cast<int>(std::clamp<std::int64_t>(widths->Items[static_cast<std::size_t>(i)].Integer, 0, 2000));
      columns.push_back({w, {}});
    }
    if (const TFormValue* heights = values.Find("RowHeights"); heights && heights->Type == vaList)
      for (const TFormValue& h : heights->Items)
        rowHeights.push_back(IsIntegerType(h.Type) ? static_cast<int>(std::clamp<std::int64_t>(h.Integer, 0, 1000))
                                                   : 0);
  }
  rowHeight = std::clamp<std::int64_t>(rowHeight, 4, 1000);
  rowCount = std::clamp<std::int64_t>(rowCount, 0, 500);
  TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  int total = 0, totalHeight = 0;
  for (const GridColumn& c : columns) total += c.Width;
  for (int row = 0; row < rowCount; ++row)
    totalHeight +=
        row < std::ssize(rowHeights) ? rowHeights[static_cast<std::size_t>(row)] : static_cast<int>(rowHeight);
  Bars allowed = ScrollBarsOf(values.Text("ScrollBars", "ssBoth"));
  // A bar needs both permission and content larger than the box: an indicator of 11 and five
  // columns of 64 total 331, so a box 300 wide gets the horizontal one.
  Bars bars{allowed.Vertical && totalHeight > inner.Height(), allowed.Horizontal && total > inner.Width()};
  inner = PaintScrollBars(canvas, inner, bars);
  const TColor fixedColor = values.Color("FixedColor", clBtnFace);
  int y = inner.Top;
  for (int row = 0; row < rowCount && y < inner.Bottom; ++row) {
    const int h =
        row < std::ssize(rowHeights) ? rowHeights[static_cast<std::size_t>(row)] : static_cast<int>(rowHeight);
    int x = inner.Left;
    for (std::size_t col = 0; col < columns.size() && x < inner.Right; ++col) {
      const int w = columns[col].Width;
      // The fill stops at the inner area, but edges, lines and titles are placed by the full w and
      // h.
      const TRect cell{x, y, std::min(x + w, inner.Right), std::min(y + h, inner.Bottom)};
      if (row < fixedRows || static_cast<std::int64_t>(col) < fixedCols) {
        Face(canvas, cell, fixedColor);
        canvas.DrawEdge(Rect(x, y, x + w, y + h), EDGE_RAISED, BF_RECT);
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
    y += h;
  }
  // Drawn last, because cells at the far sides use their full size and may run over the border.
  canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void PaintStatusBar(TControl& control, TCanvas& canvas, const TRect& r) {
  const PropertyValues values(control);
  Face(canvas, r, clBtnFace);
  canvas.Pen.Color = clBtnHighlight;
  canvas.MoveTo(r.Left, r.Top);
  canvas.LineTo(r.Right, r.Top);
  struct Panel {
    std::string Text;
    int Width;
    Align Alignment;
  };
  std::vector<Panel> panels;
  for (const TFormCollectionItem& item : values.Collection("Panels")) {
    // A value that is missing or of another type leaves the default set here.
    Panel panel{{}, 50, Align::Left};
    if (const TFormValue* v = ItemValue(item, "Text"); v && IsStringType(v->Type)) panel.Text = v->Text;
    if (const TFormValue* v = ItemValue(item, "Width"); v && IsIntegerType(v->Type))
      panel.Width = static_cast<int>(std::clamp<std::int64_t>(v->Integer, 0, 10000));
    if (const TFormValue* v = ItemValue(item, "Alignment"); v && v->Type == vaIdent)
      panel.Alignment = AlignmentOf(v->Text);
    panels.push_back(panel);
  }
  // With no SimplePanel stored, a bar without panels counts as simple and shows its SimpleText, so
  // the panels have to be collected first.
  const bool simple = values.Boolean("SimplePanel", panels.empty());
  if (simple) panels = {{values.Text("SimpleText"), r.Width(), Align::Left}};
  const bool grip = values.Boolean("SizeGrip", true);
  int x = r.Left;
  // In a bar from 0 to 200 with a grip, three panels of 50 end at 50, 100 and 184. Panels that
  // would start past the right end are not drawn.
  for (std::size_t i = 0; i < panels.size() && x < r.Right; ++i) {
    // The last panel takes what is left, as the platform's status bar does.
    int right = i + 1 == panels.size() ? r.Right - (grip ? 16 : 0) : std::min(x + panels[i].Width, r.Right);
    // Stopping 2 short leaves the gap between panels; the max keeps a very narrow one from ending
    // left of its start.
    TRect cell{x, r.Top + 2, std::max(right - 2, x), r.Bottom};
    canvas.DrawEdge(cell, BDR_SUNKENOUTER, BF_RECT);
    PlacedText(canvas, Rect(cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom), panels[i].Text, panels[i].Alignment,
               VAlign::Center, false, canvas.Font().Color());
    x = right;
  }
  if (!grip) return;
  // The size grip: three diagonal pairs of lines in the corner.
  for (int i = 0; i < 3; ++i) {
    // d is 3, 7 and 11, and the shadow line lies 1 nearer the corner than its highlight.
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
  // The last button takes what the division drops: in a width of 245, nine buttons are 24 wide and
  // the tenth is 29.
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

void CrossedBox(TCanvas& canvas, const TRect& r) {
  Field(canvas, r, clWindow);
  canvas.Pen.Color = clSilver;
  canvas.MoveTo(r.Left + 2, r.Top + 2);
  canvas.LineTo(r.Right - 2, r.Bottom - 2);
  canvas.MoveTo(r.Right - 3, r.Top + 2);
  canvas.LineTo(r.Left + 1, r.Bottom - 2);
}

namespace {

// Where a picture goes in a box: at its own size in the corner (or the middle, when centred),
// stretched over the box, or scaled to fit it keeping its proportions.
TRect PictureTarget(const PropertyValues& values, const TRect& r, const DecodedPicture& picture) {
  int w = picture.Width, h = picture.Height;
  const bool stretch = values.Boolean("Stretch", false), proportional = values.Boolean("Proportional", false);
  // Stretch alone fills the box whatever the proportions, so Center has no effect.
  if (stretch && !proportional) return r;
  // Proportional alone only shrinks a picture that is too large; with Stretch it enlarges too. The
  // smaller ratio is used so that both sides fit: 200 by 100 in a box of 100 by 100 becomes 100 by
  // 50, and centred it starts 25 down. Neither side falls below 1.
  if (proportional && (stretch || w > r.Width() || h > r.Height())) {
    const double scale = std::min(static_cast<double>(r.Width()) / w, static_cast<double>(r.Height()) / h);
    w = std::max(1, static_cast<int>(w * scale));
    h = std::max(1, static_cast<int>(h * scale));
  }
  if (values.Boolean("Center", false)) return Bounds(r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, w, h);
  return Bounds(r.Left, r.Top, w, h);
}

}  // namespace

// Draws only when the canvas's handle is a Cairo device; otherwise it returns false with nothing
// drawn. The device is called directly, so the target is first turned into its coordinates.
bool DrawPictureData(TCanvas& canvas, const TRect& target, const DecodedPicture& picture) {
  auto* device = dynamic_cast<CairoDeviceContext*>(canvas.Handle());
  if (!device) return false;
  device->DrawPicture(canvas.ToDevice(target), picture);
  return true;
}

void PaintPicture(TControl& control, TCanvas& canvas, const TRect& r, std::vector<std::string>* warnings) {
  const PropertyValues values(control);
  const TFormValue* data = values.Find("Picture.Data");
  // Missing, empty or non-binary data counts as no picture and gives no warning.
  if (!data || data->Type != vaBinary || data->Text.empty()) {
    // An image with no picture shows where it is.
    DashedOutline(canvas, r);
    return;
  }
  DecodedPicture picture;
  std::string error;
  if (!DecodePictureData(data->Text, picture, error)) {
    CrossedBox(canvas, r);
    if (warnings) warnings->push_back(control.Name() + ".Picture: " + error);
    return;
  }
  DrawPictureData(canvas, PictureTarget(values, r, picture), picture);
}

// The value is a count of days with the time of day in its fraction. With none stored the text is
// empty; a value of a type not handled here counts as 0 and shows as 00:00:00 or 30/12/1899.
std::string DatePickerText(const PropertyValues& values) {
  const bool time = values.Text("Kind") == "dtkTime";
  const TFormValue* v = values.Find(time ? "Time" : "Date");
  double days = 0;
  if (v && (v->Type == vaDate || v->Type == vaDouble || v->Type == vaSingle || v->Type == vaExtended)) days = v->Float;
  else if (v && IsIntegerType(v->Type)) days = static_cast<double>(v->Integer);
  else if (!v) return {};
  char text[80];
  if (time) {
    // 0.75 is 64800 seconds, shown as 18:00:00. A fraction that rounds up to the full 86400 wraps
    // to 00:00:00.
    const double fraction = days - std::floor(days);
    const int seconds = static_cast<int>(std::lround(fraction * 86400)) % 86400;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
  }
  // Days since 30 December 1899, as a civil date.
  const long long z = static_cast<long long>(std::floor(std::clamp(days, -693593.0, 2958465.0))) - 25569 + 719468;
  // z counts from 1 March of year 0, which puts the leap day at the end of a counting year; an era
  // is 400 years. Day 45292 gives z 739191, era 5, doe 8706, yoe 23, doy 306 and mp 10, hence
  // 01/01/2024. The clamp above keeps the result from 01/01/0001 to 31/12/9999.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next civil year; the line below adds it.
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2);
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", static_cast<int>(day), static_cast<int>(month),
                static_cast<int>(year));
  return text;
}
